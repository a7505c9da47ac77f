/*
 * Draws the style page: a strip of tabs for where the text goes, the apps placed under the chosen
 * tab, and a card per register with a sample of its writing. m_tab decides what is shown. A click,
 * an arrow key, an activation or the end of a survey leads to setTab(), which refreshes the roster
 * and the cards and, when the tab changed, asks for new previews. Choices made on chips and cards
 * go into the model, whose signals bring the page up to date. prepare(), showCards() and the retry
 * handler must derive the specimen's text and language alike, since they all address the same
 * preview engine.
 */
#include "app/Style/StyleRoom.h"

#include "Interface/Strings.h"
#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Fade.h"
#include "app/Kit/FadingPicture.h"
#include "app/Kit/Icons.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Kit/WindowShell.h"
#include "Style/StyleResolver.h"
#include "StyleRoom/StyleRoomCopy.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>

#include <algorithm>
#include <functional>

namespace Quillora {

namespace {

// The widest the page's content gets. FlowBox takes 32 off it for its size hint, which matches the
// roster's padding of 16 on either side.
constexpr int column = 520;

TokenLabel *wrapped(const QString &text, style::TypeStyle type, const style::Pair &ink)
{
    auto *label = new TokenLabel(text, type, ink);
    label->setWordWrap(true);
    return label;
}

// The chips, wrapped into rows 8 apart.
class FlowBox final : public QWidget {
public:
    QSize sizeHint() const override { return QSize(column - 32, heightForWidth(column - 32)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Rounded up, so that a fractional height does not cut off the last row.
        return int(std::ceil(FlowRows::height(sizes(), width, 8)));
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void childEvent(QChildEvent *event) override
    {
        QWidget::childEvent(event);
        // Children are placed by hand, without a QLayout, so the box itself must react when one
        // comes or goes: the parent layout has to ask for the height again and the rest have to
        // close up.
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
            updateGeometry();
            place();
        }
    }

private:
    QList<QWidget *> items() const
    {
        // Direct children only, since the parts inside a chip are not items of the flow. Hidden
        // children still count and take up room, so an item that should leave the flow must be
        // unparented.
        return findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    }
    QList<QSizeF> sizes() const
    {
        QList<QSizeF> result;
        for (QWidget *item : items())
            result.append(item->sizeHint());
        return result;
    }
    void place()
    {
        const QList<QWidget *> children = items();
        const QList<QSizeF> measured = sizes();
        // p.index points into `measured`, which was built from the same children in the same
        // order, so it serves for both lists.
        for (const FlowRows::Placed &p : FlowRows::arrange(measured, width(), 8))
            children.at(p.index)->setGeometry(
                QRect(p.origin.toPoint(), measured.at(p.index).toSize()));
    }
};

// The tabs' track: one stop of the keyboard for all six, as a settings segment track is. Left and
// Right choose the tab beside the chosen one; the chosen segment shows the focus.
class SegmentTrack final : public QWidget {
public:
    explicit SegmentTrack(std::function<void(int)> step)
        : m_step(std::move(step))
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            const int delta = event->key() == Qt::Key_Left ? -1 : 1;
            // The step follows the side the arrow points to, not the order of the tabs. In a
            // right-to-left layout the next tab stands to the left, so Left gives +1 there.
            m_step(layoutDirection() == Qt::RightToLeft ? -delta : delta);
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        // The track has the focus but the chosen segment paints the ring, reading it from the
        // track. Without this repaint the ring would appear or vanish only when something else
        // redrew the segment.
        repaintSegments();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        repaintSegments();
    }

private:
    void repaintSegments()
    {
        for (QAbstractButton *segment : findChildren<QAbstractButton *>())
            segment->update();
    }
    std::function<void(int)> m_step;
};

// One tab of the strip. It is handed the track to read its focus from, not as its parent: the
// parent is set later, when the button goes into the flow.
class SegmentButton final : public QAbstractButton {
public:
    SegmentButton(const QString &title, QWidget *track)
        : m_track(track)
    {
        setText(title);
        setCheckable(true);
        setAccessibleName(title);
        // A screen reader's choice clicks the tab, as the pointer does.
        Accessibility::markChoice(this);
        // Reached through the track, never a stop of its own.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(style::font(style::TypeStyle::Secondary));
        // The text is drawn centred, so the extra 20 leaves 10 on either side of it.
        return QSize(metrics.horizontalAdvance(text()) + 20, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto &s = style::surface();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The chosen look wins over the hover look, so a checked segment does not change under the
        // pointer.
        if (isChecked()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
            p.fillPath(path, Look::color(s.card));
            p.strokePath(path, QPen(Look::color(s.hairline), 1));
        } else if (underMouse()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
            p.fillPath(path, Look::color(s.fillHover));
        }
        p.setFont(style::font(style::TypeStyle::Secondary));
        p.setPen(Look::color(isChecked() ? s.textPrimary : s.textQuiet));
        p.drawText(rect(), Qt::AlignCenter, text());
        // The segments stand 8 apart: the keyboard's ring is drawn inside the chosen segment.
        if (isChecked() && m_track->hasFocus())
            Paint::strokeInside(p, QRectF(rect()), 7, 1.5, Look::color(s.focusRing));
    }

private:
    QWidget *m_track;
};

} // namespace

// --- Register card ---------------------------------------------------------------------------

RegisterCard::RegisterCard(StyleRegister style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_attention(new Fade(this))
    , m_mark(new Fade(this))
{
    const auto &s = style::surface();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(title(style) + QStringLiteral(". ") + cardLabel(style));
    Accessibility::setDefaultAction(this, [this] { Q_EMIT selectRequested(); });
    auto *row = new QHBoxLayout(this);
    // The left margin is the card's padding, the radio mark's width and a gap: 16 + 14 + 12 = 42.
    // paintEvent() draws the mark at x 16 and 14 wide by itself, so the numbers there and here
    // must change together.
    row->setContentsMargins(16 + 14 + 12, 16, 16, 16);
    auto *content = new QVBoxLayout;
    content->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(12);
    auto *name = new TokenLabel(title(style), style::TypeStyle::Body, s.textPrimary);
    QFont bold = style::font(style::TypeStyle::Body);
    bold.setWeight(QFont::DemiBold);
    name->setTokenFont(bold);
    heading->addWidget(name, 0, Qt::AlignBaseline);
    heading->addStretch(1);
    auto *label = new TokenLabel(cardLabel(style), style::TypeStyle::Secondary, s.textQuiet);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    heading->addWidget(label, 0, Qt::AlignBaseline);
    content->addLayout(heading);
    content->addWidget(wrapped(detail(style), style::TypeStyle::Secondary, s.textQuiet));
    content->addSpacing(4);
    auto *well = new Ground(Ground::Kind::Well, 8);
    auto *stack = new QGridLayout(well);
    stack->setContentsMargins(12, 8, 12, 8);
    // The reservation keeps the well as tall as the longer of sample and rewrite.
    m_reservation = wrapped(QString(), style::TypeStyle::Body, s.textBody);
    m_reservation->setObjectName(QStringLiteral("reservation"));
    // Transparent ink rather than hide(): a hidden widget gets no room in its layout, and the well
    // would shrink to the text on show.
    QPalette clear = m_reservation->palette();
    clear.setColor(QPalette::WindowText, Qt::transparent);
    m_reservation->setPalette(clear);
    m_text = wrapped(QString(), style::TypeStyle::Body, s.textBody);
    // Both labels share cell 0, 0, so the row takes the height of the taller and a swap of the
    // visible text does not move the cards below.
    stack->addWidget(m_reservation, 0, 0, Qt::AlignTop);
    stack->addWidget(m_text, 0, 0, Qt::AlignTop);
    content->addWidget(well);
    m_footnoteRow = new QWidget;
    auto *footnote = new QHBoxLayout(m_footnoteRow);
    footnote->setContentsMargins(0, 0, 0, 0);
    footnote->setSpacing(12);
    m_footnote = wrapped(QString(), style::TypeStyle::Secondary, s.textQuiet);
    footnote->addWidget(m_footnote, 1, Qt::AlignBaseline);
    m_retry = new TextButton(QStringLiteral("Try again"),
                             TextButton::quiet(style::TypeStyle::Secondary));
    m_retry->setAccessibleName(QStringLiteral("Try again"));
    footnote->addWidget(m_retry, 0, Qt::AlignBaseline);
    content->addWidget(m_footnoteRow);
    row->addLayout(content, 1);
    connect(m_retry, &QAbstractButton::clicked, this, &RegisterCard::retryRequested);
}

void RegisterCard::present(const StylePreviewCell &cell, bool selected)
{
    // The mark eases to a new choice; the card's first showing is not a change.
    if (selected != m_selected || !m_presented)
        m_mark->setTarget(
            selected ? 1.0 : 0.0,
            m_presented ? style::Motion::scaledMs(markSeconds, Look::options().reduceMotion) : 0);
    // Set after the mark got its target, because the duration above reads it: the first call
    // passes 0 and the mark stands in place at once, later calls ease.
    m_presented = true;
    m_selected = selected;
    Accessibility::setSelected(this, selected);
    m_reservation->setText(cell.reservation());
    m_text->setText(cell.text());
    // The label is a TokenLabel made by wrapped() in the constructor, which makes the cast valid.
    // Raw text is set in the quieter ink to tell it from a rewrite.
    static_cast<TokenLabel *>(m_text)->setToken(cell.isRaw() ? style::surface().textQuiet
                                                             : style::surface().textBody);
    m_text->setAccessibleName(QStringLiteral("In ") + title(m_style) + QStringLiteral(": ")
                              + cell.text());
    const std::optional<QString> note = StyleRoomCopy::footnote(cell);
    m_footnoteRow->setVisible(note.has_value());
    m_footnote->setText(note.value_or(QString()));
    // The button sits inside the footnote row, so it is seen only when the cell has a footnote as
    // well.
    m_retry->setVisible(StyleRoomCopy::offersRetry(cell));
    update();
}

// The ground the card settles on, with no easing: selection wins over hover and focus.
// paintEvent() blends the same colours by its fades instead of calling this.
QColor RegisterCard::groundColor() const
{
    const auto &s = style::surface();
    if (m_selected)
        return Look::color(s.accentQuiet);
    if (m_hovering || hasFocus())
        return Look::color(s.fillQuiet);
    return Qt::transparent;
}

void RegisterCard::paintEvent(QPaintEvent *)
{
    const auto &s = style::surface();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the outline, 1 wide and centred on the path, falls on whole pixels
    // and is not clipped at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    // How far the card is chosen, and how far the pointer or the keyboard is on it, each easing.
    const double chosen = m_mark->value();
    const double attention = m_attention->value();
    p.fillPath(path, Look::color(s.card));
    QColor quiet = Look::color(s.fillQuiet);
    // The hover ground gives way as the accent comes in, so the two do not add up. With full
    // attention and the mark a quarter of the way, it is painted at 75% of its alpha and the
    // accent at 25%.
    quiet.setAlphaF(quiet.alphaF() * attention * (1 - chosen));
    p.fillPath(path, quiet);
    QColor accent = Look::color(s.accentQuiet);
    accent.setAlphaF(accent.alphaF() * chosen);
    p.fillPath(path, accent);
    p.strokePath(path, QPen(Look::color(s.hairline), 1));
    // The keyboard's ring, inside the card's edge: the selected card's ground does not change
    // with the focus.
    if (hasFocus())
        Paint::strokeInside(p, QRectF(rect()).adjusted(2, 2, -2, -2), 10, 1.5,
                            Look::color(s.focusRing));
    // The radio mark, 14 points, 3 down from the content's top: its ring darkens with attention
    // and with the choice, its ink fills in and its dot grows with the choice.
    const QRectF mark(16, 16 + 3, 14, 14);
    const QColor ring = mix(mix(Look::color(s.strokeQuiet), Look::color(s.strokeHover), attention),
                            Look::color(s.markInk), chosen);
    QColor ink = Look::color(s.markInk);
    ink.setAlphaF(ink.alphaF() * chosen);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(mark);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ring, 1));
    p.drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
    if (chosen > 0) {
        // The dot is placed from the mark's centre, so it grows evenly: 2.5 across at half way, 5
        // at the end.
        const double dot = 5 * chosen;
        p.setPen(Qt::NoPen);
        p.setBrush(Look::color(s.card));
        p.drawEllipse(QRectF(mark.center() - QPointF(dot / 2, dot / 2), QSizeF(dot, dot)));
    }
}

void RegisterCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the card does nothing, so a press can be taken back by dragging off before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT selectRequested();
}

void RegisterCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        Q_EMIT selectRequested();
        return;
    }
    // Other keys go to the base class, which leaves them unaccepted for the parent to handle.
    QWidget::keyPressEvent(event);
}

void RegisterCard::enterEvent(QEnterEvent *)
{
    m_hovering = true;
    m_attention->hover(true);
}

void RegisterCard::leaveEvent(QEvent *)
{
    m_hovering = false;
    // Pointer and keyboard share one fade, so leaving with the pointer must not end it while the
    // card has the focus. focusOutEvent() does the same the other way round with m_hovering.
    m_attention->hover(hasFocus());
}

void RegisterCard::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_attention->hover(true);
}

void RegisterCard::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_attention->hover(m_hovering);
}

// --- App chip --------------------------------------------------------------------------------

AppChip::AppChip(StyleApp app, StyleCategory category, QWidget *parent)
    : QAbstractButton(parent)
    , m_app(std::move(app))
    , m_category(category)
    , m_hover(new Fade(this))
{
    setText(m_app.name);
    setToolTip(StyleRoomCopy::chipHelp(m_app));
    setAccessibleName(StyleRoomCopy::chipLabel(m_app, category));
    setAccessibleDescription(StyleRoomCopy::chipHelp(m_app));
    // Tab reaches the chip, but a click does not give it the focus, so the ring in paintEvent()
    // does not follow a mouse click.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &AppChip::openMenu);
}

bool AppChip::isUnplaced() const
{
    return StyleRoomCopy::isUnplaced(m_app);
}

QSize AppChip::sizeHint() const
{
    const QFontMetrics metrics(style::font(style::TypeStyle::Secondary));
    // 12 before the name and 20 after it, where the chevron goes. A name 60 wide makes a chip of
    // 92: the text runs from 12 to 72 and the chevron from 76 to 84. The room is there without
    // hover too, so the chip does not change its size under the pointer.
    return QSize(12 + metrics.horizontalAdvance(m_app.name) + 20, metrics.height() + 8);
}

void AppChip::paintEvent(QPaintEvent *)
{
    const auto &s = style::surface();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    // The ground, the outline and the chevron ease with the pointer.
    const double hover = m_hover->value();
    p.fillPath(path, mix(Look::color(s.fillQuiet), Look::color(s.fillHover), hover));
    QPen outline(mix(Look::color(s.strokeQuiet), Look::color(s.strokeHover), hover), 1);
    if (isUnplaced())
        outline.setDashPattern({ 3, 2 });
    p.strokePath(path, outline);
    p.setFont(style::font(style::TypeStyle::Secondary));
    p.setPen(Look::color(isUnplaced() ? s.textQuiet : s.textPrimary));
    p.drawText(rect().adjusted(12, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, m_app.name);
    // The chips wrap 8 apart: the keyboard's ring is drawn inside the capsule.
    if (hasFocus())
        Paint::strokeInside(p, QRectF(rect()), height() / 2.0, 1.5, Look::color(s.focusRing));
    if (hover > 0) {
        // The opacity holds for whatever this painter draws next, so the chevron has to stay the
        // last thing painted.
        p.setOpacity(hover);
        Icons::draw(p, QRectF(width() - 8 - 8, 0, 8, height()), QStringLiteral("chevron.down"), 8,
                    Look::color(s.textQuiet));
    }
}

void AppChip::enterEvent(QEnterEvent *)
{
    m_hover->hover(true);
}

void AppChip::leaveEvent(QEvent *)
{
    m_hover->hover(false);
}

void AppChip::openMenu()
{
    // The menu lives in this stack frame and its actions can run while exec() is still waiting, so
    // what they set off must not delete the chip on the spot. showRoster() therefore uses
    // deleteLater().
    QMenu menu(this);
    const QList<StyleRoomCopy::ChipMenuItem> items = StyleRoomCopy::chipMenu(m_app, m_category);
    for (const StyleRoomCopy::ChipMenuItem &item : items) {
        // An item without a category to move to is the reset; the separator sets it apart from the
        // moves.
        if (!item.moveTo)
            menu.addSeparator();
        menu.addAction(item.title, this, [this, item] {
            if (item.moveTo)
                Q_EMIT moveRequested(m_app.bundleID, *item.moveTo);
            else
                Q_EMIT resetRequested(m_app.bundleID);
        });
    }
    menu.exec(mapToGlobal(QPoint(0, height())));
}

// --- Room ------------------------------------------------------------------------------------

StyleRoom::StyleRoom(StyleModel &model, StylePreviewEngine &previews, QWidget *parent)
    : RoomView(Room::style, parent)
    , m_model(model)
    , m_previews(previews)
{
    const auto &s = style::surface();
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new PageHeader(Rooms::title(Room::style),
                                   QStringLiteral("How it *writes* when you talk."), QString()));
    page->addWidget(new SignatureRule(Rooms::signatureSeed(Room::style), false));
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own: Tab goes from control to control and the area scrolls to each.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *outer = new QHBoxLayout(body);
    outer->setContentsMargins(48, 24, 48, 48);
    auto *columnWidget = new QWidget;
    // Kept for chooseTab(), which fades this whole column from one tab to the next.
    m_column = columnWidget;
    columnWidget->setMaximumWidth(column);
    auto *rows = new QVBoxLayout(columnWidget);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(24);
    outer->addWidget(columnWidget, 1);
    outer->addStretch(0);

    // The tabs.
    auto *track = new SegmentTrack([this](int delta) {
        const auto &all = StyleCategories::allCases;
        const auto at = std::find(all.begin(), all.end(), m_tab);
        const qsizetype index = (at - all.begin()) + delta;
        // The ends do not wrap: Left on the first tab gives -1 and is dropped. The test against
        // end() matters too, since an m_tab that was not found would put Left on the last tab.
        if (at != all.end() && index >= 0 && index < qsizetype(all.size()))
            chooseTab(all[size_t(index)]);
    });
    track->setAccessibleName(QStringLiteral("Where the text is going"));
    // The six tabs wrap when the column is too narrow for one line of them.
    auto *segments = new QVBoxLayout(track);
    segments->setContentsMargins(0, 0, 0, 0);
    auto *flow = new FlowBox;
    segments->addWidget(flow);
    m_tabs = new QButtonGroup(this);
    // setTab() checks the new segment and leaves it to the group to uncheck the old one.
    m_tabs->setExclusive(true);
    for (const StyleCategory category : StyleCategories::allCases) {
        auto *segment = new SegmentButton(title(category), track);
        // Parented only once it is built, so that the box's child event measures the finished
        // segment with its text.
        segment->setParent(flow);
        // The category is the button's id, by which setTab() finds the segment again.
        m_tabs->addButton(segment, int(category));
        // clicked, not toggled: setChecked() in setTab() does not emit it, so a tab set by code
        // does not come back here and count as the user's choice.
        connect(segment, &QAbstractButton::clicked, this,
                [this, category] { chooseTab(category); });
    }
    rows->addWidget(track);

    // The roster.
    auto *roster = new Ground(Ground::Kind::Card, 12);
    m_roster = roster;
    Accessibility::markGroup(roster);
    auto *rosterColumn = new QVBoxLayout(roster);
    // The ground keeps part of its own area for its shadow, so the padding of 16 is counted from
    // inside that margin.
    const QMargins room = roster->shadowRoom();
    rosterColumn->setContentsMargins(16 + room.left(), 16 + room.top(), 16 + room.right(),
                                     16 + room.bottom());
    rosterColumn->setSpacing(8);
    m_banner = wrapped(QString(), style::TypeStyle::Body, s.textBody);
    rosterColumn->addWidget(m_banner);
    m_chips = new FlowBox;
    rosterColumn->addWidget(m_chips);
    m_rosterLine = wrapped(QString(), style::TypeStyle::Secondary, s.textQuiet);
    rosterColumn->addWidget(m_rosterLine);
    rows->addWidget(roster);

    m_notices = new QWidget;
    m_noticeLayout = new QVBoxLayout(m_notices);
    m_noticeLayout->setContentsMargins(0, 0, 0, 0);
    m_noticeLayout->setSpacing(12);
    rows->addWidget(m_notices);

    auto *registers = new QVBoxLayout;
    registers->setSpacing(12);
    registers->addWidget(new SectionHeaderRow(QStringLiteral("Registers")));
    // The cards are made once and stay for all tabs; present() refills them. Their handlers read
    // m_tab when they run, so a choice goes to the tab on show at that moment.
    for (const StyleRegister style : StyleRegisters::allCases) {
        auto *card = new RegisterCard(style);
        m_cards.append(card);
        registers->addWidget(card);
        // The card does not mark itself. The mark moves when the model reports settingsChanged and
        // showCards() presents the new choice.
        connect(card, &RegisterCard::selectRequested, this,
                [this, style] { m_model.setRegister(style, m_tab); });
        connect(card, &RegisterCard::retryRequested, this, [this, style] {
            const StyleSpecimen specimen = m_model.specimen(m_tab);
            m_previews.retry(style, specimen.text,
                             specimen.language.value_or(m_model.interfaceLanguage()));
        });
    }
    rows->addLayout(registers);
    rows->addStretch(1);
    scroll->setWidget(body);
    m_tabChange = new FadingPicture(body);
    // The page shows through: the scroll area fills its content by default.
    body->setAutoFillBackground(false);
    scroll->setAccessibleName(Rooms::title(Room::style));
    page->addWidget(scroll, 1);

    connect(&model, &StyleModel::settingsChanged, this, [this] {
        showRoster();
        showCards();
    });
    connect(&model, &StyleModel::writeErrorChanged, this, &StyleRoom::showNotices);
    connect(&model, &StyleModel::surveyChanged, this, &StyleRoom::surveyChanged);
    // The specimen or its language may differ now. The cards are redrawn in any case, but previews
    // are asked for only while the room is on screen.
    connect(&model, &StyleModel::localeTokenChanged, this, [this] {
        showCards();
        if (isActive())
            prepare();
    });
    connect(&previews, &StylePreviewEngine::cellsChanged, this, &StyleRoom::showCards);
    connect(&previews, &StylePreviewEngine::outageChanged, this, [this] {
        showNotices();
        showCards();
    });
    connect(&previews, &StylePreviewEngine::isProbingChanged, this, &StyleRoom::showNotices);
    // The starting point for surveyChanged(), which recognises the end of a survey by comparing
    // with the state it saw last.
    m_wasSurveying = model.isSurveying();
    // Must come after the tabs, the roster and the cards are built, since it fills them all.
    // setTab() rather than chooseTab(), as this is neither a user's choice nor a change to fade.
    setTab(StyleCategory::everythingElse);
    showNotices();
}

StyleRoom::~StyleRoom() = default;

QList<AppChip *> StyleRoom::chips() const
{
    return m_chips->findChildren<AppChip *>(QString(), Qt::FindDirectChildrenOnly);
}

QMargins StyleRoom::columnChrome() const
{
    const style::RailMetrics metrics;
    const int x = int(metrics.columnPaddingX);
    return QMargins(x, int(metrics.columnPaddingY), x, 0);
}

void StyleRoom::didActivate(bool first)
{
    Q_UNUSED(first)
    // Each showing starts on "everything else" with no tab chosen.
    m_hasChosenTab = false;
    setTab(StyleCategory::everythingElse);
    // With no tab chosen yet, a survey that ends after this may still move the page to the newest
    // app's category.
    m_model.refresh();
    // Called outright, because setTab() asks for previews only when the tab changes, and the room
    // may already stand on this one.
    prepare();
}

void StyleRoom::chooseTab(StyleCategory category)
{
    // Set even when the tab is the current one: a click on it says to stay, and surveyChanged()
    // then leaves the tab alone.
    m_hasChosenTab = true;
    // The strip, the roster and the cards cross-fade from the old tab to the new one.
    if (category != m_tab)
        m_tabChange->fadeOut(m_column,
                             style::Motion::scaledMs(tabSeconds, Look::options().reduceMotion));
    // The fade is started before this line, while the column still shows the old tab.
    setTab(category);
}

void StyleRoom::setTab(StyleCategory category)
{
    // Compared before m_tab is overwritten; the roster and the cards are refreshed either way.
    const bool changed = m_tab != category;
    m_tab = category;
    // The arrow keys and the end of a survey change the tab without a click, so the segment has to
    // be checked here.
    if (QAbstractButton *segment = m_tabs->button(int(category)))
        segment->setChecked(true);
    showRoster();
    showCards();
    if (changed && isActive())
        prepare();
}

void StyleRoom::prepare()
{
    // Nothing is asked for during a survey, whose end may still change the tab; surveyChanged()
    // calls this again then.
    if (m_model.isSurveying())
        return;
    const StyleSpecimen specimen = m_model.specimen(m_tab);
    m_previews.prepare(specimen.text, specimen.language.value_or(m_model.interfaceLanguage()));
}

void StyleRoom::surveyChanged()
{
    // True only on the step from surveying to not surveying, so it has to be worked out before the
    // next line overwrites the old state.
    const bool ended = m_wasSurveying && !m_model.isSurveying();
    m_wasSurveying = m_model.isSurveying();
    // Redrawn on any change, since the roster's line depends on whether a survey is running.
    showRoster();
    if (!ended || !isActive())
        return;
    if (!m_hasChosenTab)
        setTab(StyleResolver::category(m_model.newestBundleID(), m_model.settings(), std::nullopt)
                   .category);
    // Needed even after setTab(), which prepares nothing when the newest app's category is the tab
    // already on show.
    prepare();
}

void StyleRoom::showRoster()
{
    m_banner->setText(banner(m_tab));
    m_roster->setAccessibleName(QStringLiteral("Apps in ") + title(m_tab));
    const QList<StyleApp> apps = isAppCategory(m_tab) ? m_model.apps(m_tab) : QList<StyleApp>();
    // Chips keep their place while the list is the same.
    QList<StyleApp> shown;
    for (AppChip *chip : chips())
        shown.append(chip->app());
    // The same list can still need new chips, because a chip's label names its category: the first
    // chip's label is compared with what this tab would give it. apps.first() is reached only when
    // the lists are equal and there are chips, so `apps` is not empty there.
    if (shown != apps
        || (!chips().isEmpty()
            && chips().first()->accessibleName()
                != StyleRoomCopy::chipLabel(apps.first(), m_tab))) {
        for (AppChip *chip : chips()) {
            chip->hide();
            // The call may come from a chip's own menu with openMenu() still on the stack, so the
            // chip is deleted later. Until then it would stay a child, so unparenting takes it out
            // of chips() and out of the flow at once.
            chip->deleteLater();
            chip->setParent(nullptr);
        }
        for (const StyleApp &app : apps) {
            auto *chip = new AppChip(app, m_tab, m_chips);
            connect(chip, &AppChip::moveRequested, this,
                    [this](const QString &bundleID, StyleCategory category) {
                        m_model.place(bundleID, category);
                    });
            connect(chip, &AppChip::resetRequested, this,
                    [this](const QString &bundleID) { m_model.clearPlacement(bundleID); });
            // A child added to a parent already on screen stays hidden until it is shown.
            chip->show();
        }
        m_chips->updateGeometry();
    }
    // Hidden when empty, so that the column leaves no extra gap of 8 for it.
    m_chips->setVisible(!apps.isEmpty());
    const std::optional<QString> line
        = StyleRoomCopy::rosterLine(m_tab, apps, m_model.isSurveying());
    m_rosterLine->setVisible(line.has_value());
    m_rosterLine->setText(line.value_or(QString()));
}

void StyleRoom::showNotices()
{
    while (QLayoutItem *item = m_noticeLayout->takeAt(0)) {
        // The layout does not own its widgets: the notice is hidden now and deleted later, while
        // the layout item, which takeAt() hands over, is deleted here.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The outage is left out while a probe runs. isProbingChanged leads back here, so it returns
    // if the probe ends with the outage still there.
    if (m_previews.outage() && !m_previews.isProbing())
        m_noticeLayout->addWidget(
            new NoticeCard(StyleRoomCopy::outageTitle(m_previews.outage()->kind()),
                           m_previews.outage()->message()));
    if (m_model.writeError())
        m_noticeLayout->addWidget(
            new NoticeCard(QStringLiteral("That could not be saved."), *m_model.writeError()));
    // Shown now, not at the next turn of the event loop, so the notices and the state agree.
    for (int i = 0; i < m_noticeLayout->count(); ++i)
        m_noticeLayout->itemAt(i)->widget()->show();
    // An empty area is hidden, or the column would space it 24 apart on both sides.
    m_notices->setVisible(m_noticeLayout->count() > 0);
}

void StyleRoom::showCards()
{
    const StyleSpecimen specimen = m_model.specimen(m_tab);
    // A specimen without a language of its own is taken to be in the interface's language, as in
    // prepare(), so that the cells looked up are those that were asked for.
    const SpokenLanguage language = specimen.language.value_or(m_model.interfaceLanguage());
    const StyleRegister chosen = m_model.settings().registerFor(m_tab);
    for (RegisterCard *card : std::as_const(m_cards))
        card->present(StyleRoomCopy::cell(card->style(), specimen.text, language, m_previews),
                      card->style() == chosen);
}

} // namespace Quillora

#include "moc_StyleRoom.cpp"
