#pragma once

#include <QtCore/QProcess>
#include <QtCore/QString>

#include <map>

namespace Quillora::Tests {

class DesktopSession;

// The target application, steered line by line over its standard input. While it waits for an
// answer, this process keeps handling its own events: the target may be asking it for the
// clipboard's data before it can answer.
class TargetApplication final {
public:
    explicit TargetApplication(QProcess *process)
        : m_process(process)
    {
    }
    // Starts the display and the accessibility bus of `session`, then the test target on them as
    // a real X11 window (so the toolkit's accessibility bridge is loaded), given `arguments`.
    // Null, with `why` set, when any of it cannot run here. The caller owns the result.
    static TargetApplication *launch(DesktopSession &session, QString *why,
                                     const QStringList &arguments = {});
    QString ask(const QString &command);
    // The text of a field, unquoted.
    QString text(const QString &field);
    // The clipboard's formats and their bytes, as the target reads them.
    std::map<QString, QByteArray> clipboardFormats();
    qint64 processID() const { return m_process->processId(); }
    // Ends the target as its input closes, and waits for it.
    void quit();

private:
    QProcess *m_process;
};

} // namespace Quillora::Tests
