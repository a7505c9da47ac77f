#include "app/Kit/KeyedText.h"
#include "app/Kit/Cards.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Fade.h"
#include "app/Kit/IconButtons.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Rules.h"

#include "Interface/Strings.h"

#include <QtCore/QDateTime>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <cmark-gfm.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Quillora {

namespace {

// Paints what lies over a ground's content: the border, and the well's inner shadow.
class GroundOverlay final : public QWidget {
public:
    explicit GroundOverlay(Ground *ground)
        : QWidget(ground)
        , m_ground(ground)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QRectF r = m_ground->cardRect();
        // Rows and fields changing inside the ground are repainted without its edge: only a
        // change that reaches the edge, its rounded corners or the well's shadow along the top
        // strokes it again (it lies over the whole ground, and the stroke is worked out along
        // the whole edge whatever part of it shows).
        const double corner = m_ground->radius() + 2;
        const QRect inside = r.adjusted(corner, std::max(corner, 5.0), -corner, -corner).toRect();
        if (inside.isValid() && event->region().subtracted(QRegion(inside)).isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        switch (m_ground->kind()) {
        case Ground::Kind::Card:
            Paint::strokeInside(p, r, m_ground->radius(), 1,
                                Look::color(style::surface().hairline));
            break;
        case Ground::Kind::Well:
            Paint::recessedWellOver(p, r, m_ground->radius(), m_ground->isFocused());
            break;
        case Ground::Kind::Raised:
            Paint::strokeInside(p, r, m_ground->radius(), 1, Paint::raisedEdge(r));
            break;
        }
    }

private:
    Ground *m_ground;
};

double now2001()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0 - 978307200.0;
}

constexpr double waveRate = 2 * std::numbers::pi / 22;

// Where a card of radius 12 filling `r` is solid: all of it but the outermost pixel, where the
// hairline border and the antialiased rounded edge lie.
QRegion solidInside(const QRect &r)
{
    return QRegion(
        Paint::rounded(QRectF(r).adjusted(1, 1, -1, -1), 11).toFillPolygon().toPolygon());
}

} // namespace

// --- Ground --------------------------------------------------------------------------------------

Ground::Ground(Kind kind, double radius, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_radius(radius)
{
    setContentsMargins(shadowRoom());
    new GroundOverlay(this);
}

QMargins Ground::shadowRoom() const
{
    // Enough for the darker of the two card shadows: blur 10, three points down.
    return m_kind == Kind::Card ? QMargins(10, 8, 10, 13) : QMargins();
}

QRectF Ground::cardRect() const
{
    return QRectF(rect()).marginsRemoved(QMarginsF(shadowRoom()));
}

void Ground::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    update();
    for (QObject *child : children()) {
        if (auto *overlay = dynamic_cast<GroundOverlay *>(child))
            overlay->update();
    }
}

void Ground::resizeEvent(QResizeEvent *event)
{
    for (QObject *child : children()) {
        if (auto *overlay = dynamic_cast<GroundOverlay *>(child)) {
            overlay->setGeometry(rect());
            overlay->raise();
        }
    }
    if (m_kind != Kind::Card) {
        // Wells and raised cards clip their content to their shape.
        setMask(QRegion(Paint::rounded(cardRect(), m_radius).toFillPolygon().toPolygon()));
    }
    QWidget::resizeEvent(event);
}

void Ground::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = cardRect();
    switch (m_kind) {
    case Kind::Card: {
        m_shadow.paint(p, r, m_radius, style::Elevation::card(Look::isPaper()));
        p.setPen(Qt::NoPen);
        p.setBrush(Look::color(style::surface().card));
        p.drawPath(Paint::rounded(r, m_radius));
        break;
    }
    case Kind::Well:
        Paint::recessedWellBehind(p, r, m_radius);
        break;
    case Kind::Raised:
        p.setPen(Qt::NoPen);
        p.setBrush(Look::color(style::surface().ink700));
        p.drawPath(Paint::rounded(r, m_radius));
        break;
    }
}

// --- inlineMarkdown ------------------------------------------------------------------------------

namespace {

// Put before every line so that cmark reads the whole message as the inlines of one paragraph:
// no line can open a heading, a list, a quote, a code block or a link definition, and the
// spaces after it stay as written. To cmark it is white space, as the start of a line is, so
// emphasis opens and closes beside it exactly as it would at the line's start.
constexpr char16_t lineStart = u'\u205F';

class InlineHtml {
public:
    explicit InlineHtml(const QColor &tint)
        : m_tintCss(QStringLiteral("color:rgba(%1,%2,%3,%4)")
                        .arg(tint.red())
                        .arg(tint.green())
                        .arg(tint.blue())
                        .arg(tint.alphaF()))
    {
    }

    // False when the tree is not the one paragraph the message was made into.
    bool paragraph(cmark_node *document)
    {
        cmark_node *block = cmark_node_first_child(document);
        if (!block)
            return true;
        if (cmark_node_get_type(block) != CMARK_NODE_PARAGRAPH || cmark_node_next(block))
            return false;
        return children(block);
    }

    QString html;

private:
    static QString literal(const char *utf8)
    {
        QString text = QString::fromUtf8(utf8 ? utf8 : "");
        text.remove(QChar(lineStart));
        return text.toHtmlEscaped();
    }

    bool children(cmark_node *node)
    {
        for (cmark_node *child = cmark_node_first_child(node); child;
             child = cmark_node_next(child)) {
            if (!inline_(child))
                return false;
        }
        return true;
    }

    bool inline_(cmark_node *node)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
            html += literal(cmark_node_get_literal(node));
            return true;
        // Raw HTML is not markup here: a message naming "<b>" shows it.
        case CMARK_NODE_HTML_INLINE:
            html += literal(cmark_node_get_literal(node));
            return true;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            html += QStringLiteral("<br>");
            return true;
        case CMARK_NODE_CODE:
            html += QStringLiteral("<code style=\"") + m_tintCss + QStringLiteral("\">")
                + literal(cmark_node_get_literal(node)) + QStringLiteral("</code>");
            return true;
        case CMARK_NODE_EMPH:
            html += QStringLiteral("<i>");
            if (!children(node))
                return false;
            html += QStringLiteral("</i>");
            return true;
        case CMARK_NODE_STRONG:
            html += QStringLiteral("<b>");
            if (!children(node))
                return false;
            html += QStringLiteral("</b>");
            return true;
        case CMARK_NODE_LINK:
            html += QStringLiteral("<a style=\"") + m_tintCss
                + QStringLiteral(";text-decoration:none\" href=\"")
                + literal(cmark_node_get_url(node)) + QStringLiteral("\">");
            if (!children(node))
                return false;
            html += QStringLiteral("</a>");
            return true;
        // A picture in a one-line notice is its description.
        case CMARK_NODE_IMAGE:
            return children(node);
        default:
            return false;
        }
    }

    QString m_tintCss;
};

} // namespace

QString inlineMarkdown(const QString &text, const QColor &tint)
{
    QString marked;
    marked.reserve(text.size() + 8);
    marked += QChar(lineStart);
    for (const QChar c : text) {
        marked += c;
        if (c == u'\n')
            marked += QChar(lineStart);
    }
    const QByteArray utf8 = marked.toUtf8();
    cmark_node *document
        = cmark_parse_document(utf8.constData(), size_t(utf8.size()), CMARK_OPT_DEFAULT);
    InlineHtml out(tint);
    const bool read = document && out.paragraph(document);
    if (document)
        cmark_node_free(document);
    // What cannot be read as inlines is shown as written.
    QString html = read ? out.html : text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<span style=\"white-space:pre-wrap\">") + html
        + QStringLiteral("</span>");
}

// --- NoticeCard ----------------------------------------------------------------------------------

NoticeCard::NoticeCard(const QString &title, const QString &message, const QString &actionLabel,
                       std::function<void()> action, std::function<void()> onDismiss,
                       QWidget *parent)
    : Ground(Kind::Card, 12, parent)
    , m_hover(new Fade(this))
{
    const auto &s = style::surface();
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->setContentsMargins(16, 16, 16 + (onDismiss ? 32 : 0), 16);
    auto *titleLabel = new TokenLabel(title, style::TypeStyle::Body, s.textPrimary, this);
    QFont f = titleLabel->font();
    f.setWeight(QFont::DemiBold);
    titleLabel->setFont(f);
    column->addWidget(titleLabel);
    m_message = new TokenLabel(QString(), style::TypeStyle::Secondary, s.textQuiet, this);
    m_message->setTextFormat(Qt::RichText);
    m_message->setText(inlineMarkdown(message, Look::color(s.textPrimary)));
    m_message->setWordWrap(true);
    m_message->setMaximumWidth(520);
    m_message->setOpenExternalLinks(true);
    column->addWidget(m_message);
    if (!actionLabel.isEmpty() && action) {
        column->addSpacing(8);
        m_action = new TextButton(actionLabel, TextButton::primary(), this);
        connect(m_action, &QAbstractButton::clicked, this, [action] { action(); });
        column->addWidget(m_action, 0, Qt::AlignLeading);
    }
    column->addStretch(1);
    if (onDismiss) {
        m_dismiss = new IconButton(QStringLiteral("xmark"), Strings::get(Strings::Key::dismiss),
                                   false, this);
        Look::keyedText(m_dismiss, Strings::Key::dismiss);
        connect(m_dismiss, &QAbstractButton::clicked, this, [onDismiss] { onDismiss(); });
        auto *effect = new QGraphicsOpacityEffect(m_dismiss);
        effect->setOpacity(0.45);
        m_dismiss->setGraphicsEffect(effect);
    }
    setAccessibleName(title);
}

double NoticeCard::dismissOpacity() const
{
    return 0.45 + 0.55 * m_hover->value();
}

void NoticeCard::place()
{
    if (!m_dismiss)
        return;
    const QRectF card = cardRect();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? int(card.left() + 8) : int(card.right() - 8 - m_dismiss->width());
    m_dismiss->move(x, int(card.top() + 8));
    m_dismiss->raise();
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_dismiss->graphicsEffect()))
        effect->setOpacity(dismissOpacity());
}

void NoticeCard::paintEvent(QPaintEvent *event)
{
    // The hover fade repaints the card on every step; the dismiss button follows it.
    if (m_dismiss) {
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_dismiss->graphicsEffect()))
            effect->setOpacity(dismissOpacity());
    }
    Ground::paintEvent(event);
}

void NoticeCard::resizeEvent(QResizeEvent *event)
{
    Ground::resizeEvent(event);
    place();
}

void NoticeCard::enterEvent(QEnterEvent *event)
{
    m_hover->hover(true);
    place();
    Ground::enterEvent(event);
}

void NoticeCard::leaveEvent(QEvent *event)
{
    m_hover->hover(false);
    place();
    Ground::leaveEvent(event);
}

// --- RibbonField ---------------------------------------------------------------------------------

RibbonField::RibbonField(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
    , m_resumedAt(now2001())
{
    // The field paints the card's fill under its ribbons and holds the card's content, so each
    // frame repaints the field and its content alone, never the card, the room and the window
    // beneath it. Clicks on its bare ground go on to the card.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, &RibbonField::nextFrame);
}

void RibbonField::nextFrame()
{
    m_frameTime = waveTime();
    update();
}

bool RibbonField::animates() const
{
    if (Look::options().reduceMotion)
        return false;
    return isVisible() && window()->isActiveWindow() && Look::animationsEnabled();
}

double RibbonField::waveTime() const
{
    return m_animating ? m_phase + (now2001() - m_resumedAt) * waveRate : m_phase;
}

void RibbonField::sync()
{
    const bool should = animates();
    if (should == m_animating)
        return;
    m_animating = should;
    if (!should) {
        // Motion stops on the frame on screen, and starts from it again: a room left and
        // returned to shows the picture already drawn, not ribbons drawn anew on the frame the
        // user waits for, and the wave goes on where the user last saw it.
        m_phase = m_frameTime;
        m_timer->stop();
        return;
    }
    m_resumedAt = now2001();
    m_timer->start();
}

bool RibbonField::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        sync();
    return QWidget::event(event);
}

void RibbonField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    sync();
}

void RibbonField::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    sync();
}

QList<int> RibbonField::ribbonIndices(double h)
{
    QList<int> indices;
    if (h <= 0)
        return indices;
    const int n = int(h / 12);
    for (int i = -2; i <= n + 2; ++i)
        indices.append(i);
    return indices;
}

QList<double> RibbonField::samples(double w)
{
    QList<double> xs;
    for (double x = 0; x < w; x += 2)
        xs.append(x);
    if (std::fmod(w, 2.0) == 0.0 && w > 0)
        xs.append(w);
    return xs;
}

double RibbonField::ribbonOpacity(int i, double h)
{
    const double r = 12.0 * i / h;
    return r >= 0 ? 0.45 + 0.55 * std::min(r, 1.0) : 0.45;
}

void RibbonField::paintField(QPainter &p, const QSizeF &size, double t, const QColor &stroke)
{
    const double w = size.width();
    const double h = size.height();
    const auto xs = samples(w);
    // Each ribbon is two sines of x shifted by its phase. The sines of x are the same for every
    // ribbon: worked out once, each ribbon's shift is a rotation of them (sin(a + b) = sin a cos b
    // + cos a sin b), not two sines a sample.
    const double longWave = 2 * std::numbers::pi / 84 / 6;
    const double shortWave = 2 * std::numbers::pi / 39 / 6;
    QList<double> longSin(xs.size()), longCos(xs.size()), shortSin(xs.size()), shortCos(xs.size());
    for (qsizetype k = 0; k < xs.size(); ++k) {
        longSin[k] = std::sin(longWave * xs.at(k));
        longCos[k] = std::cos(longWave * xs.at(k));
        shortSin[k] = std::sin(shortWave * xs.at(k));
        shortCos[k] = std::cos(shortWave * xs.at(k));
    }
    // A hairline a point wide drawn as one: a stroked outline of a line this thin costs more to
    // fill, for the same pixels, and the field is drawn anew four times a second.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QPen pen(stroke, ratio);
    pen.setCosmetic(true);
    QPolygonF line(xs.size());
    for (const int i : ribbonIndices(h)) {
        const double phi = 0.55 * i + t;
        const double longShift = 0.55 * phi;
        const double shortShift = -0.31 * phi;
        const double longC = 18 * 0.8 * std::cos(longShift);
        const double longS = 18 * 0.8 * std::sin(longShift);
        const double shortC = 18 * 0.45 * std::cos(shortShift);
        const double shortS = 18 * 0.45 * std::sin(shortShift);
        const double base = 12.0 * i;
        for (qsizetype k = 0; k < xs.size(); ++k) {
            line[k] = QPointF(xs.at(k),
                              base + longSin.at(k) * longC + longCos.at(k) * longS
                                  + shortSin.at(k) * shortC + shortCos.at(k) * shortS);
        }
        QColor c = stroke;
        c.setAlphaF(c.alphaF() * float(ribbonOpacity(i, h)));
        pen.setColor(c);
        p.setPen(pen);
        p.drawPolyline(line);
    }
}

void RibbonField::paintGround(QPainter &p, const QSizeF &size, const QColor &card, bool grained)
{
    const QRectF area(QPointF(), size);
    p.fillRect(area, card);
    if (!grained)
        return;
    p.setClipPath(Paint::rounded(area, 12));
    Paint::grain(p, area);
}

void RibbonField::frame(QImage &picture, const QImage &ground, double t, const QColor &stroke)
{
    // Into the picture already held when it has the ground's size: a new picture of a card's
    // size four times a second is as many fresh pages for the system to hand out and clear.
    if (picture.size() != ground.size() || picture.format() != ground.format()
        || picture.devicePixelRatio() != ground.devicePixelRatio()) {
        picture = QImage(ground.size(), ground.format());
        picture.setDevicePixelRatio(ground.devicePixelRatio());
    }
    std::memcpy(picture.bits(), ground.constBits(), size_t(ground.sizeInBytes()));
    const QSizeF size = picture.deviceIndependentSize();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(Paint::rounded(QRectF(QPointF(), size), 12));
    paintField(p, size, t, stroke);
}

void RibbonField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Opaque only where the card's fill is solid: the pixels along its rounded edge, which the
    // card blends with its shadow, stay the card's own.
    setMask(solidInside(rect()));
}

void RibbonField::paintEvent(QPaintEvent *)
{
    const auto &s = style::surface();
    const PictureKey key { size(),
                           devicePixelRatioF(),
                           m_frameTime,
                           Look::color(s.card),
                           Look::color(s.strokeQuiet),
                           Look::isPaper(),
                           Look::options().increaseContrast };
    if (m_picture.isNull() || !(key == m_pictureKey)) {
        // The fill and its grain stay as they are from frame to frame; each frame draws the
        // ribbons over them and nothing else. The grain lies under the ribbons rather than over
        // them: at its strength a ribbon's pixels would differ by a level or two at most.
        const bool sameGround = !m_ground.isNull() && key.size == m_pictureKey.size
            && key.ratio == m_pictureKey.ratio && key.card == m_pictureKey.card
            && key.paper == m_pictureKey.paper
            && key.increaseContrast == m_pictureKey.increaseContrast;
        if (!sameGround) {
            m_ground = QImage(size() * key.ratio, QImage::Format_ARGB32_Premultiplied);
            m_ground.setDevicePixelRatio(key.ratio);
            QPainter p(&m_ground);
            p.setRenderHint(QPainter::Antialiasing);
            paintGround(p, size(), key.card, !key.increaseContrast);
        }
        if (key.increaseContrast)
            m_picture = m_ground;
        else
            frame(m_picture, m_ground, key.waveTime, key.stroke);
        m_pictureKey = key;
        ++m_pictures;
    }
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
}

// --- HeroCard ------------------------------------------------------------------------------------

QString HeroCard::styledHeadline(const QString &headline, const QString &italicWord)
{
    const qsizetype at
        = italicWord.isEmpty() ? -1 : headline.indexOf(italicWord, 0, Qt::CaseSensitive);
    if (at < 0)
        return headline.toHtmlEscaped();
    return headline.left(at).toHtmlEscaped() + QStringLiteral("<i>") + italicWord.toHtmlEscaped()
        + QStringLiteral("</i>") + headline.mid(at + italicWord.size()).toHtmlEscaped();
}

HeroCard::HeroCard(const QString &overline, const QString &headline, const QString &italicWord,
                   const QString &message, QWidget *samples, const QString &actionLabel,
                   std::function<void()> action, QWidget *parent)
    : Ground(Kind::Card, 12, parent)
    , m_field(new RibbonField(this))
{
    const auto &s = style::surface();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The field fills the card (the ground keeps the room for its shadow as contents margins)
    // and carries the column: a frame of the field repaints what stands on it, nothing else.
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_field);
    auto *column = new QVBoxLayout(m_field);
    column->setSpacing(16);
    column->setContentsMargins(32, 32, 32, 32);
    auto *over
        = new TokenLabel(overline.toUpper(), style::TypeStyle::Caption, s.textQuiet, m_field);
    over->setAccessibleName(QString());
    column->addWidget(over);
    m_headline = new TokenLabel(QString(), style::TypeStyle::Masthead, s.textPrimary, m_field);
    m_headline->setTextFormat(Qt::RichText);
    m_headline->setText(styledHeadline(headline, italicWord));
    m_headline->setAccessibleName(headline);
    Accessibility::markHeading(m_headline);
    m_headline->setWordWrap(true);
    m_headline->setMaximumWidth(520);
    column->addWidget(m_headline);
    auto *body = new TokenLabel(message, style::TypeStyle::Body, s.textBody, m_field);
    body->setWordWrap(true);
    body->setMaximumWidth(520);
    column->addWidget(body);
    if (samples) {
        column->addSpacing(8);
        column->addWidget(samples, 0, Qt::AlignLeading);
    }
    if (!actionLabel.isEmpty() && action) {
        column->addSpacing(8);
        auto *button = new TextButton(actionLabel, TextButton::secondary(), m_field);
        connect(button, &QAbstractButton::clicked, this, [action] { action(); });
        column->addWidget(button, 0, Qt::AlignLeading);
    }
    column->addStretch(1);
    setAccessibleName(headline);
}

void HeroCard::resizeEvent(QResizeEvent *event)
{
    Ground::resizeEvent(event);
    // The border lies over the field's outermost pixel only: kept to that ring, it is not
    // repainted with every frame of the field.
    const QRect card = cardRect().toRect();
    for (QObject *child : children()) {
        if (auto *overlay = dynamic_cast<GroundOverlay *>(child))
            overlay->setMask(QRegion(card) - solidInside(card));
    }
}

void HeroCard::paintEvent(QPaintEvent *event)
{
    Ground::paintEvent(event);
}

// --- PairPill ------------------------------------------------------------------------------------

namespace {
constexpr double pillPadX = 12;
constexpr double pillPadY = 4;
constexpr double pillGap = 8;
const QString arrow = QStringLiteral("→");
} // namespace

PairPill::PairPill(const QString &leading, const QString &trailing, QWidget *parent)
    : QWidget(parent)
    , m_leading(leading)
    , m_trailing(trailing)
{
    setAccessibleName(leading + QStringLiteral(" becomes ") + trailing);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QRectF PairPill::leadingCapsule() const
{
    const QFontMetricsF fm(style::font(style::TypeStyle::Mono));
    const double h = sizeHint().height();
    const double w = std::ceil(fm.horizontalAdvance(m_leading)) + pillPadX * 2;
    return QRectF(0, (h - (fm.height() + pillPadY * 2)) / 2, w, fm.height() + pillPadY * 2);
}

QRectF PairPill::trailingCapsule() const
{
    const QFontMetricsF arrowFm(style::font(style::TypeStyle::Secondary));
    const QFontMetricsF fm(style::font(style::TypeStyle::Body));
    const double h = sizeHint().height();
    const double x
        = leadingCapsule().right() + pillGap + arrowFm.horizontalAdvance(arrow) + pillGap;
    const double available = std::max(0.0, width() - x);
    const double w
        = std::min(available, std::ceil(fm.horizontalAdvance(m_trailing)) + pillPadX * 2);
    return QRectF(x, (h - (fm.height() + pillPadY * 2)) / 2, w, fm.height() + pillPadY * 2);
}

QSize PairPill::sizeHint() const
{
    const QFontMetricsF mono(style::font(style::TypeStyle::Mono));
    const QFontMetricsF body(style::font(style::TypeStyle::Body));
    const QFontMetricsF sec(style::font(style::TypeStyle::Secondary));
    const double w = std::ceil(mono.horizontalAdvance(m_leading)) + pillPadX * 2 + pillGap
        + sec.horizontalAdvance(arrow) + pillGap + std::ceil(body.horizontalAdvance(m_trailing))
        + pillPadX * 2;
    const double h = std::max(mono.height(), body.height()) + pillPadY * 2;
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void PairPill::paintEvent(QPaintEvent *)
{
    const auto &s = style::surface();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF lead = leadingCapsule();
    p.setPen(Qt::NoPen);
    p.setBrush(Look::color(s.fillQuiet));
    p.drawPath(Paint::rounded(lead, lead.height() / 2));
    p.setFont(style::font(style::TypeStyle::Mono));
    p.setPen(Look::color(s.textPrimary));
    p.drawText(lead, Qt::AlignCenter, m_leading);

    const QFontMetricsF sec(style::font(style::TypeStyle::Secondary));
    p.setFont(style::font(style::TypeStyle::Secondary));
    p.setPen(Look::color(s.textQuiet));
    p.drawText(QRectF(lead.right() + pillGap, 0, sec.horizontalAdvance(arrow), height()),
               Qt::AlignCenter, arrow);

    const QRectF trail = trailingCapsule();
    Paint::strokeInside(p, trail, trail.height() / 2, 1, Look::color(s.strokeQuiet));
    p.setFont(style::font(style::TypeStyle::Body));
    p.setPen(Look::color(s.textBody));
    const QFontMetricsF body(p.font());
    p.drawText(trail.adjusted(pillPadX, 0, -pillPadX, 0), Qt::AlignVCenter | Qt::AlignLeft,
               body.elidedText(m_trailing, Qt::ElideRight, trail.width() - pillPadX * 2));
}

// --- SectionHeaderRow ----------------------------------------------------------------------------

SectionHeaderRow::SectionHeaderRow(const QString &title, const QList<QWidget *> &accessories,
                                   const QString &actionLabel, std::function<void()> action,
                                   QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *label
        = new TokenLabel(title, style::TypeStyle::Title, style::surface().textPrimary, this);
    Accessibility::markHeading(label);
    row->addWidget(label);
    row->addSpacing(16 - 12);
    row->addStretch(1);
    if (!accessories.isEmpty()) {
        auto *box = new QHBoxLayout;
        box->setSpacing(4);
        for (QWidget *accessory : accessories)
            box->addWidget(accessory);
        row->addLayout(box);
    }
    if (!actionLabel.isEmpty() && action) {
        auto *button = new TextButton(actionLabel, TextButton::primary(), this);
        connect(button, &QAbstractButton::clicked, this, [action] { action(); });
        row->addWidget(button);
    }
    setMinimumHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace Quillora

#include "moc_Cards.cpp"
