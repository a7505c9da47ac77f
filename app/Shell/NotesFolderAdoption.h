#pragma once

class QString;

namespace Quillora {

// Switches a window's notebook to a newly recorded notes folder, moving the notes of `previous`
// along when asked: the notes come across whether or not the window has shown its notebook yet.
class NotesFolderAdoption {
public:
    virtual ~NotesFolderAdoption() = default;
    virtual void adoptNotesFolder(const QString &folder, const QString &previous, bool moving) = 0;
};

} // namespace Quillora
