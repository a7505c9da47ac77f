#pragma once

#include "Shell/Room.h"

class QWidget;

namespace Quillora {

class NotebookModel;
class RoomView;
class WindowModels;
struct AppModels;

namespace RoomRegistry {
// Makes the view of `room` with the models it lists. Never none: a room not built yet is its
// placeholder.
RoomView *makeRoom(Room room, const AppModels &app, WindowModels &window, QWidget *parent);
// The window's notebook, made on the first call from the notes settings; none without them.
NotebookModel *notebook(const AppModels &app, WindowModels &window);
} // namespace RoomRegistry

} // namespace Quillora
