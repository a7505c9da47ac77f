#pragma once

#include <QtCore/QObject>

namespace Quillora::TerminationSignals {

// Turns SIGTERM, SIGINT and SIGHUP into an ordinary quit of the event loop, so that everything
// the application holds is taken down as on "Quit": temporary files and folders go with it. The
// signal handler only writes one byte to a pipe; the quit happens on the main thread. Installed
// once, by the application's main function; `parent` owns the pipe's watcher.
void quitEventLoopOnSignals(QObject *parent);

} // namespace Quillora::TerminationSignals
