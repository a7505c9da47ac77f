#pragma once

#include <QtCore/QString>

namespace Quillora {

// The per-user folder every file of the system lives in: the generic data location plus
// "Quillora" (on Linux ~/.local/share/Quillora). Resolved once by the application, which hands it
// to every store; nothing else should call this. Not created here; stores create it on save.
QString dataFolder();
// dataFolder() + "/" + fileName.
QString dataFilePath(const QString &fileName);

} // namespace Quillora
