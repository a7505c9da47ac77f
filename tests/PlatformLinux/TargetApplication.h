#pragma once

#include <QtCore/QProcess>
#include <QtCore/QString>

#include <map>

namespace Quillora::Tests {

// The target application, steered line by line over its standard input. While it waits for an
// answer, this process keeps handling its own events: the target may be asking it for the
// clipboard's data before it can answer.
class TargetApplication final {
public:
    explicit TargetApplication(QProcess *process)
        : m_process(process)
    {
    }
    QString ask(const QString &command);
    // The text of a field, unquoted.
    QString text(const QString &field);
    // The clipboard's formats and their bytes, as the target reads them.
    std::map<QString, QByteArray> clipboardFormats();
    qint64 processID() const { return m_process->processId(); }

private:
    QProcess *m_process;
};

} // namespace Quillora::Tests
