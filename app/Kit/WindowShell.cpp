/*
 * Builds the window's frame: a rail of rows on one side, a page card holding the content on the
 * other, and one coloured rule that marks the current row. A click on a selectable row only emits
 * selected() with the item's id; the mark moves when the owner answers with setItems(). That call
 * updates the existing rows where it can, rebuilds them where it can't, and then places the rule.
 * m_rows holds the main items followed by the footer items, and the in-place update relies on that
 * order. The screen and section headings used inside pages are here too.
 */
#include "app/Kit/WindowShell.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Icons.h"
#include "app/Kit/KeyCaps.h"
#include "app/Kit/MenuBarGlyph.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QScrollArea>

#include <cmath>
#include <utility>

namespace Quillora {

namespace {
const style::RailMetrics railMetrics;

// The room change the rule rides on, along the settle curve.
constexpr double roomChangeSeconds = 0.22;
} // namespace

// --- RailRow -------------------------------------------------------------------------------------

RailRow::RailRow(const RailItem &item, bool reservesIcon, bool selectable, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(item)
    , m_reservesIcon(reservesIcon)
    , m_selectable(selectable)
{
    setFixedHeight(int(railMetrics.rowHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(item.title);
    // A row that can't be selected is a plain step marker: it takes no keyboard focus, and mouse
    // events pass through it to the rail.
    setFocusPolicy(selectable ? Qt::StrongFocus : Qt::NoFocus);
    setCheckable(false);
    if (selectable)
        setCursor(Qt::PointingHandCursor);
    else
        setAttribute(Qt::WA_TransparentForMouseEvents);
    nameForAccessibility();
    // The glyph is made only here, and setProgress() neither adds nor removes it. That is why
    // restateRows() refuses to reuse a row whose completed state changes. paintEvent() finds the
    // glyph again by its object name.
    if (item.progress == RailItem::Progress::Completed) {
        auto *glyph = new StatusGlyph(StatusGlyph::Shape::Granted, 10, this);
        auto *effect = new QGraphicsOpacityEffect(glyph);
        effect->setOpacity(0.58);
        glyph->setGraphicsEffect(effect);
        glyph->setObjectName(QStringLiteral("completedGlyph"));
    }
}

// A selectable row is announced by its title alone. A step also says where it stands, as in
// "Title, current step", so the name has to be set again whenever the progress changes.
void RailRow::nameForAccessibility()
{
    if (m_selectable) {
        setAccessibleName(m_item.title);
        return;
    }
    const bool current = m_item.progress == RailItem::Progress::Current;
    setAccessibleName(m_item.title + QStringLiteral(", ")
                      + (current ? QStringLiteral("current step") : QStringLiteral("step")));
}

void RailRow::setProgress(RailItem::Progress progress)
{
    if (m_item.progress == progress)
        return;
    m_item.progress = progress;
    nameForAccessibility();
    update();
}

QSize RailRow::sizeHint() const
{
    return QSize(int(railMetrics.contentWidth), int(railMetrics.rowHeight));
}

// The slot sits at the leading edge, centred in height, in the row's own coordinates; placeRule()
// maps it to the rail. Right to left, a row 200 wide has its slot at x = 198.
QRect RailRow::ruleSlot() const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? width() - 2 : 0;
    return QRect(x, int((height() - 16) / 2), 2, 16);
}

QColor RailRow::rowColor() const
{
    const auto &s = style::surface();
    switch (m_item.progress) {
    case RailItem::Progress::Current:
        return Look::color(s.textPrimary);
    case RailItem::Progress::Completed:
        return Look::color(s.textQuiet);
    case RailItem::Progress::Pending:
        return Look::color(s.textDisabled);
    case RailItem::Progress::Available:
        return Look::color(s.textQuiet);
    }
    // Reached only by a value outside the enumerators; it gets the quiet colour, as Available
    // does.
    return Look::color(s.textQuiet);
}

void RailRow::paintEvent(QPaintEvent *)
{
    const auto &s = style::surface();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (m_item.progress == RailItem::Progress::Current) {
        p.setPen(Qt::NoPen);
        p.setBrush(Look::color(s.accentQuiet));
        p.drawPath(Paint::rounded(QRectF(rect()), railMetrics.rowRadius));
    }
    if (hasFocus())
        Paint::strokeInside(p, QRectF(rect()), railMetrics.rowRadius, 1.5,
                            Look::color(s.focusRing));
    const QColor c = rowColor();
    // Leading layer 2 wide, then 12 between parts.
    double x = 2 + 12;
    // Hands out the next part of the row. x counts from the leading edge in both directions, and
    // only the returned rectangle is mirrored: with a row 200 wide and x at 14, a part 20 wide
    // starts at 14 left to right and at 200 − 14 − 20 = 166 right to left. Each call moves x on by
    // the width plus 12, so the order of calls is the order of the parts.
    const auto span = [&](double w) {
        const QRectF r = rtl ? QRectF(width() - x - w, 0, w, height()) : QRectF(x, 0, w, height());
        x += w + 12;
        return r;
    };
    // The slot is taken up even when this row's own icon is empty, so titles line up down the
    // rail.
    if (m_reservesIcon)
        Icons::draw(p, span(railMetrics.iconSlot), m_item.icon, 16, c);
    const bool completed = m_item.progress == RailItem::Progress::Completed;
    // Room kept after the title: 8 + 8 = 16 normally, or 8 + 10 + 8 = 26 with the completed glyph,
    // which is 10 wide.
    const double trailing = 8 + (completed ? 10 + 8 : 8);
    // The title takes what is left. In a very narrow row the sum goes below zero, and the clamp
    // makes it an empty width instead of a negative one.
    const QRectF titleRect = span(std::max(0.0, width() - x - trailing));
    QFont f = style::systemFont(13, QFont::DemiBold);
    p.setFont(f);
    p.setPen(c);
    const QFontMetricsF fm(f);
    p.drawText(titleRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
               fm.elidedText(m_item.title, Qt::ElideRight, titleRect.width()));
    if (completed) {
        // No layout manages the glyph, so it is placed here from the row's current size and
        // direction.
        if (auto *glyph = findChild<StatusGlyph *>(QStringLiteral("completedGlyph")))
            glyph->move(rtl ? 8 : width() - 8 - glyph->width(), (height() - glyph->height()) / 2);
    }
}

void RailRow::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter click at once, which emits clicked() just as the mouse does. Other keys,
    // Space among them, keep the base class's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// --- Wordmark ------------------------------------------------------------------------------------

Wordmark::Wordmark(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Quillora"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The width is the 26 mark, a gap of 8 and the text, rounded up so the last letter isn't cut. Font
// and letter spacing must match those in paintEvent(), or the measured width no longer fits what
// is drawn.
QSize Wordmark::sizeHint() const
{
    QFont f = style::systemFont(13, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
    return QSize(
        int(26 + 8 + std::ceil(QFontMetricsF(f).horizontalAdvance(QStringLiteral("Quillora")))),
        26);
}

void Wordmark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF mark(rtl ? width() - 26 : 0, 0, 26, 26);
    MenuBarGlyph::paint(p, mark, true, false, Look::color(style::surface().textPrimary));
    QFont f = style::systemFont(13, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
    p.setFont(f);
    p.setPen(Look::color(style::surface().textPrimary));
    // 34 is the 26 mark plus the gap of 8, kept free on the side where the mark stands.
    const QRectF text = rtl ? QRectF(0, 0, width() - 34, 26) : QRectF(34, 0, width() - 34, 26);
    p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
               QStringLiteral("Quillora"));
}

// --- WindowShell ---------------------------------------------------------------------------------

namespace {

class RailPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Look::color(style::surface().railGround));
        Paint::grain(p, QRectF(rect()));
    }
};

// The field behind the content, under a transparent content layer.
class FieldStack final : public QWidget {
public:
    // Takes both widgets as children, and so owns them. The field may be null; the content may
    // not. The field ignores the mouse, so it can't take clicks meant for what lies around it.
    FieldStack(QWidget *field, QWidget *content, QWidget *parent)
        : QWidget(parent)
        , m_field(field)
        , m_content(content)
    {
        if (m_field) {
            m_field->setParent(this);
            m_field->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        m_content->setParent(this);
    }

protected:
    // There is no layout here because a box layout would put the two side by side; both get the
    // full rectangle instead. Raising the content keeps it above the field.
    void resizeEvent(QResizeEvent *) override
    {
        if (m_field)
            m_field->setGeometry(rect());
        m_content->setGeometry(rect());
        m_content->raise();
    }

private:
    QWidget *m_field;
    QWidget *m_content;
};

} // namespace

WindowShell::WindowShell(const Options &options, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_rail(new RailPanel(this))
    , m_ruleMotion(new QVariantAnimation(this))
{
    const auto &s = style::surface();
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The padding is added on both sides, so the rows inside keep the full content width.
    m_rail->setFixedWidth(int(railMetrics.contentWidth + railMetrics.sidePadding * 2));
    auto *railColumn = new QVBoxLayout(m_rail);
    railColumn->setContentsMargins(int(railMetrics.sidePadding), int(railMetrics.topPadding),
                                   int(railMetrics.sidePadding), int(railMetrics.bottomPadding));
    railColumn->setSpacing(0);
    railColumn->addWidget(new Wordmark(m_rail));
    railColumn->addSpacing(int(railMetrics.wordmarkGap));
    // The main rows have a layout of their own, apart from the wordmark and the footer, so its
    // count is the number of main rows. restateRows() depends on that.
    m_rowsBox = new QVBoxLayout;
    m_rowsBox->setSpacing(int(railMetrics.rowSpacing));
    railColumn->addLayout(m_rowsBox);
    // The stretch of 1 gives the drag area all the spare height, which pushes the footer rows to
    // the bottom of the rail.
    railColumn->addWidget(new WindowDragArea(m_rail), 1);
    m_footerBox = new QVBoxLayout;
    m_footerBox->setSpacing(int(railMetrics.rowSpacing));
    m_footerBox->setContentsMargins(0, 0, 0, 0);
    railColumn->addLayout(m_footerBox);
    if (options.railFooter)
        railColumn->addWidget(options.railFooter);
    outer->addWidget(m_rail);

    m_rail->installEventFilter(this);
    // A child of the rail but in no layout, so it can slide over the rows. It outlives them when
    // they are rebuilt, which lets a slide start from the old position.
    m_rule = new LeadingRule(16, s.accent, m_rail);
    m_rule->resize(2, 16);
    m_ruleMotion->setEasingCurve(style::Motion::settle());
    // The rule takes the whole frame of the new row's rule slot, position and size together,
    // so it lands exactly where that row would have drawn its own.
    connect(m_ruleMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const QRectF r = v.toRectF();
        // Rounded, not aligned outwards: a fractional step must not grow the rule.
        m_rule->setGeometry(QRect(QPoint(qRound(r.x()), qRound(r.y())),
                                  QSize(qRound(r.width()), qRound(r.height()))));
    });

    const bool column = options.contentMode == RoomContentMode::Column;
    m_page = new PageCard(column, this);
    auto *pageLayout = new QVBoxLayout(m_page->contentArea());
    pageLayout->setContentsMargins(0, 0, 0, 0);
    QWidget *inner = content;
    // In column mode the content goes into a padded, scrolling page. The stretch below it takes
    // the spare height, so short content stays at the top. In other modes the content fills the
    // card directly.
    if (column) {
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        auto *padded = new QWidget;
        padded->setAutoFillBackground(false);
        auto *paddedLayout = new QVBoxLayout(padded);
        paddedLayout->setContentsMargins(
            int(railMetrics.columnPaddingX), int(railMetrics.columnPaddingY),
            int(railMetrics.columnPaddingX), int(railMetrics.columnPaddingY));
        paddedLayout->addWidget(content);
        paddedLayout->addStretch(1);
        scroll->setWidget(padded);
        // The scroll area fills its widget by default; the page card shows through instead.
        padded->setAutoFillBackground(false);
        inner = scroll;
    }
    pageLayout->addWidget(new FieldStack(options.field, inner, m_page->contentArea()));
    outer->addWidget(m_page, 1);
    // Comes last because it fills the row and footer layouts made above. The rule isn't placed
    // yet: that happens on the first resize or show, when the rows have real positions.
    buildRows();
}

// One icon in either list is enough to make every row reserve the slot.
bool WindowShell::reservesIconSlot() const
{
    for (const auto *list : { &m_options.items, &m_options.footerItems }) {
        for (const RailItem &item : *list) {
            if (!item.icon.isEmpty())
                return true;
        }
    }
    return false;
}

void WindowShell::setItems(const QList<RailItem> &items, const QList<RailItem> &footerItems)
{
    // The options are stored first, since both restateRows() and buildRows() read the new items
    // from there.
    m_options.items = items;
    m_options.footerItems = footerItems;
    if (!restateRows())
        buildRows();
    // Must follow the row update, because the rule looks for the current row among the rows as
    // they now stand.
    placeRule(Look::animationsEnabled());
}

bool WindowShell::restateRows()
{
    // A change of room changes which row is current and nothing else: the rows stay (a row made
    // afresh costs its polish and layout on the frame the user waits for, and the row the user
    // chose would lose the keyboard focus with its widget).
    const QList<RailItem> wanted = m_options.items + m_options.footerItems;
    // The second test catches an item that moves between the lists while the total stays the same:
    // going from 3 main and 1 footer to 2 and 2 is 4 rows both times, but the layout still holds
    // 3.
    if (wanted.size() != m_rows.size() || m_rowsBox->count() != m_options.items.size())
        return false;
    const auto completed = [](RailItem::Progress p) { return p == RailItem::Progress::Completed; };
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const RailItem &had = m_rows[i]->item();
        const RailItem &now = wanted[i];
        // The completed mark is a child the row makes with itself.
        if (had.id != now.id || had.title != now.title || had.icon != now.icon
            || completed(had.progress) != completed(now.progress))
            return false;
    }
    // Runs only after every row has passed the comparison, so a false result leaves all the rows
    // as they were.
    for (qsizetype i = 0; i < wanted.size(); ++i)
        m_rows[i]->setProgress(wanted[i].progress);
    return true;
}

void WindowShell::buildRows()
{
    // The old rows leave the layout now (one of them may be running its click handler).
    for (RailRow *row : std::as_const(m_rows)) {
        row->hide();
        // Losing its parent also takes the row out of its layout, so the box counts only the new
        // rows afterwards. deleteLater() then waits for the event loop, by which time a click
        // handler still on the stack has returned.
        row->setParent(nullptr);
        row->deleteLater();
    }
    m_rows.clear();
    if (m_footerHairline) {
        m_footerHairline->hide();
        m_footerHairline->setParent(nullptr);
        m_footerHairline->deleteLater();
        m_footerHairline = nullptr;
    }
    const bool icons = reservesIconSlot();
    const bool selectable = m_options.selectable;
    const auto add = [&](QVBoxLayout *box, const RailItem &item) {
        auto *row = new RailRow(item, icons, selectable, m_rail);
        if (selectable) {
            // The id is copied into the handler, which lives as long as the row, while the item
            // reference is good only during this call.
            const QString id = item.id;
            connect(row, &QAbstractButton::clicked, this, [this, id] { Q_EMIT selected(id); });
        }
        box->addWidget(row);
        // A new child starts hidden, and a layout gives hidden widgets no room. Showing it now
        // means placeRule() can measure it within the same setItems() call.
        row->show();
        m_rows.append(row);
    };
    for (const RailItem &item : std::as_const(m_options.items))
        add(m_rowsBox, item);
    if (!m_options.footerItems.isEmpty()) {
        // The line sits in a holder that adds 8 of space below it. It goes into the footer box,
        // not the rows box, so it doesn't upset the count restateRows() checks.
        auto *holder = new QWidget(m_rail);
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 8);
        holderLayout->addWidget(new Hairline(Qt::Horizontal, holder));
        m_footerBox->insertWidget(0, holder);
        holder->show();
        m_footerHairline = holder;
        for (const RailItem &item : std::as_const(m_options.footerItems))
            add(m_footerBox, item);
    }
}

// Puts the rule on the current row, by a slide or at once. With no current row the rule is hidden;
// if several are marked, the last one wins.
void WindowShell::placeRule(bool animated)
{
    RailRow *current = nullptr;
    for (RailRow *row : std::as_const(m_rows)) {
        if (row->item().progress == RailItem::Progress::Current)
            current = row;
    }
    m_rule->setVisible(current != nullptr);
    if (!current)
        return;
    // Rows just added have no position until the layout runs, and it would otherwise wait for the
    // event loop. Without this the slot would be read from a stale place.
    m_rail->layout()->activate();
    const QRect slot = current->ruleSlot();
    const QRect target(current->mapTo(m_rail, slot.topLeft()), slot.size());
    // Rows made after the rule are stacked above it, so it is brought back to the front.
    m_rule->raise();
    // Stopping leaves the rule wherever it had got to, so a second change in mid-slide carries on
    // from there and doesn't jump back.
    m_ruleMotion->stop();
    // The rule was set visible above, so isVisible() is false here only while one of its parents
    // isn't shown. In that case, or when it is already in place, it is set directly.
    if (animated && m_rule->geometry() != target && m_rule->isVisible()) {
        m_ruleMotion->setStartValue(QRectF(m_rule->geometry()));
        m_ruleMotion->setEndValue(QRectF(target));
        // 220 ms, or 132 ms under reduce motion.
        m_ruleMotion->setDuration(
            style::Motion::scaledMs(roomChangeSeconds, Look::options().reduceMotion));
        m_ruleMotion->start();
    } else {
        m_rule->setGeometry(target);
    }
}

void WindowShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Not animated, so the rule stays with its row while the window is dragged to a new size.
    placeRule(false);
}

bool WindowShell::eventFilter(QObject *watched, QEvent *event)
{
    // A window laid out only when first shown gives its rail its real size after the shell's
    // own resize: the rule stands on the current row once the rail has its size.
    if (watched == m_rail && (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        && m_ruleMotion->state() != QAbstractAnimation::Running)
        placeRule(false);
    // The base filter returns false, so the rail still gets its own resize and show events.
    return QWidget::eventFilter(watched, event);
}

void WindowShell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The same ground as the rail, so whatever the page card leaves uncovered blends with it.
    p.fillRect(rect(), Look::color(style::surface().railGround));
}

// --- ScreenLayout / SectionHeading ---------------------------------------------------------------

ScreenLayout::ScreenLayout(const QString &title, const QString &subtitle, QWidget *content,
                           QWidget *parent)
    : QWidget(parent)
{
    const auto &s = style::surface();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(32);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(12);
    auto *titleLabel = new TokenLabel(title, style::TypeStyle::Display, s.textPrimary, this);
    titleLabel->setWordWrap(true);
    titleLabel->setMaximumWidth(520);
    heading->addWidget(titleLabel);
    // An empty subtitle adds no label, which avoids a stray gap of 12 under the title.
    if (!subtitle.isEmpty()) {
        auto *sub = new TokenLabel(subtitle, style::TypeStyle::Body, s.textBody, this);
        sub->setWordWrap(true);
        sub->setMaximumWidth(520);
        heading->addWidget(sub);
    }
    column->addLayout(heading);
    if (content)
        column->addWidget(content);
}

SectionHeading::SectionHeading(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    // The name keeps the text as written; only the drawing turns it to capitals, so a screen
    // reader doesn't get a word in capitals that it might spell out.
    setAccessibleName(text);
    Accessibility::markHeading(this);
}

// Measures the capitals, as paintEvent() draws them. They can be wider or even longer than the
// original: "ß" becomes "SS".
QSize SectionHeading::sizeHint() const
{
    const QFontMetricsF fm(style::font(style::TypeStyle::Caption));
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text.toUpper()))),
                 int(std::ceil(fm.height())));
}

void SectionHeading::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(style::font(style::TypeStyle::Caption));
    p.setPen(Look::color(style::surface().textQuiet));
    p.drawText(QRectF(rect()), Qt::AlignVCenter | Qt::AlignLeading, m_text.toUpper());
}

} // namespace Quillora

#include "moc_WindowShell.cpp"
