#include "Shell/ShellView.h"

#include "Kit/Appearance.h"
#include "Kit/FieldView.h"
#include "Kit/WindowShell.h"
#include "Shell/RoomTransition.h"
#include "Shell/RoomView.h"
#include "Shell/ShellModel.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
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
        m_view.host().setGeometry(rect().marginsRemoved(m_view.roomMargins()));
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
    options.onSelect = [this](const QString &id) {
        // An id that names no room does nothing; the current room's row changes nothing.
        if (const std::optional<Room> room = Rooms::fromRawValue(id))
            m_shell.go(*room);
    };
    // The rooms lay themselves out; column rooms get the column's padding from the stage.
    options.contentMode = RoomContentMode::Surface;
    m_chrome = new WindowShell(options, m_stage, this);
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

QPixmap ShellView::roomPicture() const
{
    const qreal dpr = devicePixelRatioF();
    QPixmap picture(m_stage->size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    m_host->render(&picture, m_host->pos(), QRegion(), QWidget::DrawChildren);
    return picture;
}

void ShellView::showRoom(Room room, bool animated)
{
    if (m_host->currentRoom() == room)
        return;
    const bool moves = animated && m_host->currentRoom() && Look::animationsEnabled() && isVisible()
        && !m_stage->size().isEmpty();
    QPixmap from;
    if (moves)
        from = roomPicture();
    m_host->showRoom(room);
    m_field->setGrade(Rooms::fieldGrade(room));
    m_host->setGeometry(m_stage->rect().marginsRemoved(roomMargins()));
    m_chrome->setItems(railItems(false), railItems(true));
    if (!moves)
        return;
    const qreal dpr = devicePixelRatioF();
    QPixmap ground(m_stage->size() * dpr);
    ground.setDevicePixelRatio(dpr);
    ground.fill(Look::color(style::surface().pageGround));
    {
        QPainter p(&ground);
        p.drawPixmap(0, 0, FieldView::picture(m_field->grade(), m_stage->size(), dpr));
    }
    m_transition->run(ground, from, roomPicture(), Look::options().reduceMotion);
}

} // namespace Quillora
