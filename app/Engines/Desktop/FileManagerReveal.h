#pragma once

#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

namespace Quillora {

// Shows a file selected in the desktop's file manager through the freedesktop FileManager1
// service on `bus`; where no file manager answers, the file's folder is opened instead. Returns
// at once: the answer is awaited off the caller's path.
void revealInFileManager(const QString &path,
                         const QDBusConnection &bus = QDBusConnection::sessionBus());

} // namespace Quillora
