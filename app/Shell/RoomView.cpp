#include "app/Shell/RoomView.h"

#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"

#include <QtWidgets/QBoxLayout>

namespace Quillora {

RoomView::RoomView(Room room, QWidget *parent)
    : QWidget(parent)
    , m_room(room)
{
    setObjectName(Rooms::rawValue(room));
}

void RoomView::activate()
{
    if (m_active)
        return;
    m_active = true;
    ++m_activations;
    didActivate(m_activations == 1);
}

void RoomView::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    didDeactivate();
}

PlaceholderRoom::PlaceholderRoom(Room room, QWidget *parent)
    : RoomView(room, parent)
{
    const auto &s = style::surface();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 40, 48, 40);
    layout->setSpacing(8);
    layout->addWidget(new TokenLabel(Rooms::title(room), style::TypeStyle::Display, s.textPrimary));
    auto *line = new TokenLabel(QStringLiteral("This room is on its way."), style::TypeStyle::Body,
                                s.textQuiet);
    line->setWordWrap(true);
    layout->addWidget(line);
    layout->addStretch(1);
}

} // namespace Quillora
