#pragma once

// The window's note commands while the notebook room is current: new, open quickly, search,
// rename, duplicate, pin, trash, reveal, export, the notes folder, the commands on the page's
// selected text (send it to the last application, the dictionary, a snippet, find), going to the
// next or previous note and the page's text size. They are registered with the window's actions
// for the room and taken back when the room goes.

#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NotebookJoins.h"
#include "app/Notebook/SelectionBar.h"

#include "Notebook/PageStatus.h"

#include <QtCore/QUuid>

namespace Quillora {

class NotebookModel;
class NotebookRoom;

class NotebookCommands final : public SelectionSend, public NoteRoomActions {
public:
    NotebookCommands(NotebookRoom &room, NotebookModel &model, const NotebookJoins &joins);
    ~NotebookCommands() override;
    NotebookCommands(const NotebookCommands &) = delete;
    NotebookCommands &operator=(const NotebookCommands &) = delete;

    // Adds the room's handlers to the window's actions.
    void registerCommands();
    // The note verbs of the list's row menu and the footer's More menu.
    void renameNote(const QUuid &id) override;
    void exportNote(const QUuid &id) override;
    void reveal(const QString &path) override;
    // The send command's title and state now.
    SendTargetState sendTarget() const;
    // Types the page's selection into the application that last received a dictation.
    void sendSelectionToLastApp();
    // The pill's notebook end: the last note open with the caret at its end.
    void openLastNoteForWriting();

    // The page's formatting bar sends its selection here.
    std::optional<QString> sendTargetName() const override;
    void sendSelection() override;

private:
    NotebookRoom &m_room;
    NotebookModel &m_model;
    NotebookJoins m_joins;
};

} // namespace Quillora
