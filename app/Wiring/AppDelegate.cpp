#include "app/Wiring/AppDelegate.h"

#include "Account/AccountStore.h"
#include "Base/Json.h"
#include "Base/Text.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "InstanceGate.h"
#include "Onboarding/ApplicationRestart.h"
#include "Service/QuilloraSession.h"
#include "Service/SignInHandoff.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QThread>

namespace Quillora {

namespace {

QJsonArray textArray(const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return array;
}

// What a start that could not hand over to the running copy tells its terminal and the log.
QString notHandedOver(InstanceGate::Delivery delivery, std::optional<qint64> process)
{
    const QString running = process ? QStringLiteral("Quillora is already running (process ")
            + QString::number(*process) + QStringLiteral(")")
                                    : QStringLiteral("Quillora is already running");
    switch (delivery) {
    case InstanceGate::Delivery::taken:
        break;
    case InstanceGate::Delivery::stopped:
        return running
            + QStringLiteral(" but is stopped, so this start ends. The running copy takes this "
                             "start's request when it continues.");
    case InstanceGate::Delivery::unanswered:
        return running
            + QStringLiteral(" but did not answer, so this start ends. The running copy takes this "
                             "start's request if it recovers; if it stays unresponsive, quit it "
                             "and start Quillora again.");
    case InstanceGate::Delivery::unreachable:
        return running
            + QStringLiteral(" but takes no requests from other starts, so this start ends. Quit "
                             "it and start Quillora again.");
    }
    return QString();
}

} // namespace

AppDelegate::AppDelegate(QString dataFolder, InstanceGate &gate, QObject *parent)
    : QObject(parent)
    , m_dataFolder(std::move(dataFolder))
    , m_gate(gate)
{
}

AppDelegate::~AppDelegate() = default;

QList<QUrl> AppDelegate::callbackURLs(const QStringList &arguments)
{
    QList<QUrl> urls;
    for (const QString &argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && Text::lowercased(url.scheme()) == u"quillora")
            urls.append(url);
    }
    return urls;
}

bool AppDelegate::confirmRestart(const Environment &environment, const QString &dataFolder,
                                 double seconds)
{
    if (!environment.value(ApplicationRestart::handshakeVariable))
        return true;
    ApplicationRestart::confirmRunning(environment);
    const QDeadlineTimer deadline(std::chrono::milliseconds(qint64(seconds * 1000)));
    while (InstanceGate::isHeld(dataFolder)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool AppDelegate::finishLaunching(const QStringList &arguments)
{
    m_arguments = arguments.mid(1);
    if (m_gate.claim() == InstanceGate::Role::running) {
        connect(&m_gate, &InstanceGate::messageReceived, this, &AppDelegate::receive);
        return true;
    }
    m_isYielding = true;

    // Parked first: the file outlives a running copy that quits before reading its socket, and
    // the next launch takes the callback from there.
    QStringList stashed;
    QStringList hosts;
    const QString parking = SignInHandoff::defaultFilePath(m_dataFolder);
    for (const QUrl &url : callbackURLs(m_arguments)) {
        if (!SignInHandoff::stash(url, parking))
            continue;
        stashed.append(url.toString(QUrl::FullyEncoded));
        hosts.append(url.host().isEmpty() ? QStringLiteral("?") : url.host());
    }
    QJsonObject message;
    message.insert(QStringLiteral("arguments"), textArray(m_arguments));
    message.insert(QStringLiteral("stashed"), textArray(stashed));
    // The launcher's startup id goes along, so the running copy can use its time to come forward.
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    if (!startupId.isEmpty())
        message.insert(QStringLiteral("startupId"), QString::fromUtf8(startupId));
    // Forwarded only once the running copy said it took the message: it reads the parked
    // callbacks when it does. Otherwise they wait in the file for the running copy's next hand-over
    // or start, and the log says so rather than claim a delivery nobody received.
    const InstanceGate::Delivery delivery = m_gate.handOver(Json::serializeCompact(message));
    const bool taken = delivery == InstanceGate::Delivery::taken;
    // Said on the terminal and kept in the log: a start that ends without a word looks like one
    // that did nothing.
    if (!taken) {
        const QString words = notHandedOver(delivery, m_gate.runningProcess());
        DiagnosticsLog::always(words);
        DiagnosticsLog::record(words);
    }
    for (const QString &host : std::as_const(hosts)) {
        AccountStore::signInLog(taken ? QStringLiteral("open urls: forwarded host=") + host
                                        + QStringLiteral(" to incumbent")
                                      : QStringLiteral("open urls: parked host=") + host
                                        + QStringLiteral(", the running copy did not answer"));
    }
    return false;
}

void AppDelegate::start(AccountStore &account, QuilloraSession &session, Environment environment)
{
    m_account = &account;
    m_session = &session;

    drainParkedCallbacks();
    const QList<QUrl> ownCallbacks = callbackURLs(m_arguments);
    if (!ownCallbacks.isEmpty())
        openURLs(ownCallbacks);
    launchTask(std::move(environment));
    // A launch to open a link shows only what the link brings; a plain one shows the window.
    if (ownCallbacks.isEmpty())
        Q_EMIT presentIfReadyRequested();
}

QCoro::Task<> AppDelegate::launchTask(Environment environment)
{
    const QPointer<AppDelegate> self(this);
    const QPointer<QuilloraSession> session = m_session;
    if (!session)
        co_return;
    // Neither result matters here: the account store applies the account's language when it
    // takes the launch read below.
    const bool signedIn = co_await session->signInFromEnvironmentIfNeeded(environment);
    Q_UNUSED(signedIn)
    if (!session)
        co_return;
    const std::optional<QuilloraAccountSummary> summary = co_await session->readAccountAtLaunch();
    if (!self)
        co_return;
    // The account store learns what the launch read found: signed in, with the account, or
    // signed out because the service no longer takes the stored session.
    if (m_account)
        m_account->takeLaunchSummary(summary);
    Q_EMIT vocabularySyncRequested();
}

void AppDelegate::openURLs(const QList<QUrl> &urls)
{
    if (!m_account)
        return;
    for (const QUrl &url : urls) {
        if (m_account->handleCallback(url)) {
            Q_EMIT presentRequested();
            return;
        }
    }
}

void AppDelegate::becameActive()
{
    drainParkedCallbacks();
    Q_EMIT vocabularySyncScheduled(0.2);
}

void AppDelegate::drainParkedCallbacks()
{
    if (!m_account)
        return;
    for (const QUrl &url : SignInHandoff::drain(SignInHandoff::defaultFilePath(m_dataFolder))) {
        if (m_account->handleCallback(url))
            Q_EMIT presentRequested();
    }
}

void AppDelegate::receive(const QByteArray &message)
{
    QStringList arguments;
    QStringList stashed;
    QString startupId;
    try {
        const QJsonObject object = Json::parseObject(message);
        if (const QJsonValue id = object.value(QStringLiteral("startupId")); id.isString())
            startupId = id.toString();
        for (const QJsonValue &value : Json::requireArray(object, QStringLiteral("arguments")))
            arguments.append(Json::toString(value));
        for (const QJsonValue &value : Json::requireArray(object, QStringLiteral("stashed")))
            stashed.append(Json::toString(value));
    } catch (const Json::DecodeError &) {
        return;
    }
    // Callbacks the other copy could not park travel in the message instead.
    QList<QUrl> unparked;
    for (const QUrl &url : callbackURLs(arguments)) {
        if (!stashed.contains(url.toString(QUrl::FullyEncoded)))
            unparked.append(url);
    }
    const bool bringsCallbacks = !callbackURLs(arguments).isEmpty();
    if (!startupId.isEmpty())
        Q_EMIT startupIdHanded(startupId.toUtf8());
    if (!unparked.isEmpty())
        openURLs(unparked);
    becameActive();
    // Starting the application again while it runs is asking to see it.
    if (!bringsCallbacks)
        Q_EMIT presentRequested();
}

} // namespace Quillora

#include "moc_AppDelegate.cpp"
