#include "app/Settings/SettingsRoomView.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Rules.h"
#include "app/Kit/WindowShell.h"
#include "app/Settings/SettingsPageFrame.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Kit/Style/Tokens.h"
#include "SettingsRoom/SettingsNavigator.h"
#include "Interface/Strings.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtGui/QShowEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QScrollArea>

namespace Quillora {

namespace {
const style::RailMetrics column;
// The column's padding below the content, scrolled with it.
int columnFoot()
{
    return int(column.columnPaddingY);
}
} // namespace

SettingsRoomView::SettingsRoomView(Sources sources, QWidget *parent)
    : RoomView(Room::settings, parent)
    , m_sources(std::move(sources))
    , m_navigator(new SettingsNavigator(&m_sources.readiness, this))
    , m_scroll(new QScrollArea(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAccessibleName(Strings::get(Strings::Key::roomSettings));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own: Tab goes from control to control and the area scrolls to each.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
    connect(&m_navigator->route(), &SettingsRoute::pageChanged, this,
            [this](std::optional<SettingsPage> page, bool animated) { showPlace(page, animated); });
    showPlace(std::nullopt, false);
    // The index's header, headings and rows are made in the language of the moment: a change of
    // language makes them anew. A page follows the change itself.
    Look::onLanguageChange(this, [this] {
        m_scroll->setAccessibleName(Strings::get(Strings::Key::roomSettings));
        if (m_index)
            showPlace(std::nullopt, false);
    });
}

SettingsRoomView::~SettingsRoomView() = default;

SettingsRoute &SettingsRoomView::route()
{
    return m_navigator->route();
}

void SettingsRoomView::refreshValues()
{
    if (m_index)
        m_index->refreshValues();
}

QWidget *SettingsRoomView::initialFocus() const
{
    if (m_frame && m_frame->header()->backLink())
        return m_frame->header()->backLink();
    if (m_index) {
        const QList<SettingsGroupCard *> cards = m_index->cards();
        if (!cards.isEmpty() && !cards.first()->rows().isEmpty())
            return cards.first()->rows().first();
    }
    return nullptr;
}

QMargins SettingsRoomView::columnChrome() const
{
    const int x = int(column.columnPaddingX);
    const int y = int(column.columnPaddingY);
    return QMargins(x, y, x, y);
}

void SettingsRoomView::didActivate(bool)
{
    m_navigator->appear();
}

void SettingsRoomView::didDeactivate()
{
    m_navigator->disappear();
}

void SettingsRoomView::showEvent(QShowEvent *event)
{
    RoomView::showEvent(event);
    // The room stays the current one while onboarding or a closed window hides it; coming on
    // screen again it lands anew, as on a visit: on the index, or on the permissions page for a
    // focused requirement. A window brought back from the taskbar shows what it showed.
    if (isActive() && !event->spontaneous())
        m_navigator->appear();
}

void SettingsRoomView::showPlace(std::optional<SettingsPage> page, bool animated)
{
    const std::optional<SettingsPage> leaving
        = m_frame ? std::optional(m_frame->page()) : std::nullopt;
    QWidget *content = nullptr;
    if (!page) {
        auto *index = new SettingsIndexView(
            m_sources.value, m_sources.version,
            [this](SettingsPage target) { m_navigator->route().open(target); });
        m_index = index;
        m_frame = nullptr;
        m_page = nullptr;
        content = index;
    } else {
        // The registry makes every page.
        SettingsPageView *view = m_sources.makePage(*page, nullptr);
        Q_ASSERT(view && view->page() == *page);
        connect(view, &SettingsPageView::openRequested, this,
                [this](SettingsPage target) { m_navigator->route().open(target); });
        auto *frame = new SettingsPageFrame(*page, view, [this] { m_navigator->route().back(); });
        m_index = nullptr;
        m_frame = frame;
        m_page = view;
        content = frame;
    }
    // The old view goes: a page keeps nothing between visits. It is deleted once control is back
    // in the event loop, since the click that asked for the change (a row, the back link) is
    // still being delivered to one of its widgets. Until then the room holds it (the scroll area
    // lets it go parentless): a room that goes first takes it along while the models its page was
    // made with still stand, rather than leaving it to be deleted after them, or never.
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->setParent(this);
        old->deleteLater();
    }
    content->setContentsMargins(0, 0, 0, columnFoot());
    m_scroll->setWidget(content);
    // The room's ground shows through: setWidget() turns the content's background filling on.
    content->setAutoFillBackground(false);

    // Keyboard users stay where they were: on the back link of a page, or on the row of the page
    // they just left.
    if (isVisible()) {
        if (m_index && leaving) {
            if (SettingsRouteRow *row = m_index->row(*leaving))
                row->setFocus(Qt::OtherFocusReason);
        } else if (QWidget *focus = initialFocus()) {
            focus->setFocus(Qt::OtherFocusReason);
        }
    }

    if (!animated || !Look::animationsEnabled())
        return;
    const bool reduce = Look::options().reduceMotion;
    auto *fade = new QGraphicsOpacityEffect(content);
    fade->setOpacity(0);
    content->setGraphicsEffect(fade);
    const double drop = SettingsMotion::pageOffset(reduce);
    if (m_transition)
        m_transition->stop();
    m_transition = new QVariantAnimation(content);
    m_transition->setDuration(int(SettingsMotion::pageDuration(reduce) * 1000));
    m_transition->setEasingCurve(style::Motion::settle());
    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
    QPointer<QWidget> target(content);
    connect(m_transition, &QVariantAnimation::valueChanged, content,
            [target, fade, drop](const QVariant &value) {
                const double t = value.toDouble();
                fade->setOpacity(t);
                target->setContentsMargins(0, int(std::lround(drop * (1 - t))), 0, columnFoot());
            });
    connect(m_transition, &QVariantAnimation::finished, content, [target] {
        target->setGraphicsEffect(nullptr);
        target->setContentsMargins(0, 0, 0, columnFoot());
    });
    m_transition->start();
}

} // namespace Quillora

#include "moc_SettingsRoomView.cpp"
