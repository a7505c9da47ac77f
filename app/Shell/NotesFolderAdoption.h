#pragma once

class QString;

namespace Quillora {

// Switches a window's notebook to a newly recorded notes folder, moving the notes of `previous`
// along when asked. A window that has not made its notebook yet opens the recorded folder when it
// does, so it has nothing to switch.
class NotesFolderAdoption {
public:
    virtual ~NotesFolderAdoption() = default;
    virtual void adoptNotesFolder(const QString &folder, const QString &previous, bool moving) = 0;
};

} // namespace Quillora
