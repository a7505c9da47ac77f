#include "app/Notebook/NotebookRoom.h"

#include "Base/Files.h"
#include "Interface/Strings.h"
#include "Notes/NoteDeletion.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/FieldView.h"
#include "app/Kit/IconButtons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteCapturePage.h"
#include "app/Notebook/NoteSearchField.h"
#include "app/Notebook/NotebookStates.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/PageFindBar.h"
#include "app/Notebook/QuickOpenPalette.h"
#include "app/Notebook/StatusLine.h"
#include "Notes/NoteFileName.h"
#include "Notes/NotesPreferences.h"
#include "app/Shell/DictationKeyLabel.h"
#include "app/Shell/WindowActions.h"
#include "WordsRoom/WordsRoute.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtGui/QKeySequence>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QMenu>

namespace Quillora {

namespace {

// The notes folder's name at the footer's end: cut at the front when long, the whole path in
// its tooltip; a click shows the folder.
class FolderButton final : public QAbstractButton {
public:
    FolderButton()
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(28);
        setAccessibleName(Strings::get(Strings::Key::notesShowFolder));
    }
    QSize sizeHint() const override
    {
        return QSize(
            QFontMetrics(style::font(style::TypeStyle::Secondary)).horizontalAdvance(text()), 28);
    }
    QString shown() const
    {
        return QFontMetrics(style::font(style::TypeStyle::Secondary))
            .elidedText(text(), Qt::ElideLeft, width());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // With the keyboard's focus the name reads in the body's ink, underlined.
        const bool focused = hasFocus();
        QFont font = style::font(style::TypeStyle::Secondary);
        font.setUnderline(focused);
        p.setFont(font);
        p.setPen(
            Look::color(focused ? style::surface().textPrimary : style::surface().textDisabled));
        p.drawText(rect(), int(Qt::AlignTrailing | Qt::AlignVCenter) | Qt::TextSingleLine, shown());
    }
};

// The index column's ground: the page colour with the field's band fading from the top.
class IndexGround final : public QWidget {
public:
    IndexGround()
    {
        m_field = new FieldView(FieldGrade::Band, this);
        m_field->lower();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Look::color(style::surface().pageGround));
    }
    void resizeEvent(QResizeEvent *) override { m_field->setGeometry(rect()); }

private:
    FieldView *m_field;
};

// The page column's ground.
class PageGround final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Look::color(style::surface().pageGround));
    }
};

} // namespace

NotebookRoom::NotebookRoom(NotebookModel &model, Dependencies dependencies, QWidget *parent)
    : RoomView(Room::notes, parent)
    , m_model(model)
    , m_deps(std::move(dependencies))
{
    m_actions.rename = [this](const QUuid &id) { renameNote(id); };
    m_actions.exportNote = [this](const QUuid &id) { exportNote(id); };
    m_actions.reveal = m_deps.reveal;
    m_actions.setUp = m_deps.setUp;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_index = buildIndex();
    row->addWidget(m_index);
    row->addWidget(new Hairline(Qt::Vertical));
    m_page = buildPage();
    row->addWidget(m_page, 1);
    setAutoFillBackground(false);

    // The palette covers the whole room, follows its size and shows itself while the model says
    // it is shown; the room only keeps it on top.
    m_quickOpen = new QuickOpenPalette(m_model.quickOpen(), this);

    connect(&model, &NotebookModel::groupsChanged, this, &NotebookRoom::syncStates);
    connect(&model, &NotebookModel::queryChanged, this, &NotebookRoom::syncStates);
    connect(&model, &NotebookModel::indexingChanged, this, &NotebookRoom::syncStates);
    connect(&model, &NotebookModel::selectionChanged, this, [this] {
        // The page leaves the model at once, so nothing reads the last note's page as the new
        // note's draft; the new page is built once the model has switched its draft.
        if (m_view && m_pageNote != m_model.selection()) {
            m_model.setPage(nullptr);
            m_view->hide();
        }
        QMetaObject::invokeMethod(this, &NotebookRoom::rebuildPage, Qt::QueuedConnection);
        Q_EMIT titleForWindowChanged();
    });
    connect(&model, &NotebookModel::notesChanged, this, [this] {
        Q_EMIT titleForWindowChanged();
        // The page is read out by its note's title, which its first line makes.
        if (const auto open = m_model.note(m_pageNote); open && m_view)
            m_view->setAccessibleName(open->title.isEmpty() ? NoteDeletion::untitled()
                                                            : open->title);
        // A note whose record went away takes its page with it.
        if (m_pageNote && !m_model.note(m_pageNote))
            rebuildPage();
    });
    connect(&model, &NotebookModel::draftChanged, this, [this] {
        if (m_view && m_editor && m_pageNote == m_model.selection() && m_view->isVisible())
            m_editor->load(m_model.draft());
    });
    connect(&model, &NotebookModel::stepIndexChanged, this, [this] {
        applyLook();
        layoutPage();
    });
    // The page gives up the bar's height step by step as the bar comes and goes.
    connect(m_notice, &NoticeBarView::presenceChanged, this, &NotebookRoom::layoutPage);
    connect(&model, &NotebookModel::pageFocusNoteChanged, this, [this] {
        if (m_view && m_model.pageFocusNote() && m_model.pageFocusNote() == m_pageNote) {
            m_view->setFocus(Qt::OtherFocusReason);
            m_model.setPageFocusNote(std::nullopt);
        }
    });
    connect(&model.quickOpen(), &QuickOpenModel::isShownChanged, this,
            &NotebookRoom::syncQuickOpen);
    Look::onChange(this, [this] { applyLook(); });
    if (m_deps.preferences)
        connect(m_deps.preferences, &NotesPreferences::settingsChanged, this, [this] {
            syncFolder();
            syncStates();
            if (m_editor)
                m_editor->formatsAsYouType = m_deps.preferences->settings().formatsAsYouType;
        });
    if (m_deps.dictationKey)
        connect(m_deps.dictationKey, &DictationKeyLabel::textChanged, this, [this] {
            m_firstOpen->setHoldGlyph(m_deps.dictationKey->text());
            m_status->setHoldGlyph(m_deps.dictationKey->text());
            layoutPage();
        });
    registerCommands();
    connect(&m_model, &NotebookModel::noticeChanged, this, &RoomView::allowsCloseChanged);
    syncFolder();
    syncStates();
    rebuildPage();
}

NotebookRoom::~NotebookRoom()
{
    // The page goes with the room: the model must not keep asking it.
    m_model.setPage(nullptr);
    if (m_deps.actions)
        m_deps.actions->removeRoomActions(Room::notes);
}

QWidget *NotebookRoom::buildIndex()
{
    auto *index = new IndexGround;
    index->setObjectName(QStringLiteral("notesIndex"));
    index->setFixedWidth(indexWidth);
    auto *column = new QVBoxLayout(index);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(16, 40, 16, 12);
    m_search = new NoteSearchField(m_model);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    m_band = new IndexingBand;
    column->addWidget(m_band);
    m_emptySearch = new NoteSearchEmptyView;
    connect(m_emptySearch, &NoteSearchEmptyView::clearRequested, this, [this] {
        if (!m_model.query().isEmpty())
            m_model.setQuery(QString());
    });
    column->addWidget(m_emptySearch);
    m_trouble = new NoteFolderTroubleView;
    connect(m_trouble, &NoteFolderTroubleView::fixRequested, this, [this] {
        if (m_deps.setUp)
            m_deps.setUp();
    });
    column->addWidget(m_trouble);
    m_list = new NoteListView(m_model, m_actions);
    column->addWidget(m_list, 1);
    column->addWidget(new Hairline(Qt::Horizontal));

    auto *footer = new QWidget;
    footer->setFixedHeight(footerHeight);
    auto *bar = new QHBoxLayout(footer);
    bar->setContentsMargins(12, 0, 12, 0);
    bar->setSpacing(0);
    m_newNote = new IconButton(QStringLiteral("plus"), Strings::get(Strings::Key::newNote));
    m_newNote->setToolTip(m_newNote->accessibleName() + u' '
                          + QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText));
    m_moreButton
        = new IconButton(QStringLiteral("ellipsis"), Strings::get(Strings::Key::notesMoreActions));
    m_moreButton->setToolTip(m_moreButton->accessibleName());
    m_moreMenu = new QMenu(m_moreButton);
    for (IconButton *button : { m_newNote, m_moreButton }) {
        button->setFixedSize(28, 28);
        bar->addWidget(button);
    }
    bar->addSpacing(8);
    auto *folder = new FolderButton;
    m_folderButton = folder;
    bar->addWidget(folder, 1);
    column->addWidget(footer);

    connect(m_newNote, &QAbstractButton::clicked, this, [this] { m_model.newNote(QString()); });
    connect(m_moreMenu, &QMenu::aboutToShow, this,
            [this] { fillNoteMenu(*m_moreMenu, m_model, m_model.selection(), m_actions); });
    connect(m_moreButton, &QAbstractButton::clicked, this, [this] {
        m_moreMenu->popup(m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height())));
    });
    connect(folder, &QAbstractButton::clicked, this, [this] {
        if (m_deps.reveal)
            m_deps.reveal(root());
    });
    return index;
}

QWidget *NotebookRoom::buildPage()
{
    auto *page = new PageGround;
    page->setObjectName(QStringLiteral("notesPage"));
    page->installEventFilter(this);
    m_firstOpen = new NotebookFirstOpenView(page);
    connect(m_firstOpen, &NotebookFirstOpenView::typed, this, [this](const QKeyEvent &event) {
        // Keys still waiting with nothing being made: the note they started never came.
        if (m_typedAhead && m_model.isIdle())
            m_typedAhead.reset();
        const bool starting = !m_typedAhead;
        if (starting)
            m_typedAhead.emplace();
        m_typedAhead->append({ event.key(), event.modifiers(), event.text() });
        if (starting) {
            m_caretToEnd = true;
            m_model.newNote(QString());
        }
    });
    connect(m_firstOpen, &NotebookFirstOpenView::setUpRequested, this, [this] {
        if (m_deps.setUp)
            m_deps.setUp();
    });
    m_firstOpen->setCaptureReady(m_deps.isCaptureReady && m_deps.isCaptureReady());
    m_status = new StatusLineView(m_model, page);
    const QString glyph = m_deps.dictationKey ? m_deps.dictationKey->text() : QString();
    m_firstOpen->setHoldGlyph(glyph);
    m_status->setHoldGlyph(glyph);
    m_notice = new NoticeBarView(m_model, page);
    connect(m_notice, &NoticeBarView::showFolderRequested, this, [this] {
        if (m_deps.reveal)
            m_deps.reveal(root());
    });
    connect(m_notice, &NoticeBarView::setUpRequested, this, [this] {
        if (m_deps.setUp)
            m_deps.setUp();
    });
    m_find = new PageFindBar(page);
    return page;
}

NoteBodyTextView *NotebookRoom::pageView() const
{
    return m_view;
}

bool NotebookRoom::pageHasFocus() const
{
    return m_view && m_view->isVisible() && m_view->isActiveWindow()
        && QApplication::focusWidget() == m_view.data();
}

QString NotebookRoom::root() const
{
    return m_deps.preferences ? m_deps.preferences->root() : m_model.root();
}

NotesFolderState NotebookRoom::folderState() const
{
    return m_deps.preferences ? m_deps.preferences->folderState() : NotesFolderState::ready;
}

void NotebookRoom::syncFolder()
{
    const QString path = QDir::cleanPath(root());
    m_folderButton->setText(QFileInfo(path).fileName());
    m_folderButton->setToolTip(QDir::toNativeSeparators(path));
    m_folderButton->update();
}

void NotebookRoom::syncStates()
{
    bool hasRows = false;
    for (const NoteGroup &group : m_model.groups())
        hasRows = hasRows || !group.rows.isEmpty();
    const auto indexing = m_model.indexing();
    m_band->setVisible(indexing && m_model.groups().isEmpty());
    if (indexing)
        m_band->setProgress(*indexing);
    // A search of only spaces or punctuation filters nothing, so it never "finds nothing".
    m_emptySearch->setVisible(!hasRows && m_model.isSearching());
    m_emptySearch->setQuery(m_model.query());
    const NotesFolderState state = folderState();
    m_trouble->setVisible(!hasRows && state != NotesFolderState::ready);
    m_trouble->setState(state);
}

PageMetrics NotebookRoom::pageMetrics() const
{
    QSize area = m_page->size();
    area.setHeight(area.height() - m_notice->shownHeight());
    const bool fullScreen = window() && window()->isFullScreen();
    // The title bar's 28 points over the page's own 64, except in full screen.
    return PageMetrics::metrics(area.width(), area.height(),
                                DocumentScale::step(m_model.stepIndex()), fullScreen, 28);
}

void NotebookRoom::layoutPage()
{
    if (!m_page)
        return;
    const QSize size = m_page->size();
    // The bar rises from the page's foot as it fades in, and sinks back as it fades out.
    const int pageHeight = size.height() - m_notice->shownHeight();
    m_notice->setGeometry(0, pageHeight, size.width(), NoticeBarView::barHeight);
    const QRect area(0, 0, size.width(), pageHeight);
    const PageMetrics metrics = pageMetrics();
    if (m_view) {
        // The first line sits where the first-open view and the status line expect it.
        m_view->setTopInset(metrics.topInset);
        m_view->setGeometry(area);
    }
    m_firstOpen->setGeometry(area);
    m_firstOpen->setMetrics(metrics);
    m_status->place(metrics, area.size());
    m_status->raise();
    m_notice->raise();
    // The find bar floats over the page's top right corner.
    const QSize find = m_find->sizeHint().boundedTo(QSize(area.width() - 32, 64));
    m_find->setGeometry(area.right() - 16 - find.width(), 12, find.width(), find.height());
    m_find->raise();
}

void NotebookRoom::applyLook()
{
    if (!m_view)
        return;
    m_view->setLook(
        { DocumentScale::step(m_model.stepIndex()),
          Look::isPaper() ? DocumentPalette::Mode::paper : DocumentPalette::Mode::glass });
}

void NotebookRoom::rebuildPage()
{
    const auto selected = m_model.selectedNote();
    const std::optional<QUuid> id
        = selected ? std::optional<QUuid>(selected->id) : std::optional<QUuid>();
    if (id == m_pageNote && (m_view.isNull() == !id)) {
        if (m_view)
            m_view->show();
        layoutPage();
        return;
    }
    // One page for every note: the next note's document takes the last one's place, and
    // nothing of the last note (caret, scroll, undo, find marks) carries over.
    if (m_view) {
        m_find->setPage(nullptr);
        m_model.setPage(nullptr);
        m_capture.reset();
        m_view = nullptr;
    }
    m_pageNote = id;
    if (id) {
        NoteBodyTextView *view = pageWidget();
        m_view = view;
        m_find->setPage(view);
        view->setAccessibleName(selected->title.isEmpty() ? NoteDeletion::untitled()
                                                          : selected->title);
        if (m_deps.preferences)
            m_editor->formatsAsYouType = m_deps.preferences->settings().formatsAsYouType;
        applyLook();
        // Shown and placed before the note goes in: the note is laid out at the page's column,
        // and the last note's document is let go once this one has been painted.
        view->show();
        layoutPage();
        m_editor->open(m_model.draft());
        m_capture = std::make_unique<NoteCapturePage>(view);
        m_model.setPage(m_capture.get());
        if (m_caretToEnd) {
            QTextCursor cursor = view->textCursor();
            cursor.movePosition(QTextCursor::End);
            view->setTextCursor(cursor);
            m_caretToEnd = false;
        }
        if (m_model.pageFocusNote() == id) {
            view->setFocus(Qt::OtherFocusReason);
            m_model.setPageFocusNote(std::nullopt);
        }
        if (m_typedAhead) {
            // Through the page's own key handling, so its typing rules apply as if typed there.
            const QList<TypedKey> keys = *std::exchange(m_typedAhead, std::nullopt);
            for (const TypedKey &typed : keys) {
                QKeyEvent press(QEvent::KeyPress, typed.key, typed.modifiers, typed.text);
                QCoreApplication::sendEvent(view, &press);
            }
        }
    }
    if (!id && m_pageWidget) {
        m_pageWidget->hide();
        // The last note's text is not kept out of sight.
        m_editor->open(QString());
    }
    m_firstOpen->setVisible(!id);
    layoutPage();
}

NoteBodyTextView *NotebookRoom::pageWidget()
{
    if (m_pageWidget)
        return m_pageWidget;
    auto *view = new NoteBodyTextView(m_page);
    m_pageWidget = view;
    // Made on the first open, the page is still read after the index column, not straight after
    // the rail.
    if (m_folderButton)
        QWidget::setTabOrder(m_folderButton, view);
    view->placeholder = Strings::get(Strings::Key::notesStartWriting);
    m_editor = std::make_unique<PageEditor>(view);
    view->selectionBar()->setSend(&m_pageSend);
    connect(m_editor.get(), &PageEditor::pushed, this, [this](const QString &markdown) {
        if (m_view)
            m_model.edit(markdown);
    });
    const auto caret = [this] {
        if (!m_view)
            return;
        QPointer<NoteBodyTextView> page = m_view;
        m_model.caretMoved(m_view->textCursor().position(), [page]() -> std::optional<QString> {
            if (!page || !page->textCursor().hasSelection())
                return std::nullopt;
            return page->textCursor().selectedText();
        });
    };
    connect(view, &QTextEdit::cursorPositionChanged, this, caret);
    connect(view, &QTextEdit::selectionChanged, this, caret);
    return view;
}

void NotebookRoom::syncQuickOpen()
{
    if (m_quickOpen)
        m_quickOpen->raise();
}

bool NotebookRoom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Resize)
        layoutPage();
    return RoomView::eventFilter(watched, event);
}

void NotebookRoom::didActivate(bool first)
{
    Q_UNUSED(first)
    // The notebook starts once per process, however often the room is shown.
    if (!m_model.hasLoaded())
        m_model.load();
    m_firstOpen->setCaptureReady(m_deps.isCaptureReady && m_deps.isCaptureReady());
    syncStates();
}

QWidget *NotebookRoom::initialFocus() const
{
    return m_list;
}

QString NotebookRoom::titleForWindow() const
{
    // The open note names the window ("Untitled" until its first line has words); with no note
    // open the window is the application's (empty leaves the window's own name).
    if (const auto note = m_model.selectedNote())
        return note->title.isEmpty() ? NoteDeletion::untitled() : note->title;
    return QString();
}

bool NotebookRoom::allowsClose() const
{
    // A page whose save failed is never hidden unasked: the words would be out of sight.
    const auto &notice = m_model.notice();
    return m_closingAnyway
        || !(notice && std::holds_alternative<NoticeBarKind::SaveFailed>(*notice));
}

std::optional<RoomView::CloseTrouble> NotebookRoom::closeTrouble()
{
    if (allowsClose())
        return std::nullopt;
    const auto note = m_model.selectedNote();
    const QString title = note && !note->title.isEmpty() ? note->title : NoteDeletion::untitled();
    CloseTrouble trouble;
    trouble.message = QStringLiteral("Couldn’t save “%1”").arg(title);
    QString detail = m_model.saveFailureReason().value_or(QString());
    if (!detail.isEmpty())
        detail += QStringLiteral("\n\n");
    // The words are somewhere safe before the user is asked to leave them.
    if (const auto folder = rescueUnsavedWork())
        detail += QStringLiteral("What you wrote is copied to %1.")
                      .arg(QDir::toNativeSeparators(*folder));
    else
        detail += QStringLiteral("What you wrote could not be copied anywhere else: it is still on "
                                 "the page.");
    trouble.detail = detail;
    const QPointer<NotebookRoom> self(this);
    trouble.retry = [self] {
        if (self)
            self->m_model.saveDraft(SaveTrigger::blur);
    };
    trouble.closeAnyway = [self] {
        if (self)
            self->m_closingAnyway = true;
    };
    return trouble;
}

std::optional<QString> NotebookRoom::rescueUnsavedWork()
{
    const QList<std::pair<QString, QString>> work = m_model.unsavedWork();
    if (work.isEmpty() || m_deps.rescueFolder.isEmpty())
        return std::nullopt;
    try {
        // What is copied there is the user's writing: nobody else may read or swap it.
        Files::ensureFolder(m_deps.rescueFolder);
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
        const QString safe = NoteFileName::sanitised(title).value_or(QString());
        const QString base = (safe.isEmpty() ? QStringLiteral("Untitled") : safe) + u' ' + stamp;
        QString path = m_deps.rescueFolder + u'/' + base + QStringLiteral(".md");
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = m_deps.rescueFolder + u'/' + base + QStringLiteral(" %1.md").arg(n);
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
    return m_deps.rescueFolder;
}

void NotebookRoom::windowWillClose()
{
    m_model.leaveBlankNote();
    m_closingAnyway = false;
    m_model.saveDraft(SaveTrigger::windowClosing);
}

void NotebookRoom::focusSearch()
{
    m_search->focusSearch();
}

void NotebookRoom::renameNote(const QUuid &id)
{
    const auto note = m_model.note(id);
    const auto path = m_model.url(id);
    if (!note || !path)
        return;
    if (m_model.selection() != id)
        m_model.setSelection(id);
    QPointer<NotebookRoom> self = this;
    NoteCommands::renameNote(
        window(), QFileInfo(*path).completeBaseName(),
        [self](const QString &name, std::function<void(const std::optional<QString> &)> done) {
            if (!self || !self->m_model.selectedNote()) {
                done(std::nullopt);
                return;
            }
            self->m_model.saveDraft(SaveTrigger::blur);
            self->m_model.renameSelected(name, [self, done](std::optional<QString> error) {
                done(error);
                if (self && !error)
                    Q_EMIT self->titleForWindowChanged();
            });
        },
        m_deps.seams);
}

void NotebookRoom::exportNote(const QUuid &id)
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
        while (!m_model.isIdle() && waited.elapsed() < saveWaitMs)
            QCoreApplication::processEvents(
                QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 20);
        body = m_model.draft();
    }
    NoteCommands::exportNote(window(), *path, note->title, m_deps.seams, body);
}

void NotebookRoom::openLastNoteForWriting()
{
    std::optional<QUuid> id = m_model.selection();
    if (!id) {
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
    m_caretToEnd = true;
    m_model.setPageFocusNote(id);
    if (m_model.selection() == id && m_view) {
        QTextCursor cursor = m_view->textCursor();
        cursor.movePosition(QTextCursor::End);
        m_view->setTextCursor(cursor);
        m_caretToEnd = false;
        m_view->setFocus(Qt::OtherFocusReason);
        m_model.setPageFocusNote(std::nullopt);
        return;
    }
    m_model.setSelection(id);
}

SendTargetState NotebookRoom::sendTarget() const
{
    const std::optional<QString> last
        = m_deps.lastInsertionApp ? m_deps.lastInsertionApp() : std::nullopt;
    const QHash<QString, QString> running
        = m_deps.runningApps ? m_deps.runningApps() : QHash<QString, QString>();
    QSet<QString> ids;
    for (auto it = running.cbegin(); it != running.cend(); ++it)
        ids.insert(it.key());
    std::optional<QString> name;
    if (last && running.contains(*last))
        name = running.value(*last);
    const bool hasSelection = m_view && m_view->textCursor().hasSelection();
    return SendTarget::state(last, ids, name, hasSelection);
}

void NotebookRoom::sendSelectionToLastApp()
{
    const SendTargetState target = sendTarget();
    if (!target.isEnabled || !target.appID || !m_view || !m_deps.sendText)
        return;
    // The selection as the user sees it, its paragraph breaks as line breaks.
    QString text = m_view->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    if (!text.isEmpty())
        m_deps.sendText(*target.appID, text);
}

std::optional<QString> NotebookRoom::PageSend::sendTargetName() const
{
    const SendTargetState target = m_room.sendTarget();
    static constexpr QStringView lead = u"Send Selection to ";
    if (!target.isEnabled || !target.title.contains(lead))
        return std::nullopt;
    return target.title.split(lead.toString()).constLast();
}

void NotebookRoom::PageSend::sendSelection()
{
    m_room.sendSelectionToLastApp();
}

void NotebookRoom::registerCommands()
{
    WindowActions *actions = m_deps.actions;
    if (!actions)
        return;
    const auto add = [&](MenuCommand action, std::function<void()> run,
                         std::function<bool()> enabled = {}, std::function<QString()> title = {}) {
        actions->addRoomAction(Room::notes, action,
                               { std::move(run), std::move(enabled), std::move(title) });
    };
    const auto selected = [this] { return m_model.selectedNote().has_value(); };
    const auto onSelected = [this](auto verb) {
        return [this, verb] {
            if (const auto note = m_model.selectedNote())
                verb(note->id);
        };
    };
    add(MenuCommand::newNote, [this] { m_model.newNote(QString()); });
    // The pill's notebook end (the window controller's openLastNoteAction).
    add(MenuCommand::openLastNoteForWriting, [this] { openLastNoteForWriting(); });
    // The palette over the room; its view is given by whoever builds it.
    add(MenuCommand::openNoteQuickly, [this] { m_model.quickOpen().show(); });
    add(MenuCommand::searchAllNotes, [this] { focusSearch(); });
    add(MenuCommand::renameNote, onSelected([this](const QUuid &id) { renameNote(id); }), selected);
    add(MenuCommand::duplicateNote, onSelected([this](const QUuid &id) { m_model.duplicate(id); }),
        selected);
    add(MenuCommand::togglePinnedNote,
        onSelected([this](const QUuid &id) { m_model.togglePin(id); }), selected, [this] {
            const auto note = m_model.selectedNote();
            // Outside this room the entry rests as "Pin", whatever is selected here.
            const bool here = m_deps.actions && m_deps.actions->currentRoom() == Room::notes;
            return here && note && m_model.pins().contains(note->id) ? QStringLiteral("Unpin")
                                                                     : QStringLiteral("Pin");
        });
    add(MenuCommand::moveNoteToTrash, onSelected([this](const QUuid &id) { m_model.trash(id); }),
        selected);
    add(MenuCommand::revealNoteInFileManager, onSelected([this](const QUuid &id) {
            if (const auto path = m_model.url(id); path && m_deps.reveal)
                m_deps.reveal(*path);
        }),
        selected);
    add(MenuCommand::exportNote, onSelected([this](const QUuid &id) { exportNote(id); }), selected);
    add(MenuCommand::showNotesFolder, [this] {
        if (m_deps.reveal)
            m_deps.reveal(root());
    });
    // Types the page's selected text into the application that last received a dictation.
    add(
        MenuCommand::sendSelectionToLastApp, [this] { sendSelectionToLastApp(); },
        [this] { return sendTarget().isEnabled; }, [this] { return sendTarget().title; });
    // The page's selected text, as the user sees it, to the dictionary or the snippets.
    const auto pageSelection = [this] {
        if (!m_view)
            return QString();
        return m_view->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    };
    const auto hasPageSelection
        = [this] { return m_deps.wordsRoute && m_view && m_view->textCursor().hasSelection(); };
    add(
        MenuCommand::addSelectionToDictionary,
        [this, pageSelection] {
            if (const QString text = pageSelection(); m_deps.wordsRoute && !text.isEmpty())
                m_deps.wordsRoute->addToDictionary(text);
        },
        hasPageSelection);
    add(
        MenuCommand::makeSnippetFromSelection,
        [this, pageSelection] {
            if (const QString text = pageSelection(); m_deps.wordsRoute && !text.isEmpty())
                m_deps.wordsRoute->makeSnippet(text);
        },
        hasPageSelection);
    // Find on the page: the bar opens over it with the keyboard in its field.
    const auto hasPage = [this] { return !m_view.isNull(); };
    add(
        MenuCommand::showFindInterface,
        [this, pageSelection] {
            if (m_view)
                m_find->open(pageSelection());
        },
        hasPage);
    add(
        MenuCommand::nextMatch,
        [this] {
            if (m_view)
                m_find->next();
        },
        hasPage);
    add(
        MenuCommand::previousMatch,
        [this] {
            if (m_view)
                m_find->previous();
        },
        hasPage);
    add(
        MenuCommand::setSearchString,
        [this, pageSelection] {
            if (const QString text = pageSelection(); m_view && !text.isEmpty())
                m_find->open(text);
        },
        [this] { return m_view && m_view->textCursor().hasSelection(); });
    add(
        MenuCommand::centerSelectionInVisibleArea,
        [this] {
            if (m_view)
                m_view->ensureCursorVisible();
        },
        hasPage);
    const auto hasSections = [this] { return !m_model.groups().isEmpty(); };
    add(
        MenuCommand::goToNextNote, [this] { m_model.step(1); }, hasSections);
    add(
        MenuCommand::goToPreviousNote, [this] { m_model.step(-1); }, hasSections);
    const int last = int(DocumentScale::steps.size()) - 1;
    add(MenuCommand::increaseDocumentTextSize,
        [this, last] { m_model.setStepIndex(std::min(m_model.stepIndex() + 1, last)); });
    add(MenuCommand::decreaseDocumentTextSize,
        [this] { m_model.setStepIndex(std::max(m_model.stepIndex() - 1, 0)); });
    add(MenuCommand::resetDocumentTextSize,
        [this] { m_model.setStepIndex(int(DocumentScale::defaultIndex)); });
}

} // namespace Quillora
