#include "app/Notebook/NotebookIndexPane.h"

#include "Interface/Strings.h"
#include "Notebook/NotebookModel.h"
#include "Notes/NotesPreferences.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/FieldView.h"
#include "app/Kit/IconButtons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Notebook/NoteMenu.h"
#include "app/Notebook/NoteSearchField.h"
#include "app/Notebook/NotebookStates.h"
#include "app/Shell/DesktopActions.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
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
        // Ignored lets the layout squeeze the button below its text's width, so a long folder name
        // cannot push the other footer buttons out of the fixed column; shown() then cuts the text
        // to fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(28);
        // The accessible name says what a click does, since the button's own text is just the
        // folder's name.
        setAccessibleName(Strings::get(Strings::Key::notesShowFolder));
        Look::onLanguageChange(
            this, [this] { setAccessibleName(Strings::get(Strings::Key::notesShowFolder)); });
    }
    QSize sizeHint() const override
    {
        return QSize(
            QFontMetrics(style::font(style::TypeStyle::Secondary)).horizontalAdvance(text()), 28);
    }
    QString shown() const
    {
        // Cut on demand from the full text and the current width, so nothing has to be refreshed
        // after a resize.
        return QFontMetrics(style::font(style::TypeStyle::Secondary))
            .elidedText(text(), Qt::ElideLeft, width());
    }

protected:
    // QAbstractButton leaves painting to its subclasses, so the focus mark has to be drawn here
    // too.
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

} // namespace

NotebookIndexPane::NotebookIndexPane(NotebookModel &model, const NotebookJoins &joins,
                                     NoteRoomActions &actions, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_joins(joins)
    , m_actions(actions)
{
    // The ground: the page colour with the field's band fading from the top.
    m_field = new FieldView(FieldGrade::Band, this);
    // The field is a plain child outside the layout: lowered so that it stays behind the other
    // widgets, and sized by resizeEvent.
    m_field->lower();
    setObjectName(QStringLiteral("notesIndex"));
    setFixedWidth(indexWidth);
    auto *column = new QVBoxLayout(this);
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
    connect(m_trouble, &NoteFolderTroubleView::fixRequested, this,
            [this] { m_joins.needs.setUp(); });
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
    // The strings are read once when set, so a language change has to set names and tooltips
    // again, each name before the tooltip built from it.
    Look::onLanguageChange(footer, [this] {
        m_newNote->setAccessibleName(Strings::get(Strings::Key::newNote));
        m_newNote->setToolTip(m_newNote->accessibleName() + u' '
                              + QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText));
        m_moreButton->setAccessibleName(Strings::get(Strings::Key::notesMoreActions));
        m_moreButton->setToolTip(m_moreButton->accessibleName());
    });
    m_moreMenu = new NoteMenu(m_moreButton);
    for (IconButton *button : { m_newNote, m_moreButton }) {
        button->setFixedSize(28, 28);
        bar->addWidget(button);
    }
    bar->addSpacing(8);
    auto *folder = new FolderButton;
    m_folderButton = folder;
    // The name gets what the footer has left: 232 less 24 of margins, 56 for two buttons and 8 of
    // spacing is 144.
    bar->addWidget(folder, 1);
    column->addWidget(footer);

    connect(m_newNote, &QAbstractButton::clicked, this, [this] { m_model.newNote(QString()); });
    // Filled as it opens, so the entries match the selection of that moment.
    connect(m_moreMenu, &QMenu::aboutToShow, this,
            [this] { fillNoteMenu(*m_moreMenu, m_model, m_model.selection(), m_actions); });
    connect(m_moreButton, &QAbstractButton::clicked, this, [this] {
        m_moreMenu->popup(m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height())));
    });
    // The root is read at the click, so a folder changed since then is the one revealed.
    connect(folder, &QAbstractButton::clicked, this,
            [this] { m_joins.desktop.reveal(m_joins.preferences.root()); });

    connect(&model, &NotebookModel::groupsChanged, this, &NotebookIndexPane::syncStates);
    connect(&model, &NotebookModel::queryChanged, this, &NotebookIndexPane::syncStates);
    connect(&model, &NotebookModel::indexingChanged, this, &NotebookIndexPane::syncStates);
    connect(&m_joins.preferences, &NotesPreferences::settingsChanged, this, [this] {
        syncFolder();
        syncStates();
    });
    // The signals report later changes only, so the first state is set here, once the widgets
    // exist and have a parent; showing one without a parent would open it as a window.
    syncFolder();
    syncStates();
}

void NotebookIndexPane::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Look::color(style::surface().pageGround));
}

void NotebookIndexPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_field->setGeometry(rect());
}

void NotebookIndexPane::syncFolder()
{
    // cleanPath drops a trailing slash, without which fileName() would be empty: "/home/me/Notes/"
    // becomes "/home/me/Notes" and the button reads "Notes".
    const QString path = QDir::cleanPath(m_joins.preferences.root());
    m_folderButton->setText(QFileInfo(path).fileName());
    m_folderButton->setToolTip(QDir::toNativeSeparators(path));
    m_folderButton->update();
}

void NotebookIndexPane::syncStates()
{
    // Groups may be present and yet hold no rows, so rows are looked for inside them.
    bool hasRows = false;
    for (const NoteGroup &group : m_model.groups())
        hasRows = hasRows || !group.rows.isEmpty();
    const auto indexing = m_model.indexing();
    // Stricter than having no rows: a single group, even an empty one, keeps this band hidden
    // while indexing runs.
    m_band->setVisible(indexing && m_model.groups().isEmpty());
    if (indexing)
        m_band->setProgress(*indexing);
    // A search of only spaces filters nothing, so it never "finds nothing"; one of punctuation
    // alone finds nothing, and says so.
    m_emptySearch->setVisible(!hasRows && m_model.isSearching());
    // Both stand-ins show only in place of rows: a search key that lists notes asks nothing of
    // the folder.
    if (hasRows) {
        m_trouble->setVisible(false);
        return;
    }
    m_emptySearch->setQuery(m_model.query());
    const NotesFolderState state = m_joins.preferences.folderState();
    // Independent of the search message: a search without matches while the folder is not ready
    // shows both.
    m_trouble->setVisible(state != NotesFolderState::ready);
    m_trouble->setState(state);
}

} // namespace Quillora

#include "moc_NotebookIndexPane.cpp"
