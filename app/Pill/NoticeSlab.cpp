#include "app/Pill/NoticeSlab.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Style/Tokens.h"
#include "Pill/Notices.h"
#include "app/Pill/OverlayWindow.h"
#include "app/Pill/PillPanel.h"
#include "Compositing.h"
#include "WindowGround.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractButton>

#include <cmath>

namespace Quillora {

namespace {

constexpr double paddingX = 16;
constexpr double paddingY = 8;
constexpr double cornerRadius = 8;
// The row of an action's button under the text.
constexpr double actionRowHeight = 30;
constexpr double actionPaddingX = 12;
constexpr double actionHeight = 24;

QFont slabFont()
{
    QFont font = style::font(style::TypeStyle::Body);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return font;
}

// The text's lines in a box `width` wide, at most three.
void layOut(QTextLayout &layout, double width)
{
    layout.setFont(slabFont());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    const QFontMetricsF metrics(slabFont());
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += metrics.lineSpacing();
    }
    layout.endLayout();
}

// The action's button: a real button, so that a click lands on it and a screen reader finds it
// (with its press) on the accessibility bus. The slab draws it, so it fades with the slab and
// renders without a window.
class ActionButton final : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override { }
};

} // namespace

NoticeSlab::NoticeSlab(SharedNotNull<Clock> clock, const DockDesktop &desktop,
                       const Compositing &compositing, WindowGround &ground)
    : QWidget(nullptr, Internal::overlayWindowFlags())
    , m_clock(std::move(clock))
    , m_desktop(desktop)
    , m_compositing(compositing)
    , m_ground(ground)
{
    Internal::makeOverlayWindow(*this);
    setWindowTitle(QStringLiteral("Quillora notice"));
    m_actionButton = new ActionButton(this);
    m_actionButton->setObjectName(QStringLiteral("noticeAction"));
    // The slab never takes the focus; the button is pressed by the pointer or a screen reader.
    m_actionButton->setFocusPolicy(Qt::NoFocus);
    m_actionButton->hide();
    m_actionButton->installEventFilter(this);
    connect(m_actionButton, &QAbstractButton::clicked, this, &NoticeSlab::triggerAction);
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, [this] {
        if (!m_opacity.isRunning(m_clock->uptime()))
            m_frames.stop();
        update();
    });
    connect(&m_compositing, &Compositing::changed, this, &NoticeSlab::compositingChanged);
}

NoticeSlab::~NoticeSlab()
{
    m_hideJob.cancel();
}

double NoticeSlab::duration(double seconds) const
{
    if (!m_compositing.isActive())
        return 0;
    return PillMotion::duration(seconds, m_desktop.options().reduceMotion);
}

void NoticeSlab::compositingChanged(bool active)
{
    // A fade part way through when the compositor goes would be drawn through black: it ends
    // where it was heading, and a slab on its way out goes now.
    if (active || !m_opacity.isRunning(m_clock->uptime()))
        return;
    if (m_isVisible) {
        setVisibleFlag(true, 0);
        return;
    }
    m_hideJob.cancel();
    setVisibleFlag(false, 0);
    QWidget::hide();
}

double NoticeSlab::heightFor(const QString &text, bool withAction)
{
    const QFontMetricsF metrics(slabFont());
    const double boxWidth = NoticePlacement::width - 2 * paddingX;
    QTextLayout layout(text);
    layOut(layout, boxWidth);
    const double textHeight = layout.lineCount() * metrics.lineSpacing();
    return NoticePlacement::height(textHeight, metrics.height())
        + (withAction ? actionRowHeight : 0);
}

int NoticeSlab::lineCount(const QString &text)
{
    QTextLayout layout(text);
    layOut(layout, NoticePlacement::width - 2 * paddingX);
    return layout.lineCount();
}

QRectF NoticeSlab::actionFrame(const QString &actionLabel, QSizeF size)
{
    if (actionLabel.isEmpty())
        return {};
    const QFontMetricsF metrics(style::font(style::TypeStyle::Secondary));
    const double width = metrics.horizontalAdvance(actionLabel) + 2 * actionPaddingX;
    return QRectF(size.width() - paddingX - width,
                  size.height() - paddingY - actionHeight - (actionRowHeight - actionHeight) / 2,
                  width, actionHeight);
}

void NoticeSlab::paint(QPainter &p, const QString &text, QSizeF size, const QString &actionLabel)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The slab always wears the dark look, whatever the windows around it do.
    const style::SurfaceTokens &s = style::surface();
    p.setPen(Qt::NoPen);
    p.setBrush(s.ink700.dark);
    p.drawRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius, cornerRadius);
    QTextLayout layout(text);
    const double boxWidth = size.width() - 2 * paddingX;
    layOut(layout, boxWidth);
    const QFontMetricsF metrics(slabFont());
    const int lines = std::min(layout.lineCount(), NoticePlacement::maximumLines);
    const double textHeight = lines * metrics.lineSpacing();
    // The text is centred in the slab above the action's row, when there is one.
    const double textArea = size.height() - (actionLabel.isEmpty() ? 0 : actionRowHeight);
    const double top = std::max(paddingY, (textArea - textHeight) / 2);
    p.setPen(s.textBody.dark);
    for (int i = 0; i < lines; ++i)
        layout.lineAt(i).draw(&p, QPointF(paddingX, top));
    if (actionLabel.isEmpty())
        return;
    // The button: an outlined capsule in the text's colour, its label centred.
    const QRectF button = actionFrame(actionLabel, size);
    p.setBrush(Qt::NoBrush);
    QPen outline(s.textBody.dark);
    outline.setWidthF(1);
    p.setPen(outline);
    p.drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), button.height() / 2,
                      button.height() / 2);
    p.setFont(style::font(style::TypeStyle::Secondary));
    p.drawText(button, Qt::AlignCenter, actionLabel);
}

void NoticeSlab::paintEvent(QPaintEvent *)
{
    const double opacity = m_opacity.at(m_clock->uptime());
    if (opacity <= 0)
        return;
    QPainter p(this);
    p.setOpacity(opacity);
    paint(p, m_text, QSizeF(size()), actionLabel());
}

void NoticeSlab::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_action && event->button() == Qt::LeftButton
        && actionFrame(m_action->label, QSizeF(size())).contains(event->position()))
        triggerAction();
}

void NoticeSlab::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    const bool wasKept = isKept();
    m_pointerInside = true;
    keptChanged(wasKept);
}

void NoticeSlab::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    const bool wasKept = isKept();
    m_pointerInside = false;
    keptChanged(wasKept);
}

bool NoticeSlab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_actionButton
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool wasKept = isKept();
        m_focusInside = event->type() == QEvent::FocusIn;
        keptChanged(wasKept);
    }
    return QWidget::eventFilter(watched, event);
}

void NoticeSlab::keptChanged(bool wasKept)
{
    const bool kept = isKept();
    if (kept == wasKept || !isVisible())
        return;
    if (kept) {
        // Reached in time, even while it was fading: it stays, whole, until let go.
        m_hideJob.cancel();
        if (!m_isVisible)
            setVisibleFlag(true, duration(fadeIn));
        return;
    }
    scheduleHide(holdSeconds);
}

void NoticeSlab::triggerAction()
{
    if (!m_action)
        return;
    const std::function<void()> run = m_action->run;
    hideNow();
    if (run)
        run();
}

void NoticeSlab::setVisibleFlag(bool visible, double seconds)
{
    m_isVisible = visible;
    const double now = m_clock->uptime();
    m_opacity = seconds > 0
        ? m_opacity.toward(visible ? 1 : 0, now, seconds, 0, PillMotion::settleCurve)
        : PillMotion::Ramp::still(visible ? 1 : 0);
    if (m_opacity.isRunning(now) && !m_frames.isActive())
        m_frames.start();
    update();
}

void NoticeSlab::show(const QString &text, const QRectF &pillFrame, PillEdge edge,
                      std::optional<NoticeAction> action)
{
    m_text = text;
    m_action = std::move(action);
    setAccessibleName(text);
    setAccessibleDescription(actionLabel());
    // Only a notice with something to click takes the pointer; every other one lets it through
    // to whatever lies beneath.
    const bool takesPointer = m_action.has_value();
    if (testAttribute(Qt::WA_TransparentForMouseEvents) == takesPointer) {
        // The display keeps the part of a window that takes the pointer as it was when the
        // window last changed over: a slab grown since (the button's row below the text) would
        // let the click through its button. A window made anew takes the pointer all over,
        // whatever size it comes to.
        if (testAttribute(Qt::WA_WState_Created))
            destroy();
        // The window made anew hears the pointer afresh.
        m_pointerInside = false;
        setAttribute(Qt::WA_TransparentForMouseEvents, !takesPointer);
        setWindowFlag(Qt::WindowTransparentForInput, !takesPointer);
    }
    const double h = heightFor(text, takesPointer);
    QRectF visible;
    double primaryHeight = 0;
    const QList<DockScreen> screens = m_desktop.screens();
    for (const DockScreen &screen : screens) {
        if (screen.isPrimary)
            primaryHeight = screen.frame.height();
    }
    if (const auto screen = DockScreen::screenContaining(pillFrame.center(), screens))
        visible = screen->visibleFrame;
    m_dockFrame = NoticePlacement::frame(pillFrame, edge, h, visible);
    setGeometry(fromDockRect(m_dockFrame, primaryHeight).toRect());
    // The window is the slab's rounded outline: without a compositor its corners would be black.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size())), cornerRadius, cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    if (m_action) {
        m_actionButton->setText(m_action->label);
        m_actionButton->setAccessibleName(m_action->label);
        m_actionButton->setGeometry(actionFrame(m_action->label, QSizeF(size())).toAlignedRect());
        m_actionButton->show();
    } else {
        m_actionButton->hide();
    }
    // The opacity is set before the window is mapped: a first frame painted at the opacity the
    // last notice ended on would be an empty slab, black without a compositor.
    setVisibleFlag(true, duration(fadeIn));
    // What the desktop shows of the slab before its first frame lands is filled with the slab as
    // that frame paints it, at the opacity the fade starts from (nothing, with a compositor),
    // never with the black a compositor's fresh picture of a window starts with.
    QColor ground = style::surface().ink700.dark;
    ground.setAlphaF(float(ground.alphaF() * m_opacity.at(m_clock->uptime())));
    m_ground.setGround(winId(), ground.rgba());
    QWidget::show();
    raise();
    // The slab never takes the focus: a screen reader hears it said, with its action.
    Accessibility::announce(this, m_action ? text + u' ' + m_action->label : text);

    // The newest notice decides when the slab goes: the previous one's hide is dropped. One the
    // pointer or the focus already rests on stays until they leave.
    m_hideJob.cancel();
    if (!takesPointer)
        m_focusInside = false;
    if (!isKept())
        scheduleHide(takesPointer ? actionHoldSeconds : holdSeconds);
}

void NoticeSlab::scheduleHide(double seconds)
{
    m_hideJob.cancel();
    m_hideJob = m_clock->schedule(seconds, this, [this] {
        const double fade = duration(fadeOut);
        setVisibleFlag(false, fade);
        if (fade <= 0) {
            QWidget::hide();
            return;
        }
        // The window goes the moment the fade as drawn has ended (sooner under reduced motion):
        // a slab left mapped with nothing painted shows its ground the next time the display
        // exposes it, a dark slab for a frame.
        m_hideJob = m_clock->schedule(fade, this, [this] { QWidget::hide(); });
    });
}

void NoticeSlab::hideNow()
{
    m_hideJob.cancel();
    m_action.reset();
    m_pointerInside = false;
    m_focusInside = false;
    m_actionButton->hide();
    setVisibleFlag(false, 0);
    QWidget::hide();
}

} // namespace Quillora

#include "moc_NoticeSlab.cpp"
