/*
 * Sends one asynchronous D-Bus call and leaves the reply, or its failure, to a watcher that cleans
 * up after itself.
 */
#include "app/Engines/Desktop/FileManagerReveal.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtGui/QDesktopServices>

namespace Quillora {

void revealInFileManager(const QString &path, const QDBusConnection &bus)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList { QUrl::fromLocalFile(absolute).toString() } << QString();
    // The limit is in milliseconds: no reply within 5 seconds counts as an error too, and takes
    // the fallback below.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [absolute](QDBusPendingCallWatcher *finished) {
                         // For /home/a/x.wav the fallback opens /home/a, with nothing selected.
                         if (finished->isError())
                             QDesktopServices::openUrl(
                                 QUrl::fromLocalFile(QFileInfo(absolute).absolutePath()));
                         // The watcher has no parent, so it must delete itself, and later, since
                         // it is still emitting this signal.
                         finished->deleteLater();
                     });
}

} // namespace Quillora
