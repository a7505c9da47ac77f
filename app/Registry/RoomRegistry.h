#pragma once

#include "Shell/Room.h"

class QWidget;

namespace Quillora {

class NotebookModel;
class RoomView;
class WindowModels;
struct AppModels;

namespace RoomRegistry {
// Makes the view of `room` with the models it lists.
RoomView *makeRoom(Room room, const AppModels &app, WindowModels &window, QWidget *parent);
// The window's notebook, made on the first call from the notes settings.
NotebookModel &notebook(const AppModels &app, WindowModels &window);
// The notebook's commands that work from every room: Show Notes Folder and the page's text size
// (the notebook is made on first use, as its room makes it).
void addWindowCommands(const AppModels &app, WindowModels &window);
} // namespace RoomRegistry

} // namespace Quillora
