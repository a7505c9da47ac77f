/*
 * Turns menu commands into actions on the notebook: renaming, exporting, pinning and moving
 * between notes, finding on the page and sending its selected text elsewhere. registerCommands()
 * hands the window's action registry closures that read the model's selection and the room's page
 * when they run, so a command follows whatever is open at that moment. Those closures hold this
 * object, which is why the destructor takes the room's actions out again. Rename and export save
 * the open page's draft before they go on. The send commands share sendTarget(), so the menu
 * entry's title, its enabled state and the sending itself follow the same rule.
 */
#include "app/Notebook/NotebookCommands.h"

#include "Notebook/NotebookModel.h"
#include "Notes/NotesPreferences.h"
#include "WordsRoom/WordsRoute.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteEditorView.h"
#include "app/Notebook/NoteSearchField.h"
#include "app/Notebook/NotebookIndexPane.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/PageFindBar.h"
#include "app/Shell/DesktopActions.h"
#include "app/Shell/WindowActions.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

namespace Quillora {

// Construction registers nothing: the commands exist in the menu only after registerCommands() has
// been called.
NotebookCommands::NotebookCommands(NotebookRoom &room, NotebookModel &model,
                                   const NotebookJoins &joins)
    : m_room(room)
    , m_model(model)
    , m_joins(joins)
{
}

NotebookCommands::~NotebookCommands()
{
    // The registered closures capture this object, so they must leave the registry before it goes;
    // a menu asking for a title or an enabled state afterwards would call into freed memory.
    m_joins.actions.removeRoomActions(Room::notes);
}

void NotebookCommands::reveal(const QString &path)
{
    m_joins.desktop.reveal(path);
}

// Asks for a new name through NoteCommands and applies it in the callback. A note that is unknown
// to the model, or has no path, is left alone. The dialog starts from the file's base name, not
// from the note's title.
void NotebookCommands::renameNote(const QUuid &id)
{
    const auto note = m_model.note(id);
    const auto path = m_model.url(id);
    if (!note || !path)
        return;
    // renameSelected() works on the selection rather than on an id, so the note has to be selected
    // before the name is asked for.
    if (m_model.selection() != id)
        m_model.setSelection(id);
    // The name comes back through a callback, by which time the room may have gone; the guarded
    // pointer turns null then, where a plain one would dangle.
    QPointer<NotebookRoom> self = &m_room;
    NotebookModel *model = &m_model;
    NoteCommands::renameNote(
        m_room.window(), QFileInfo(*path).completeBaseName(),
        [self, model](const QString &name,
                      std::function<void(const std::optional<QString> &)> done) {
            // With the room gone or nothing selected there is nothing to rename, and done still
            // has to be called so that the asker gets its answer.
            if (!self || !model->selectedNote()) {
                done(std::nullopt);
                return;
            }
            // The draft is saved ahead of the rename, so that the words typed so far are handed
            // over while the note still has its old name.
            model->saveDraft(SaveTrigger::blur);
            model->renameSelected(name, [self, done](std::optional<QString> error) {
                // The asker hears the result first, error or not. The window title is announced
                // only after a rename without error, and the room is checked again because this
                // reply is a further callback.
                done(error);
                if (self && !error)
                    Q_EMIT self->titleForWindowChanged();
            });
        },
        m_joins.seams);
}

void NotebookCommands::exportNote(const QUuid &id)
{
    const auto note = m_model.note(id);
    const auto path = m_model.url(id);
    if (!note || !path)
        return;
    // The copy holds what the user sees. The open page is saved first (the save runs on the
    // store's worker, so the copy waits for it; the user's input waits too, as it would behind the
    // dialog); whether or not the save went through (a full disk, a slow one), the copy is made
    // of the page's words, never of a file that lacks the last of them.
    std::optional<QString> body = m_model.unsavedText(id);
    if (m_model.selection() == id) {
        m_model.saveDraft(SaveTrigger::blur);
        QElapsedTimer waited;
        waited.start();
        // Ends when the model is idle or after saveWaitMs, whichever comes first, so a stuck save
        // cannot hold the export for good.
        while (!m_model.isIdle() && waited.elapsed() < NotebookRoom::saveWaitMs)
            QCoreApplication::processEvents(
                QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 20);
        // Read after the wait, and it replaces the unsaved text taken above; for a note that is
        // not open, that earlier value stands.
        body = m_model.draft();
    }
    NoteCommands::exportNote(m_room.window(), *path, note->title, m_joins.seams, body);
}

void NotebookCommands::openLastNoteForWriting()
{
    std::optional<QUuid> id = m_model.selection();
    if (!id) {
        // Without a selection, the first row of the first group that has rows is taken: with
        // groups of 0, 3 and 5 rows, it is the first of the 3. If every group is empty, a new note
        // is made instead.
        for (const NoteGroup &group : m_model.groups()) {
            if (!group.rows.isEmpty()) {
                id = group.rows.first().id;
                break;
            }
        }
    }
    if (!id) {
        m_model.newNote(QString());
        return;
    }
    m_room.pageColumn()->writeAtEnd(*id);
}

SendTargetState NotebookCommands::sendTarget() const
{
    const std::optional<QString> last = m_joins.desktop.lastInsertionApp();
    const QHash<QString, QString> running = m_joins.desktop.runningApps();
    QSet<QString> ids;
    for (auto it = running.cbegin(); it != running.cend(); ++it)
        ids.insert(it.key());
    std::optional<QString> name;
    // The name is looked up among the running applications, so one that has quit since the last
    // insertion leaves it unset.
    if (last && running.contains(*last))
        name = running.value(*last);
    const NoteBodyTextView *view = m_room.textView();
    const bool hasSelection = view && view->textCursor().hasSelection();
    return SendTarget::state(last, ids, name, hasSelection);
}

void NotebookCommands::sendSelectionToLastApp()
{
    // The target is worked out afresh here, since the application may have quit or the selection
    // gone since the menu was last drawn.
    const SendTargetState target = sendTarget();
    NoteBodyTextView *view = m_room.textView();
    if (!target.isEnabled || !target.appID || !view)
        return;
    // The selection as the user sees it, its paragraph breaks as line breaks.
    QString text = view->textCursor().selectedText();
    // Qt's selectedText() marks paragraph breaks with U+2029, which other applications seldom take
    // for a line break.
    text.replace(QChar::ParagraphSeparator, u'\n');
    if (!text.isEmpty())
        m_joins.desktop.sendText(*target.appID, text);
}

std::optional<QString> NotebookCommands::sendTargetName() const
{
    const SendTargetState target = sendTarget();
    static constexpr QStringView lead = u"Send Selection to ";
    if (!target.isEnabled || !target.title.contains(lead))
        return std::nullopt;
    // The name is cut from the finished title: "Send Selection to Mail" splits into an empty part
    // and "Mail", and the last part is returned. A title without the phrase has already given
    // none.
    return target.title.split(lead.toString()).constLast();
}

void NotebookCommands::sendSelection()
{
    sendSelectionToLastApp();
}

void NotebookCommands::registerCommands()
{
    WindowActions *actions = &m_joins.actions;
    const auto add = [&](MenuCommand action, std::function<void()> run,
                         std::function<bool()> enabled = {}, std::function<QString()> title = {}) {
        actions->addRoomAction(Room::notes, action,
                               { std::move(run), std::move(enabled), std::move(title) });
    };
    const auto selected = [this] { return m_model.selectedNote().has_value(); };
    // Wraps a verb that takes a note id into a command without arguments. The selection is read
    // when the command runs, and with none the verb is not called.
    const auto onSelected = [this](auto verb) {
        return [this, verb] {
            if (const auto note = m_model.selectedNote())
                verb(note->id);
        };
    };
    // Asked anew at each use instead of being kept, as the room may have no text view; callers
    // check for null.
    const auto textView = [this] { return m_room.textView(); };
    add(MenuCommand::newNote, [this] { m_model.newNote(QString()); });
    // The pill's notebook end (the window controller's openLastNoteAction).
    add(MenuCommand::openLastNoteForWriting, [this] { openLastNoteForWriting(); });
    // The palette over the room; its view is given by whoever builds it.
    add(MenuCommand::openNoteQuickly, [this] { m_model.quickOpen().show(); });
    add(MenuCommand::searchAllNotes, [this] { m_room.focusSearch(); });
    add(MenuCommand::renameNote, onSelected([this](const QUuid &id) { renameNote(id); }), selected);
    add(MenuCommand::duplicateNote, onSelected([this](const QUuid &id) { m_model.duplicate(id); }),
        selected);
    add(MenuCommand::togglePinnedNote,
        onSelected([this](const QUuid &id) { m_model.togglePin(id); }), selected, [this] {
            const auto note = m_model.selectedNote();
            // Outside this room the entry rests as "Pin", whatever is selected here.
            const bool here = m_joins.actions.currentRoom() == Room::notes;
            return here && note && m_model.pins().contains(note->id) ? QStringLiteral("Unpin")
                                                                     : QStringLiteral("Pin");
        });
    add(MenuCommand::moveNoteToTrash, onSelected([this](const QUuid &id) { m_model.trash(id); }),
        selected);
    add(MenuCommand::revealNoteInFileManager, onSelected([this](const QUuid &id) {
            if (const auto path = m_model.url(id))
                m_joins.desktop.reveal(*path);
        }),
        selected);
    add(MenuCommand::exportNote, onSelected([this](const QUuid &id) { exportNote(id); }), selected);
    add(MenuCommand::showNotesFolder,
        [this] { m_joins.desktop.reveal(m_joins.preferences.root()); });
    // Types the page's selected text into the application that last received a dictation.
    add(
        MenuCommand::sendSelectionToLastApp, [this] { sendSelectionToLastApp(); },
        [this] { return sendTarget().isEnabled; }, [this] { return sendTarget().title; });
    // The page's selected text, as the user sees it, to the dictionary or the snippets.
    const auto pageSelection = [textView] {
        if (!textView())
            return QString();
        return textView()->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    };
    const auto hasPageSelection
        = [textView] { return textView() && textView()->textCursor().hasSelection(); };
    add(
        MenuCommand::addSelectionToDictionary,
        [this, pageSelection] {
            if (const QString text = pageSelection(); !text.isEmpty())
                m_joins.wordsRoute.addToDictionary(text);
        },
        hasPageSelection);
    add(
        MenuCommand::makeSnippetFromSelection,
        [this, pageSelection] {
            if (const QString text = pageSelection(); !text.isEmpty())
                m_joins.wordsRoute.makeSnippet(text);
        },
        hasPageSelection);
    // Find on the page: the bar opens over it with the keyboard in its field.
    const auto hasPage = [textView] { return textView() != nullptr; };
    // The result is dereferenced at once, so each command below checks textView() before calling
    // it.
    const auto find = [this] { return m_room.findBar(); };
    add(
        MenuCommand::showFindInterface,
        [textView, find, pageSelection] {
            if (textView())
                find()->open(pageSelection());
        },
        hasPage);
    add(
        MenuCommand::nextMatch,
        [textView, find] {
            if (textView())
                find()->next();
        },
        hasPage);
    add(
        MenuCommand::previousMatch,
        [textView, find] {
            if (textView())
                find()->previous();
        },
        hasPage);
    add(
        MenuCommand::setSearchString,
        [textView, find, pageSelection] {
            // Unlike the command that shows the find bar, which opens it even with an empty
            // string, this one does nothing without selected text.
            if (const QString text = pageSelection(); textView() && !text.isEmpty())
                find()->open(text);
        },
        [textView] { return textView() && textView()->textCursor().hasSelection(); });
    add(
        MenuCommand::centerSelectionInVisibleArea,
        [textView] {
            if (textView())
                textView()->ensureCursorVisible();
        },
        hasPage);
    const auto hasSections = [this] { return !m_model.groups().isEmpty(); };
    add(
        MenuCommand::goToNextNote, [this] { m_model.step(1); }, hasSections);
    add(
        MenuCommand::goToPreviousNote, [this] { m_model.step(-1); }, hasSections);
    // The highest valid index, used as the upper bound: with 5 steps it is 4, and enlarging at 4
    // gives min(5, 4), so the size stays put. Reducing stops at 0 in the same way.
    const int last = int(DocumentScale::steps.size()) - 1;
    add(MenuCommand::increaseDocumentTextSize,
        [this, last] { m_model.setStepIndex(std::min(m_model.stepIndex() + 1, last)); });
    add(MenuCommand::decreaseDocumentTextSize,
        [this] { m_model.setStepIndex(std::max(m_model.stepIndex() - 1, 0)); });
    add(MenuCommand::resetDocumentTextSize,
        [this] { m_model.setStepIndex(int(DocumentScale::defaultIndex)); });
}

} // namespace Quillora
