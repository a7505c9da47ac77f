#pragma once

// The file manager's side of a reveal: an object a test registers at
// "/org/freedesktop/FileManager1" under the service "org.freedesktop.FileManager1" on a private
// session bus (exporting its scriptable slots); it remembers what it was asked to show.

#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace Quillora::Tests {

class FakeFileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // The URIs of the items asked for, in order.
    QStringList shown;
    QString startupId;

public Q_SLOTS:
    Q_SCRIPTABLE void ShowItems(const QStringList &uris, const QString &startup)
    {
        shown += uris;
        startupId = startup;
    }
};

} // namespace Quillora::Tests
