#pragma once

#include <QtCore/QObject>

namespace Quillora {

// Turns SIGTERM, SIGINT and SIGHUP into a signal on the main thread, so that the application
// ends as on "Quit" (temporary files and folders go with it) rather than being cut off. The
// signal handler only writes one byte to a pipe; received() is emitted on the main thread, once
// per delivery. One per process, made by the application's main function.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);

Q_SIGNALS:
    void received();
};

} // namespace Quillora
