#pragma once

// A room of a title and one line over nothing: the reference a benchmark sets beside a real room,
// doing the window's part of the work and none of a room's.

#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Shell/RoomView.h"

#include <QtWidgets/QBoxLayout>

namespace Quillora::Bench {

class PlainRoom final : public RoomView {
public:
    explicit PlainRoom(Room room, QWidget *parent = nullptr)
        : RoomView(room, parent)
    {
        const auto &s = style::surface();
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(48, 40, 48, 40);
        layout->setSpacing(8);
        layout->addWidget(
            new TokenLabel(Rooms::title(room), style::TypeStyle::Display, s.textPrimary));
        auto *line
            = new TokenLabel(QStringLiteral("A plain room."), style::TypeStyle::Body, s.textQuiet);
        line->setWordWrap(true);
        layout->addWidget(line);
        layout->addStretch(1);
    }
};

} // namespace Quillora::Bench
