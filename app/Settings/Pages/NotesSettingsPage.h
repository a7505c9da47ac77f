#pragma once

#include "app/Settings/SettingsPageView.h"
#include "app/Shell/WindowDialogs.h"

#include <QtCore/QStringList>

#include <optional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace Quillora {

class DesktopActions;
class Ground;
class NotesFolderAdoption;
class NotesPreferences;
class TextButton;
class TokenLabel;

// The notes page: which folder holds the notes and in what state it is, changing it (with the
// question whether the notes move along), showing it in the file manager, and whether the page
// editor formats as the user types. Everything it changes goes through the notes preferences;
// the notebook finishes a change of folder.
class NotesSettingsPage final : public SettingsPageView {
    Q_OBJECT
public:
    using Alert = WindowDialogs::Alert;

    // `desktop` shows the notes folder in the file manager; `window` switches its notebook to a
    // folder the page records; `dialogs` picks the folder and asks about the move.
    NotesSettingsPage(NotesPreferences &preferences, DesktopActions &desktop,
                      NotesFolderAdoption &window, WindowDialogs &dialogs,
                      QWidget *parent = nullptr);

    // "Change…": the folder change.
    void chooseFolder();
    // The number of note files ("*.md") in a folder; 0 for one that cannot be listed.
    static int markdownFileCount(const QString &folder);
    // "in Documents · 12 notes"; the count alone without a parent name.
    static QString folderLocation(const QString &parent, int noteCount);

    static constexpr QStringView folderSummary
        = u"Any Markdown editor can open these files — a notes app, a writing app, a git repo.";
    static constexpr QStringView formatAsITypeDetail
        = u"A dash starts a bullet, a number starts a numbered list, and shorthand for bold or "
          u"italic turns into bold or italic. Off, what you type stays exactly what you typed.";

    int noteCount() const { return m_noteCount; }
    QString shownPath() const;
    Ground *folderRow() const { return m_folderRow; }
    QWidget *statusBar() const { return m_statusBar; }
    QLabel *folderName() const { return m_name; }
    QLabel *folderLocationLabel() const { return m_location; }
    QLabel *troubleTitle() const { return m_troubleTitle; }
    QLabel *troubleDetail() const { return m_troubleDetail; }
    QLabel *errorLine() const { return m_error; }
    TextButton *changeButton() const { return m_change; }
    TextButton *revealButton() const { return m_reveal; }
    QCheckBox *formatSwitch() const { return m_format; }
    // The status bar's colour as drawn.
    QColor statusColor() const;

    // Reads the preferences again (the folder's state may have changed on disk).
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int ask(const Alert &alert);
    void recountIfMoved();
    void elideName();

    NotesPreferences &m_preferences;
    DesktopActions &m_desktop;
    NotesFolderAdoption &m_window;
    WindowDialogs &m_dialogs;
    int m_noteCount = 0;
    QString m_countedPath;
    QString m_fullName;
    Ground *m_folderRow;
    QWidget *m_statusBar;
    QLabel *m_name;
    QLabel *m_location;
    QWidget *m_trouble;
    QLabel *m_troubleTitle;
    QLabel *m_troubleDetail;
    TextButton *m_change;
    TextButton *m_reveal;
    QLabel *m_error;
    QCheckBox *m_format;
};

} // namespace Quillora
