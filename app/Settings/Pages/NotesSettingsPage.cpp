/*
 * Builds the settings page for the notes folder and for formatting while typing, and carries out a
 * change of folder. The preferences own the settings: the controls write into them, and their
 * change signals lead back to refresh(), which fills the widgets from them again. The page itself
 * keeps the note count, the path that count belongs to and the uncut folder name. A new folder is
 * picked, checked, asked about and recorded in that order, and the notebook takes it over only
 * once the record is accepted.
 */
#include "app/Settings/Pages/NotesSettingsPage.h"

#include "Interface/Strings.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/KeyedText.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Shell/DesktopActions.h"
#include "app/Shell/NotesFolderAdoption.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/KitStyle.h"
#include "app/Kit/Style/Tokens.h"
#include "Notes/NoteDiskFileSystem.h"
#include "Notes/NotesFolder.h"
#include "Notes/NotesPreferences.h"
#include "app/Settings/SettingsIndexView.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

constexpr int pageWidth = 600;
constexpr int textWidth = 496;
constexpr int rowHeight = 56;

// The folder row's leading mark: 28 high, 2 wide (1.5 on paper), the active rule colour while the
// folder is ready and the fault colour otherwise.
class FolderStatusBar final : public QWidget {
public:
    FolderStatusBar()
    {
        setFixedSize(2, 28);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Colour and width are both looked up while painting, so a change of look needs no more
        // than a repaint.
        Look::onChange(this, [this] { update(); });
    }
    void setReady(bool ready)
    {
        m_ready = ready;
        update();
    }
    QColor color() const
    {
        return Look::color(m_ready ? style::surface().ruleActive : style::surface().fault);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double width = Look::isPaper() ? 1.5 : 2.0;
        p.fillRect(QRectF(0, 0, width, height()), color());
    }

private:
    bool m_ready = true;
};

QVBoxLayout *block(QVBoxLayout *page, const QString &title)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    column->addWidget(makeSectionHeading(title));
    page->addLayout(column);
    return column;
}

// Wrapping quiet text at most 496 wide, measured at the width it gets.
TokenLabel *quietText(QVBoxLayout *column, QWidget **holder = nullptr)
{
    auto *label = new TokenLabel({}, style::TypeStyle::Secondary, style::surface().textQuiet);
    label->setWordWrap(true);
    label->setMaximumWidth(textWidth);
    // The label gets a row widget of its own because hiding the whole row also removes its share
    // of the column's spacing, which hiding the label alone would leave.
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(label, 1);
    line->addStretch(0);
    column->addWidget(row);
    if (holder)
        *holder = row;
    return label;
}

QString lastComponent(const QString &path)
{
    // A root such as "/" has no last component; the path itself is returned then, so the result is
    // empty only for an empty path.
    const QString name = QFileInfo(NotesFolder::standardPath(path)).fileName();
    return name.isEmpty() ? path : name;
}

} // namespace

NotesSettingsPage::NotesSettingsPage(NotesPreferences &preferences, DesktopActions &desktop,
                                     NotesFolderAdoption &window, WindowDialogs &dialogs,
                                     QWidget *parent)
    : SettingsPageView(SettingsPage::notes, parent)
    , m_preferences(preferences)
    , m_desktop(desktop)
    , m_window(window)
    , m_dialogs(dialogs)
    , m_folderRow(new Ground(Ground::Kind::Raised, 12))
    , m_statusBar(new FolderStatusBar)
    , m_name(new TokenLabel({}, style::TypeStyle::Body, style::surface().textPrimary))
    , m_location(new TokenLabel({}, style::TypeStyle::Secondary, style::surface().textQuiet))
    , m_change(new TextButton(u"Change…"_s, TextButton::secondary()))
    , m_reveal(new TextButton(Strings::get(Strings::Key::showInFinder),
                              TextButton::quiet(style::TypeStyle::Secondary)))
    , m_format(new QCheckBox(u"Format as I type"_s))
{
    setMaximumWidth(pageWidth);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(24);

    // Notes folder.
    QVBoxLayout *folder = block(page, u"Notes folder"_s);
    m_folderRow->setFixedHeight(rowHeight);
    m_folderRow->setMaximumWidth(pageWidth);
    auto *row = new QHBoxLayout(m_folderRow);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(12);
    row->addWidget(m_statusBar, 0, Qt::AlignVCenter);
    auto *nameColumn = new QWidget;
    auto *names = new QVBoxLayout(nameColumn);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(4);
    names->addWidget(m_name);
    names->addWidget(m_location);
    // The name takes what the row has and gives it up first, cut in the middle.
    m_name->setMinimumWidth(0);
    // Ignoring the size hint keeps the label's width independent of its text; otherwise the
    // shortened name set by elideName() would in turn change the width it was cut to.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(nameColumn, 1, Qt::AlignVCenter);
    // Together with the right margin of 12 this leaves 16 free after the name.
    row->addSpacing(16 - 12);
    folder->addWidget(m_folderRow);

    // One block serves two cases: a folder that is not ready shows title and detail, a synced one
    // the detail alone. refresh() picks the case.
    m_trouble = new QWidget;
    auto *trouble = new QVBoxLayout(m_trouble);
    trouble->setContentsMargins(0, 0, 0, 0);
    trouble->setSpacing(4);
    m_troubleTitle = new TokenLabel({}, style::TypeStyle::Body, style::surface().textPrimary);
    m_troubleTitle->setWordWrap(true);
    m_troubleTitle->setMaximumWidth(textWidth);
    trouble->addWidget(m_troubleTitle);
    m_troubleDetail = quietText(trouble);
    folder->addWidget(m_trouble);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_change->setAccessibleName(m_change->text());
    Look::keyedText(m_reveal, Strings::Key::showInFinder);
    buttons->addWidget(m_change, 0, Qt::AlignVCenter);
    buttons->addWidget(m_reveal, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    folder->addLayout(buttons);
    connect(m_change, &QAbstractButton::clicked, this, &NotesSettingsPage::chooseFolder);
    connect(m_reveal, &QAbstractButton::clicked, this,
            [this] { m_desktop.reveal(m_preferences.root()); });
    quietText(folder)->setText(folderSummary.toString());
    QWidget *errorRow = nullptr;
    m_error = quietText(folder, &errorRow);
    m_error->setObjectName(u"saveError"_s);

    // Writing.
    QVBoxLayout *writing = block(page, u"Writing"_s);
    KitStyle::makeSwitch(*m_format);
    m_format->setAccessibleName(m_format->text());
    writing->addWidget(m_format, 0, Qt::AlignLeading);
    quietText(writing)->setText(formatAsITypeDetail.toString());
    connect(m_format, &QCheckBox::toggled, this, [this](bool on) {
        // Starts from a copy of the current settings, so that writing the flag back keeps the
        // recorded folder.
        NotesSettings next = m_preferences.settings();
        next.formatsAsYouType = on;
        m_preferences.setSettings(next);
    });
    page->addStretch(1);

    connect(&m_preferences, &NotesPreferences::settingsChanged, this, [this] {
        // The count comes first, because refresh() displays m_noteCount but does not count.
        recountIfMoved();
        refresh();
    });
    connect(&m_preferences, &NotesPreferences::lastWriteErrorChanged, this,
            &NotesSettingsPage::refresh);
    m_countedPath = shownPath();
    m_noteCount = markdownFileCount(m_preferences.root());
    refresh();
}

QString NotesSettingsPage::shownPath() const
{
    const std::optional<QString> &chosen = m_preferences.settings().rootPath;
    return chosen ? *chosen : m_preferences.root();
}

// Counting lists the folder, so it is done only when the shown path differs from the one last
// counted. A settings change that leaves the path alone, such as the format switch, keeps the old
// count.
void NotesSettingsPage::recountIfMoved()
{
    const QString path = shownPath();
    if (path == m_countedPath)
        return;
    m_countedPath = path;
    m_noteCount = markdownFileCount(m_preferences.root());
}

void NotesSettingsPage::refresh()
{
    const QString root = m_preferences.root();
    const NotesFolderState state = m_preferences.folderState();
    const QString path = shownPath();
    // The header knows the bar only as a QWidget, since its class is local to this file; the cast
    // holds because the constructor creates no other type here.
    static_cast<FolderStatusBar *>(m_statusBar)->setReady(state == NotesFolderState::ready);
    m_fullName = lastComponent(root);
    elideName();
    // For "/home/me/Documents/Notes" this gives "Documents". A folder directly under the root
    // gives an empty name and a bare relative one gives "."; both end up as the count alone.
    const QString parent = QFileInfo(NotesFolder::standardPath(root)).dir().dirName();
    m_location->setText(folderLocation(parent == u"."_s ? QString() : parent, m_noteCount));
    m_folderRow->setToolTip(path);
    m_folderRow->setAccessibleName(u"Notes folder, "_s + path);

    // A folder that is not ready takes precedence over the sync notice. The title is shown
    // explicitly because an earlier pass through the sync branch may have hidden it.
    if (state != NotesFolderState::ready) {
        m_troubleTitle->setText(NotesFolderStates::title(state));
        m_troubleTitle->show();
        m_troubleDetail->setText(NotesFolderStates::detail(state));
        m_trouble->show();
    } else if (const std::optional<SyncedFolder> synced = NotesFolder::syncedFolder(root)) {
        m_troubleTitle->hide();
        m_troubleDetail->setText(SyncedFolders::notice(*synced));
        m_trouble->show();
    } else {
        m_trouble->hide();
    }

    const std::optional<QString> &error = m_preferences.lastWriteError();
    m_error->setText(error ? u"That setting could not be saved — "_s + *error : QString());
    m_error->parentWidget()->setVisible(error.has_value());

    // Without the blocker, setChecked() would emit toggled, and the handler would write the
    // settings back in the middle of a redraw that those settings may have caused.
    const QSignalBlocker quiet(m_format);
    m_format->setChecked(m_preferences.settings().formatsAsYouType);
}

void NotesSettingsPage::elideName()
{
    // A label without a width yet gets the whole name, and resizeEvent() cuts it later. Cutting
    // starts from m_fullName each time, so a wider page brings letters back, and assistive
    // technology hears the uncut name.
    const int width = m_name->width();
    m_name->setText(width > 0 ? m_name->fontMetrics().elidedText(m_fullName, Qt::ElideMiddle, width)
                              : m_fullName);
    m_name->setAccessibleName(m_fullName);
}

void NotesSettingsPage::showEvent(QShowEvent *event)
{
    SettingsPageView::showEvent(event);
    refresh();
}

void NotesSettingsPage::resizeEvent(QResizeEvent *event)
{
    SettingsPageView::resizeEvent(event);
    elideName();
}

QColor NotesSettingsPage::statusColor() const
{
    return static_cast<FolderStatusBar *>(m_statusBar)->color();
}

int NotesSettingsPage::markdownFileCount(const QString &folder)
{
    try {
        NoteDiskFileSystem files;
        int count = 0;
        for (const NoteFileStat &file : files.enumerate(folder)) {
            // The suffix is what follows the last dot, compared with case: "a.b.md" counts,
            // "a.md.bak" and "A.MD" do not. If the listing throws, the result is 0 and not a
            // partial count.
            if (QFileInfo(file.path).suffix() == u"md"_s)
                ++count;
        }
        return count;
    } catch (const std::exception &) {
        return 0;
    }
}

QString NotesSettingsPage::folderLocation(const QString &parent, int noteCount)
{
    const QString count = noteCount == 1 ? u"1 note"_s : QString::number(noteCount) + u" notes"_s;
    if (parent.isEmpty())
        return count;
    return u"in "_s + parent + u" · "_s + count;
}

int NotesSettingsPage::ask(const Alert &alert)
{
    return m_dialogs.ask(alert, window());
}

void NotesSettingsPage::chooseFolder()
{
    // Kept for the whole method: once setRoot() has succeeded the preferences name the new folder,
    // but the notebook still has to be told the old one.
    const QString current = m_preferences.root();
    const std::optional<QString> chosen = m_dialogs.pickFolder(current, window());
    if (!chosen || chosen->isEmpty())
        return;
    if (NotesFolder::isSameFolder(*chosen, current))
        return;
    if (!NotesFolder::canBecomeRoot(*chosen, current)) {
        ask({ u"That folder is inside the current one."_s,
              u"Pick a folder that is not inside "_s + lastComponent(current)
                  + u", and does not contain it."_s,
              { u"OK"_s } });
        return;
    }
    // The note counts of both folders decide whether moving is offered at all, so the question has
    // two or three buttons.
    const NotesFolderChangeChoice choice
        = NotesFolder::changeChoice(markdownFileCount(current), markdownFileCount(*chosen));
    QStringList buttons;
    if (choice.move)
        buttons << *choice.move;
    buttons << choice.adopt << Strings::get(Strings::Key::cancel);
    const int picked = ask({ u"Use "_s + lastComponent(*chosen) + u" for your notes?"_s,
                             u"Quillora writes new notes there from now on."_s, buttons });
    // Cancel is the last button. With a move offered the indexes are 0 move, 1 adopt, 2 cancel, so
    // 2 ends here; without it they are 0 adopt, 1 cancel, and 1 ends here. A negative answer
    // counts as cancel.
    if (picked < 0 || picked >= buttons.size() - 1)
        return;
    // Index 0 means adopt when no move was offered, so the index alone does not tell the two
    // apart.
    const bool moving = choice.move && picked == 0;
    // The folder is recorded first: a notebook that moved to a folder the next start would not
    // find again would lose the user's notes from view. A refused save leaves everything as it
    // was, with the error shown on the page.
    if (!m_preferences.setRoot(*chosen))
        return;
    m_window.adoptNotesFolder(*chosen, current, moving);
}

} // namespace Quillora

#include "moc_NotesSettingsPage.cpp"
