#include "app/Shell/ShellView.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/FieldView.h"
#include "app/Kit/WindowShell.h"
#include "app/Shell/RoomTransition.h"
#include "app/Shell/RoomView.h"
#include "app/Shell/ShellModel.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QBackingStore>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QBoxLayout>

namespace Quillora {

namespace {

const style::RailMetrics metrics;

// The page area: the field behind, the room host in front, the transition above both.
class Stage final : public QWidget {
public:
    explicit Stage(ShellView &view)
        : m_view(view)
    {
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_view.field().setGeometry(rect());
        m_view.host().setGeometry(m_view.roomArea());
        m_view.transition().setGeometry(rect());
    }

private:
    ShellView &m_view;
};

} // namespace

ShellView::ShellView(ShellModel &shell, RoomHost::Maker maker, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
{
    auto *stage = new Stage(*this);
    m_stage = stage;
    m_field = new FieldView(Rooms::fieldGrade(shell.room()), m_stage);
    m_host = new RoomHost(std::move(maker), m_stage);
    m_transition = new RoomTransition(m_stage);

    WindowShell::Options options;
    options.items = railItems(false);
    options.footerItems = railItems(true);
    options.selectable = true;
    // The rooms lay themselves out; column rooms get the column's padding from the stage.
    options.contentMode = RoomContentMode::Surface;
    m_chrome = new WindowShell(options, m_stage, this);
    connect(m_chrome, &WindowShell::selected, this, [this](const QString &id) {
        // An id that names no room does nothing; the current room's row changes nothing.
        if (const std::optional<Room> room = Rooms::fromRawValue(id))
            m_shell.go(*room);
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chrome);

    connect(m_host, &RoomHost::roomRequested, this, [this](Room room) { m_shell.go(room); });
    connect(&m_shell, &ShellModel::roomChanged, this,
            [this](Room room, bool animated) { showRoom(room, animated); });
    showRoom(shell.room(), false);
}

QMargins ShellView::roomMargins() const
{
    const std::optional<Room> room = m_host->currentRoom();
    if (!room || Rooms::contentMode(*room) == RoomContentMode::Surface)
        return {};
    const int x = int(metrics.columnPaddingX);
    const int y = int(metrics.columnPaddingY);
    return QMargins(x, y, x, y);
}

QRect ShellView::roomArea() const
{
    QMargins margins = roomMargins();
    if (const RoomView *view = m_host->currentView())
        margins -= view->columnChrome();
    return m_stage->rect().marginsRemoved(margins);
}

QList<RailItem> ShellView::railItems(bool footer) const
{
    const SidebarModel model(m_shell.room());
    QList<RailItem> items;
    for (const SidebarItem &item : footer ? model.footerItems() : model.primaryItems()) {
        items.append(
            { item.id(), Rooms::title(item.room), Rooms::icon(item.room),
              item.isCurrent ? RailItem::Progress::Current : RailItem::Progress::Available });
    }
    return items;
}

RoomTransition::Layer ShellView::roomLayer() const
{
    const qreal dpr = devicePixelRatioF();
    QPixmap picture(m_host->size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    m_host->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return { picture, m_host->pos() };
}

RoomTransition::Layer ShellView::shownRoomLayer() const
{
    // The screen shows the room already: its pixels are in the window's backing store, and a
    // copy of them costs a fraction of painting the room again, on the frame the user waits
    // for. Where the room lets the page show through, the copy holds the field beneath it too,
    // which the fade then takes out with the room.
    QWidget *top = window();
    const QWindow *handle = top->windowHandle();
    QBackingStore *store = top->backingStore();
    QPaintDevice *device = store && handle && handle->isExposed() ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return roomLayer();
    const auto &shown = *static_cast<const QImage *>(device);
    const qreal dpr = shown.devicePixelRatio();
    const QRectF area(m_host->mapTo(top, QPoint()), m_host->size());
    const QRect pixels = QRectF(area.topLeft() * dpr, area.size() * dpr).toAlignedRect();
    if (shown.isNull() || !shown.rect().contains(pixels))
        return roomLayer();
    QImage picture = shown.copy(pixels);
    picture.setDevicePixelRatio(dpr);
    // Taken as it is: looking through every pixel for one that is not opaque would cost more
    // than the copy.
    return { QPixmap::fromImage(std::move(picture), Qt::NoOpaqueDetection), m_host->pos() };
}

void ShellView::showRoom(Room room, bool animated)
{
    if (m_host->currentRoom() == room)
        return;
    QElapsedTimer asked;
    asked.start();
    // A change while a fade runs shows its room at once: a fade started over a fade would only
    // keep the user waiting behind pictures of rooms already left.
    const bool fading = m_transition->isRunning();
    m_transition->finish();
    const bool moves = animated && !fading && m_host->currentRoom() && Look::animationsEnabled()
        && isVisible() && !m_stage->size().isEmpty();
    RoomTransition::Layer from;
    if (moves)
        from = shownRoomLayer();
    m_host->showRoom(room);
    m_field->setGrade(Rooms::fieldGrade(room));
    m_host->setGeometry(roomArea());
    m_chrome->setItems(railItems(false), railItems(true));
    if (!moves)
        return;
    // The still ground: the page and the new room's field, the picture the field itself paints
    // from afterwards.
    const RoomTransition::Ground ground { Look::color(style::surface().pageGround),
                                          m_field->currentPicture() };
    // The pictures took their time: the fade counts from the change, not from them.
    const RoomTransition::Layer to = roomLayer();
    m_transition->run(ground, from, to, Look::options().reduceMotion, int(asked.elapsed()));
}

} // namespace Quillora

#include "moc_ShellView.cpp"
