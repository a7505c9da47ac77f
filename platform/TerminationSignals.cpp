#include "TerminationSignals.h"

#include <QtCore/QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Quillora {

namespace {

// A signal handler may touch nothing but what it can reach without arguments: the write end of
// the pipe is the one value the process keeps for it.
int g_wakeUp = -1;

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_wakeUp, &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
        return;
    g_wakeUp = pair[0];
    auto *watcher = new QSocketNotifier(pair[1], QSocketNotifier::Read, this);
    connect(watcher, &QSocketNotifier::activated, this, [this, fd = pair[1]] {
        char drained[16];
        while (::read(fd, drained, sizeof drained) > 0) { }
        Q_EMIT received();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(signal, &action, nullptr);
}

} // namespace Quillora

#include "moc_TerminationSignals.cpp"
