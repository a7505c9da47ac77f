#include "app/Settings/SettingsIndexView.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Fade.h"
#include "app/Kit/Icons.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"

#include "Interface/Strings.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace Quillora {

namespace M = style::SettingsIndex;

QLabel *makeSectionHeading(const QString &text, QWidget *parent)
{
    auto *label = new TokenLabel(text.toUpper(), style::TypeStyle::Caption,
                                 style::surface().textQuiet, parent);
    label->setAccessibleName(text);
    Accessibility::markHeading(label);
    return label;
}

// Row ------------------------------------------------------------------------------------------

SettingsRouteRow::SettingsRouteRow(SettingsPage page, QWidget *parent)
    : QAbstractButton(parent)
    , m_page(page)
    , m_highlight(new Fade(this))
{
    setObjectName(SettingsPages::rawValue(page));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // As tall as its lines need at the width it gets: a fixed height would be the height of one
    // line each for the title and the summary, and cut a summary that wraps.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    syncAccessibility();
}

void SettingsRouteRow::setValue(const std::optional<SettingsValue> &value)
{
    if (value == m_value)
        return;
    m_value = value;
    syncAccessibility();
    // The value takes width from the title and summary, which may then wrap.
    updateGeometry();
    update();
}

void SettingsRouteRow::setEnds(bool first, bool last)
{
    m_first = first;
    m_last = last;
    update();
}

double SettingsRouteRow::markWidth() const
{
    return Look::isPaper() ? 1.5 : 2.0;
}

QColor SettingsRouteRow::markColor() const
{
    const auto &s = style::surface();
    if (m_value && m_value->isFault)
        return Look::color(s.fault);
    QColor c = Look::color(s.markInk);
    c.setAlphaF(float(0.35 * m_highlight->value()));
    return c;
}

QColor SettingsRouteRow::valueColor() const
{
    const auto &s = style::surface();
    return Look::color(m_value && m_value->isFault ? s.fault : s.textBody);
}

QColor SettingsRouteRow::chevronColor() const
{
    const auto &s = style::surface();
    return mix(Look::color(s.textDisabled), Look::color(s.textQuiet), m_highlight->value());
}

QRectF SettingsRouteRow::markRect() const
{
    const double w = markWidth();
    return QRectF(M::rowSide, (height() - M::markHeight) / 2.0, w, M::markHeight);
}

int SettingsRouteRow::valueWidth() const
{
    if (!m_value || m_value->text.isEmpty())
        return 0;
    return QFontMetrics(style::font(style::TypeStyle::Secondary)).horizontalAdvance(m_value->text);
}

QRect SettingsRouteRow::valueRect() const
{
    const int w = valueWidth();
    const int right = width() - M::rowSide - M::chevronWidth - M::rowSpacing;
    return QRect(right - w, 0, w, height());
}

QRect SettingsRouteRow::textRect(int width) const
{
    const int left = M::rowSide + int(std::ceil(markWidth())) + M::rowSpacing;
    int right = width - M::rowSide - M::chevronWidth - M::rowSpacing;
    if (const int w = valueWidth(); w > 0)
        right -= w + M::rowSpacing;
    return QRect(left, 0, std::max(0, right - left), height());
}

namespace {

// `text` broken into the lines it takes at `width`, at most `maxLines` of them; when it needs more
// the last one shown is cut at its end. A word wider than the column breaks inside itself.
QStringList wrapped(const QString &text, const QFont &font, int width, int maxLines = INT_MAX)
{
    QStringList lines;
    if (text.isEmpty() || maxLines <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, std::max(1, width));
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

int SettingsRouteRow::textBlockHeight(int width) const
{
    const QFont titleFont = style::font(style::TypeStyle::Body);
    const QFont summaryFont = style::font(style::TypeStyle::Secondary);
    const int column = textRect(width).width();
    return int(wrapped(SettingsPages::title(m_page), titleFont, column).size())
        * QFontMetrics(titleFont).height()
        + 1
        + int(wrapped(SettingsPages::summary(m_page), summaryFont, column).size())
        * QFontMetrics(summaryFont).height();
}

QStringList SettingsRouteRow::shownTitle() const
{
    return wrapped(SettingsPages::title(m_page), style::font(style::TypeStyle::Body),
                   textRect(width()).width());
}

QStringList SettingsRouteRow::shownSummary() const
{
    // What the row's height leaves under the title, at least one line.
    const QFontMetrics title(style::font(style::TypeStyle::Body));
    const QFontMetrics summary(style::font(style::TypeStyle::Secondary));
    const int room
        = height() - M::rowTop - M::rowBottom - int(shownTitle().size()) * title.height() - 1;
    return wrapped(SettingsPages::summary(m_page), style::font(style::TypeStyle::Secondary),
                   textRect(width()).width(), std::max(1, room / summary.height()));
}

int SettingsRouteRow::lastHighlightMs() const
{
    return m_highlight->lastDurationMs();
}

bool SettingsRouteRow::hasHeightForWidth() const
{
    return true;
}

int SettingsRouteRow::heightForWidth(int width) const
{
    return std::max(M::rowMinHeight, textBlockHeight(width) + M::rowTop + M::rowBottom);
}

QSize SettingsRouteRow::sizeHint() const
{
    const QFontMetrics body(style::font(style::TypeStyle::Body));
    const QFontMetrics secondary(style::font(style::TypeStyle::Secondary));
    const int w = M::rowSide * 2 + 2 + M::rowSpacing * 3 + M::chevronWidth
        + std::max(body.horizontalAdvance(SettingsPages::title(m_page)),
                   secondary.horizontalAdvance(SettingsPages::summary(m_page)))
        + valueWidth();
    return QSize(w, heightForWidth(w));
}

QSize SettingsRouteRow::minimumSizeHint() const
{
    // The height comes from heightForWidth at the width the row gets. The height at this
    // narrowest width (a word or less to a line) would be the index's least height, and the
    // settings scroll area would show it that tall: thousands of empty points below the footer.
    const int w = M::rowSide * 2 + M::chevronWidth + 120;
    return QSize(w, M::rowMinHeight);
}

void SettingsRouteRow::paintEvent(QPaintEvent *)
{
    const auto &s = style::surface();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The highlight fills the row; at the card's ends it follows the card's rounded corners.
    if (const double t = m_highlight->value(); t > 0) {
        QColor fill = Look::color(s.fillQuiet);
        fill.setAlphaF(float(fill.alphaF() * t));
        const double r = M::cardRadius;
        QPainterPath path;
        const QRectF box = rect();
        path.addRoundedRect(box, r, r);
        if (!m_first)
            path.addRect(QRectF(box.left(), box.top(), box.width(), r));
        if (!m_last)
            path.addRect(QRectF(box.left(), box.bottom() - r, box.width(), r));
        path.setFillRule(Qt::WindingFill);
        p.fillPath(path.simplified(), fill);
    }

    const QRectF mark = markRect();
    p.setPen(Qt::NoPen);
    p.setBrush(markColor());
    p.drawRoundedRect(mark, 1, 1);

    // Title and summary wrap in their column rather than lose words: the row grows instead.
    const QRect text = textRect(width());
    const QFont titleFont = style::font(style::TypeStyle::Body);
    const QFont summaryFont = style::font(style::TypeStyle::Secondary);
    const int titleLine = QFontMetrics(titleFont).height();
    const int summaryLine = QFontMetrics(summaryFont).height();
    const QStringList title = shownTitle();
    const QStringList summary = shownSummary();
    const int block = int(title.size()) * titleLine + 1 + int(summary.size()) * summaryLine;
    int y = M::rowTop + (height() - M::rowTop - M::rowBottom - block) / 2;
    const auto drawLines = [&](const QStringList &lines, int lineHeight) {
        for (const QString &line : lines) {
            p.drawText(QRect(text.left(), y, text.width(), lineHeight),
                       Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, line);
            y += lineHeight;
        }
    };
    p.setFont(titleFont);
    p.setPen(Look::color(s.textPrimary));
    drawLines(title, titleLine);
    y += 1;
    p.setFont(summaryFont);
    p.setPen(Look::color(s.textQuiet));
    drawLines(summary, summaryLine);

    if (m_value && !m_value->text.isEmpty()) {
        p.setPen(valueColor());
        p.drawText(valueRect(), Qt::AlignTrailing | Qt::AlignVCenter | Qt::TextSingleLine,
                   m_value->text);
    }

    const QRectF chevron(width() - M::rowSide - M::chevronWidth, 0, M::chevronWidth, height());
    Icons::draw(p, QRectF(chevron.right() - 11, chevron.center().y() - 5.5, 11, 11),
                QStringLiteral("chevron.right"), 11, chevronColor());
}

void SettingsRouteRow::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    syncHighlight();
    QAbstractButton::enterEvent(event);
}

void SettingsRouteRow::leaveEvent(QEvent *event)
{
    m_hovering = false;
    syncHighlight();
    QAbstractButton::leaveEvent(event);
}

void SettingsRouteRow::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    syncHighlight();
}

void SettingsRouteRow::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    syncHighlight();
}

void SettingsRouteRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange) {
        // The title and summary now read otherwise and may take other lines.
        syncAccessibility();
        updateGeometry();
    }
    QAbstractButton::changeEvent(event);
}

void SettingsRouteRow::keyPressEvent(QKeyEvent *event)
{
    // Return opens the page as Space does: a row is a link in a list.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SettingsRouteRow::syncHighlight()
{
    const bool on = isHighlighted();
    if (on == (m_highlight->target() > 0.5))
        return;
    // Hover and focus show the same highlight, in 0.12 s and out in 0.18 s.
    m_highlight->hover(on);
}

void SettingsRouteRow::syncAccessibility()
{
    QStringList parts { SettingsPages::title(m_page), SettingsPages::summary(m_page) };
    if (m_value && !m_value->text.isEmpty())
        parts << m_value->text;
    setAccessibleName(parts.join(QStringLiteral(", ")));
    setAccessibleDescription(m_value && m_value->isFault ? Strings::get(u"settings.needs_attention")
                                                         : QString());
}

// Card -----------------------------------------------------------------------------------------

SettingsGroupCard::SettingsGroupCard(SettingsGroup group, std::function<void(SettingsPage)> open,
                                     QWidget *parent)
    : QWidget(parent)
    , m_group(group)
    , m_card(new Ground(Ground::Kind::Card, M::cardRadius))
{
    setObjectName(SettingsGroups::rawValue(group));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(M::headingSpacing);
    // The heading stands in line with the card itself, not with the room kept for its shadow.
    auto *heading = makeSectionHeading(SettingsGroups::title(group));
    heading->setContentsMargins(m_card->shadowRoom().left(), 0, 0, 0);
    column->addWidget(heading);
    column->addSpacing(-m_card->shadowRoom().top());
    column->addWidget(m_card);
    m_card->setAccessibleName(SettingsGroups::title(group));

    auto *rows = new QVBoxLayout(m_card);
    // The card keeps room for its shadow as its own contents margins.
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QList<SettingsPage> pages = SettingsGroups::pages(group);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            auto *rule = new QHBoxLayout;
            rule->setContentsMargins(M::hairlineInset, 0, 0, 0);
            rule->addWidget(new Hairline(Qt::Horizontal, m_card));
            rows->addLayout(rule);
        }
        auto *row = new SettingsRouteRow(pages[i], m_card);
        row->setEnds(i == 0, i == pages.size() - 1);
        const SettingsPage page = pages[i];
        connect(row, &QAbstractButton::clicked, this, [open, page] { open(page); });
        rows->addWidget(row);
        m_rows << row;
    }
}

// Index ----------------------------------------------------------------------------------------

SettingsIndexView::SettingsIndexView(ValueSource value, const QString &version,
                                     std::function<void(SettingsPage)> open, QWidget *parent)
    : QWidget(parent)
    , m_value(std::move(value))
{
    setObjectName(QStringLiteral("settingsIndex"));
    const auto &s = style::surface();
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new PageHeader(Strings::get(Strings::Key::roomSettings),
                                    Strings::get(u"settings.index_title"), QString()));
    stack->addWidget(new SignatureRule(M::signatureSeed, false));

    auto *cards = new QVBoxLayout;
    const QMargins shadow = Ground(Ground::Kind::Card, M::cardRadius).shadowRoom();
    cards->setContentsMargins(M::sidePadding - shadow.left(), 24, M::sidePadding - shadow.right(),
                              0);
    cards->setSpacing(M::cardSpacing - shadow.bottom());
    auto *column = new QWidget;
    column->setLayout(cards);
    column->setMaximumWidth(M::columnWidth);
    for (const SettingsGroup group : allSettingsGroups) {
        auto *card = new SettingsGroupCard(group, open);
        cards->addWidget(card);
        m_cards << card;
        for (SettingsRouteRow *row : card->rows())
            m_rows[row->page()] = row;
    }
    // The column takes the width it is given, up to its limit, from the leading edge. It stands
    // in a row with a stretch: a column straight in the stack would be measured for its height at
    // the stack's whole width, and its rows, which wrap at the narrower width they get, cut.
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(column, 1);
    line->addStretch(0);
    stack->addLayout(line);

    m_footer = new TokenLabel(version, style::TypeStyle::Numeral, s.textDisabled);
    m_footer->setObjectName(QStringLiteral("version"));
    m_footer->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_footer->setAccessibleName(QStringLiteral("Version ") + version);
    m_footer->setContentsMargins(M::sidePadding, M::sidePadding, M::sidePadding, 24);
    stack->addWidget(m_footer);
    stack->addStretch(1);
    refreshValues();
}

void SettingsIndexView::refreshValues()
{
    for (const auto &[page, row] : m_rows)
        row->setValue(m_value ? m_value(page) : std::nullopt);
}

SettingsRouteRow *SettingsIndexView::row(SettingsPage page) const
{
    const auto found = m_rows.find(page);
    return found == m_rows.end() ? nullptr : found->second;
}

} // namespace Quillora

#include "moc_SettingsIndexView.cpp"
