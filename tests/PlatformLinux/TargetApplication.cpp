/*
 * Starts the test target inside a desktop session and talks to it through its standard input and
 * output, one line out and one line back. The other queries go through ask(), which pairs each
 * command with the next line read, and decode the JSON in its answer.
 */
#include "TargetApplication.h"

#include "DesktopSession.h"

#include "support/RunTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Qt::StringLiterals;

namespace Quillora::Tests {

TargetApplication *TargetApplication::launch(DesktopSession &session, QString *why,
                                             const QStringList &arguments)
{
    // Both starts run, display first, before the loop looks at either result; the first reason
    // found is reported.
    for (const QString &reason : { session.startDisplay(), session.startAccessibilityBus() }) {
        if (!reason.isEmpty()) {
            *why = reason;
            return nullptr;
        }
    }
    const QString program = QCoreApplication::applicationDirPath() + u"/quillora-test-target"_s;
    if (!QFile::exists(program)) {
        *why = u"the target application was not built"_s;
        return nullptr;
    }
    QProcessEnvironment xcb;
    xcb.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    QProcess *process = session.spawn(program, arguments, xcb);
    if (!process) {
        *why = u"the target application did not start"_s;
        return nullptr;
    }
    process->setProcessChannelMode(QProcess::SeparateChannels);
    return new TargetApplication(process);
}

QString TargetApplication::ask(const QString &command)
{
    m_process->write(command.toUtf8() + '\n');
    m_process->waitForBytesWritten(2000);
    QDeadlineTimer deadline(30000);
    // Short waits alternate with event handling until a whole line is there. After 30 seconds
    // without one, the caller gets what has arrived, possibly an empty string.
    while (!m_process->canReadLine() && !deadline.hasExpired()) {
        processPendingEvents(1);
        m_process->waitForReadyRead(5);
    }
    return QString::fromUtf8(m_process->readLine()).trimmed();
}

void TargetApplication::quit()
{
    m_process->closeWriteChannel();
    m_process->waitForFinished(5000);
}

QString TargetApplication::text(const QString &field)
{
    const QString answer = ask(u"text "_s + field);
    // The answer is a bare JSON string, and fromJson() takes only an array or object at the top,
    // so brackets make it a one-element array: "a" becomes ["a"].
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
