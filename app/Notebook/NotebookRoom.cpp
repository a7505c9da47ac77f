#include "app/Notebook/NotebookRoom.h"

#include "Base/Files.h"
#include "Notebook/NotebookModel.h"
#include "Notebook/PageStatus.h"
#include "Notes/NoteDeletion.h"
#include "Notes/NoteFileName.h"
#include "app/Kit/Rules.h"
#include "app/Notebook/NoteEditorView.h"
#include "app/Notebook/NoteListModel.h"
#include "app/Notebook/NoteSearchField.h"
#include "app/Notebook/NotebookCommands.h"
#include "app/Notebook/NotebookIndexPane.h"
#include "app/Notebook/QuickOpenPalette.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

namespace Quillora {

NotebookNeeds::~NotebookNeeds() = default;

NotebookRoom::NotebookRoom(NotebookModel &model, const NotebookJoins &joins, QWidget *parent)
    : RoomView(Room::notes, parent)
    , m_model(model)
    , m_joins(joins)
    , m_commands(std::make_unique<NotebookCommands>(*this, model, joins))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_index = new NotebookIndexPane(model, joins, *m_commands);
    row->addWidget(m_index);
    row->addWidget(new Hairline(Qt::Vertical));
    m_pageColumn = new NoteEditorView(model, joins, *m_commands);
    m_pageColumn->setTabAfter(m_index->folderButton());
    row->addWidget(m_pageColumn, 1);
    setAutoFillBackground(false);

    // The palette covers the whole room, follows its size and shows itself while the model says
    // it is shown; the room only keeps it on top.
    m_quickOpen = new QuickOpenPalette(m_model.quickOpen(), this);

    connect(&model, &NotebookModel::selectionChanged, this,
            [this] { Q_EMIT titleForWindowChanged(); });
    connect(&model, &NotebookModel::notesChanged, this, [this] { Q_EMIT titleForWindowChanged(); });
    connect(&model.quickOpen(), &QuickOpenModel::isShownChanged, this,
            [this] { m_quickOpen->raise(); });
    m_commands->registerCommands();
    connect(&m_model, &NotebookModel::noticeChanged, this, &RoomView::allowsCloseChanged);
    connect(&m_model, &NotebookModel::wordsOffDiskChanged, this, &RoomView::allowsCloseChanged);
}

NotebookRoom::~NotebookRoom()
{
    // The commands go before the panes they reach.
    m_commands.reset();
}

QWidget *NotebookRoom::indexColumn() const
{
    return m_index;
}

NoteSearchField *NotebookRoom::searchField() const
{
    return m_index->searchField();
}

NoteListView *NotebookRoom::list() const
{
    return m_index->list();
}

IndexingBand *NotebookRoom::standaloneBand() const
{
    return m_index->standaloneBand();
}

NoteSearchEmptyView *NotebookRoom::emptySearch() const
{
    return m_index->emptySearch();
}

NoteFolderTroubleView *NotebookRoom::folderTrouble() const
{
    return m_index->folderTrouble();
}

IconButton *NotebookRoom::newNoteButton() const
{
    return m_index->newNoteButton();
}

IconButton *NotebookRoom::moreButton() const
{
    return m_index->moreButton();
}

QMenu *NotebookRoom::moreMenu() const
{
    return m_index->moreMenu();
}

QAbstractButton *NotebookRoom::folderButton() const
{
    return m_index->folderButton();
}

NotebookFirstOpenView *NotebookRoom::firstOpen() const
{
    return m_pageColumn->firstOpen();
}

NoteBodyTextView *NotebookRoom::textView() const
{
    return m_pageColumn->textView();
}

bool NotebookRoom::pageHasFocus() const
{
    return m_model.pageHasFocus();
}

PageEditor *NotebookRoom::editor() const
{
    return m_pageColumn->editor();
}

StatusLineView *NotebookRoom::statusLine() const
{
    return m_pageColumn->statusLine();
}

NoticeBarView *NotebookRoom::noticeBar() const
{
    return m_pageColumn->noticeBar();
}

PageFindBar *NotebookRoom::findBar() const
{
    return m_pageColumn->findBar();
}

PageMetrics NotebookRoom::pageMetrics() const
{
    return m_pageColumn->pageMetrics();
}

void NotebookRoom::renameNote(const QUuid &id)
{
    m_commands->renameNote(id);
}

void NotebookRoom::exportNote(const QUuid &id)
{
    m_commands->exportNote(id);
}

void NotebookRoom::focusSearch()
{
    m_index->searchField()->focusSearch();
}

SendTargetState NotebookRoom::sendTarget() const
{
    return m_commands->sendTarget();
}

void NotebookRoom::sendSelectionToLastApp()
{
    m_commands->sendSelectionToLastApp();
}

void NotebookRoom::openLastNoteForWriting()
{
    m_commands->openLastNoteForWriting();
}

void NotebookRoom::didActivate(bool first)
{
    Q_UNUSED(first)
    // The notebook starts once per process, however often the room is shown.
    if (!m_model.hasLoaded())
        m_model.load();
    m_pageColumn->syncCaptureReady();
    m_index->syncStates();
}

QWidget *NotebookRoom::initialFocus() const
{
    return m_index->list();
}

using NoteListText::plainTitle;

QString NotebookRoom::titleForWindow() const
{
    // The open note names the window ("Untitled" until its first line has words); with no note
    // open the window is the application's (empty leaves the window's own name).
    if (const auto note = m_model.selectedNote())
        return plainTitle(note->title);
    return QString();
}

bool NotebookRoom::allowsClose() const
{
    // Words that are in no file are never hidden unasked: a page whose save failed, a note the
    // page left after its save failed (whatever notice shows now), and words kept off the disk
    // while another program's version of their note waits for an answer.
    return m_closingAnyway || !m_model.keepsWordsOffDisk();
}

namespace {

// What the system said went wrong, at the end of a save's reason ("Could not write “…”: No space
// left on device."), as a sentence of its own; none when the reason names no cause.
std::optional<QString> saveFailureCause(const QString &reason)
{
    const QString plain = StatusLine::shortReason(reason);
    const qsizetype colon = plain.lastIndexOf(QStringLiteral(": "));
    if (colon < 0)
        return std::nullopt;
    QString cause = plain.mid(colon + 2).trimmed();
    if (cause.isEmpty())
        return std::nullopt;
    cause[0] = cause.at(0).toUpper();
    if (!cause.endsWith(u'.'))
        cause += u'.';
    return cause;
}

} // namespace

std::optional<RoomView::CloseTrouble> NotebookRoom::closeTrouble()
{
    if (allowsClose())
        return std::nullopt;
    if (!m_model.heldForDisk().isEmpty())
        return diskTrouble();
    // The open page's failed words first, else those of the first note the page left.
    const auto note = m_model.selectedNote();
    QString title;
    if (m_model.pageSaveFailed() || m_model.unsavedWork().isEmpty())
        title = plainTitle(note ? note->title : QString());
    else
        title = plainTitle(m_model.unsavedWork().constLast().first);
    CloseTrouble trouble;
    trouble.message = QStringLiteral("Couldn’t save “%1”").arg(title);
    // Said with the note's title and the notes folder's name: the store's own reason names the
    // hidden file a save writes first, a path the user never made and cannot find.
    QString detail = QStringLiteral("Quillora could not write “%1” to the notes folder “%2”.")
                         .arg(title, m_model.folderName());
    if (const auto cause = saveFailureCause(m_model.saveFailureReason().value_or(QString())))
        detail += u' ' + *cause;
    detail += QStringLiteral("\n\n");
    const std::optional<QString> copied = rescueUnsavedWork();
    detail += whereTheWordsAre(copied);
    trouble.detail = detail;
    trouble.keptAside = copied.has_value();
    const QPointer<NotebookRoom> self(this);
    trouble.retry = [self] {
        if (self)
            self->m_model.saveAgain();
    };
    trouble.closeAnyway = [self] {
        if (self)
            self->m_closingAnyway = true;
    };
    return trouble;
}

QString NotebookRoom::whereTheWordsAre(const std::optional<QString> &folder)
{
    if (folder)
        return QStringLiteral("What you wrote is copied to %1.")
            .arg(QDir::toNativeSeparators(*folder));
    return QStringLiteral("What you wrote could not be copied anywhere else: it is still on the "
                          "page.");
}

RoomView::CloseTrouble NotebookRoom::diskTrouble()
{
    // Nothing is written over the other program's version: the page's words are copied aside,
    // and the user may still go back and answer the question on the page.
    const QStringList held = m_model.heldForDisk();
    const QString title = plainTitle(held.value(0));
    const auto &notice = m_model.notice();
    CloseTrouble trouble;
    QString detail;
    if (notice && std::holds_alternative<NoticeBarKind::DeletedWithEdits>(*notice)) {
        trouble.message = QStringLiteral("Another program deleted “%1”").arg(title);
        detail = QStringLiteral("Your edits to it are not in the notes folder.");
    } else if (notice && std::holds_alternative<NoticeBarKind::ChangedOnDisk>(*notice)) {
        trouble.message = QStringLiteral("Another program changed “%1”").arg(title);
        detail = QStringLiteral("Its version stays in the notes folder; your edits are not in it.");
    } else {
        trouble.message = QStringLiteral("Your edits to “%1” are not saved").arg(title);
        detail = QStringLiteral("Another program changed the note while you were writing; its "
                                "version stays in the notes folder.");
    }
    detail += QStringLiteral("\n\n");
    // The words are somewhere safe before the user is asked to leave them.
    const std::optional<QString> copied = rescueUnsavedWork();
    detail += whereTheWordsAre(copied);
    trouble.detail = detail;
    trouble.keptAside = copied.has_value();
    const QPointer<NotebookRoom> self(this);
    trouble.closeAnyway = [self] {
        if (self)
            self->m_closingAnyway = true;
    };
    return trouble;
}

std::optional<QString> NotebookRoom::rescueUnsavedWork()
{
    const QList<std::pair<QString, QString>> work = m_model.unsavedWork();
    const QString &rescueFolder = m_joins.rescueFolder;
    if (work.isEmpty() || rescueFolder.isEmpty())
        return std::nullopt;
    try {
        // What is copied there is the user's writing: nobody else may read or swap it.
        Files::ensureFolder(rescueFolder);
    } catch (const Files::FileError &) {
        return std::nullopt;
    }
    const QString stamp
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    bool copied = false;
    for (const auto &item : work) {
        const auto &[title, text] = item;
        // Each Quit after a failed save asks again: words already copied as they are now are
        // there once, however often it is asked.
        const auto earlier = m_rescued.constFind(item);
        if (earlier != m_rescued.cend() && QFileInfo::exists(*earlier)) {
            copied = true;
            continue;
        }
        if (text.isEmpty())
            continue;
        const QString safe = NoteFileName::sanitised(plainTitle(title)).value_or(QString());
        const QString base = (safe.isEmpty() ? QStringLiteral("Untitled") : safe) + u' ' + stamp;
        QString path = rescueFolder + u'/' + base + QStringLiteral(".md");
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = rescueFolder + u'/' + base + QStringLiteral(" %1.md").arg(n);
        try {
            // Whole or not at all: a full disk leaves no empty file that looks like a rescue.
            Files::writeAtomically(path, text.toUtf8());
        } catch (const Files::FileError &) {
            return std::nullopt;
        }
        m_rescued.insert(item, path);
        copied = true;
    }
    if (!copied)
        return std::nullopt;
    return rescueFolder;
}

void NotebookRoom::windowWillClose()
{
    m_model.leaveBlankNote();
    m_closingAnyway = false;
    m_model.saveDraft(SaveTrigger::windowClosing);
}

} // namespace Quillora

#include "moc_NotebookRoom.cpp"
