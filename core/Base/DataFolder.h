#pragma once

#include <QtCore/QString>

namespace Quillora {

// The per-user folder every file of the system lives in: the generic data location plus
// "Quillora" (on Linux ~/.local/share/Quillora). Not created here; stores create it on save.
QString dataFolder();
// dataFolder() + "/" + fileName.
QString dataFilePath(const QString &fileName);
// Points the folder elsewhere (tests); an empty path restores the default.
void setDataFolderOverride(const QString &path);

} // namespace Quillora
