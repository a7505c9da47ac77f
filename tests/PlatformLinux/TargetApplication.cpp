#include "TargetApplication.h"

#include "support/RunTask.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Qt::StringLiterals;

namespace Quillora::Tests {

QString TargetApplication::ask(const QString &command)
{
    m_process->write(command.toUtf8() + '\n');
    m_process->waitForBytesWritten(2000);
    QDeadlineTimer deadline(5000);
    while (!m_process->canReadLine() && !deadline.hasExpired()) {
        processPendingEvents(1);
        m_process->waitForReadyRead(5);
    }
    return QString::fromUtf8(m_process->readLine()).trimmed();
}

QString TargetApplication::text(const QString &field)
{
    const QString answer = ask(u"text "_s + field);
    return QJsonDocument::fromJson(QString(u'[' + answer + u']').toUtf8()).array().at(0).toString();
}

std::map<QString, QByteArray> TargetApplication::clipboardFormats()
{
    const QJsonObject object
        = QJsonDocument::fromJson(ask(u"clipboard-formats"_s).toUtf8()).object();
    std::map<QString, QByteArray> formats;
    for (auto it = object.begin(); it != object.end(); ++it)
        formats[it.key()] = QByteArray::fromBase64(it.value().toString().toLatin1());
    return formats;
}

} // namespace Quillora::Tests
