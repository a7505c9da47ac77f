#include "Browser.h"

#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <algorithm>
#include <memory>
#include <utility>

namespace Quillora::Browser {

void open(const QUrl &url, const Options &options, QObject *context,
          std::function<void(bool opened)> done)
{
    const QString program = options.program.isEmpty()
        ? QStandardPaths::findExecutable(QStringLiteral("xdg-open"))
        : options.program;
    if (program.isEmpty()) {
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
        return;
    }
    // A shell in between waits for xdg-open only as long as it may, then leaves it running on its
    // own: ending the shell (this application quitting) never ends the browser.
    const QString waiting = QStringLiteral("\"$0\" \"$1\" </dev/null >/dev/null 2>&1 & opener=$!\n"
                                           "ticks=$2\n"
                                           "while kill -0 \"$opener\" 2>/dev/null; do\n"
                                           "  [ \"$ticks\" -le 0 ] && exit 0\n"
                                           "  ticks=$((ticks - 1)); sleep 0.1\n"
                                           "done\n"
                                           "wait \"$opener\"\n");
    // The process belongs to nobody: a receiver (or the application) going away must not end
    // the shell, which would print a complaint on the terminal. It deletes itself when it ends.
    auto *process = new QProcess;
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    const QPointer<QObject> receiver(context);
    auto report = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto answer = [report, receiver](bool opened) {
        if (auto call = std::exchange(*report, nullptr); call && receiver)
            call(opened);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         answer(status == QProcess::NormalExit && exitCode == 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         answer(false);
                     });
    process->start(QStringLiteral("/bin/sh"),
                   { QStringLiteral("-c"), waiting, program, url.toString(QUrl::FullyEncoded),
                     QString::number(std::max(1, options.patienceMilliseconds / 100)) });
}

} // namespace Quillora::Browser
