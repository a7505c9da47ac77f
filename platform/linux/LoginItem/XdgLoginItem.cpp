/*
 * Starts the program at login through an XDG autostart entry, a desktop file whose Exec line names
 * the executable. The file itself is the only record of the setting: isEnabled() reads it afresh
 * on each call, and set() relies on that both to skip needless work and to confirm its result.
 */
#include "XdgLoginItem.h"

#include "Base/Files.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

Q_LOGGING_CATEGORY(loginItemLog, "io.quillora.app.loginItem")

QString quotedExec(const QString &path)
{
    // The desktop entry format's quoting: the path in double quotes, with \ " ` $ escaped.
    QString escaped;
    for (const QChar c : path) {
        if (c == u'\\' || c == u'"' || c == u'`' || c == u'$')
            escaped += u'\\';
        escaped += c;
    }
    return u'"' + escaped + u'"';
}

} // namespace

XdgLoginItem::XdgLoginItem(QString executable)
    : m_executable(std::move(executable))
{
    // Qt knows this path only once a QCoreApplication exists; built earlier, the path stays empty
    // and availability() says no.
    if (m_executable.isEmpty())
        m_executable = QCoreApplication::applicationFilePath();
}

QString XdgLoginItem::entryPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset, as the base directory specification asks.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + u"/.config"_s;
    return config + u"/autostart/quillora.desktop"_s;
}

Availability XdgLoginItem::availability() const
{
    if (m_executable.isEmpty())
        return Availability::no(u"The program's own location is unknown."_s);
    return Availability::yes();
}

bool XdgLoginItem::isEnabled() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool names = false;
    bool hidden = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Only the start is compared, so arguments may follow the path. The closing quote keeps
        // longer names out: for /opt/q, `Exec="/opt/q" -x` matches and `Exec="/opt/q2"` does not.
        if (line.startsWith(u"Exec="_s))
            names = line.mid(5).startsWith(quotedExec(m_executable));
        else if (line == u"Hidden=true"_s)
            hidden = true;
    }
    return names && !hidden;
}

ActionResult XdgLoginItem::set(bool on)
{
    // Turning off leaves alone an entry that is hidden or names another executable, since it
    // already counts as off. Turning on replaces such an entry whole, Hidden line included.
    if (on == isEnabled())
        return ActionResult::ok;
    const QString path = entryPath();
    if (on) {
        const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Quillora\n"
                                 "Comment=Dictation in every application\nExec="
            + quotedExec(m_executable).toUtf8()
            + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
        try {
            Files::writeAtomically(path, entry);
        } catch (const std::exception &error) {
            qCWarning(loginItemLog, "login item %s failed: %s", "register", error.what());
            return ActionResult::failed;
        }
    } else if (!QFile::remove(path)) {
        qCWarning(loginItemLog, "login item %s failed: %s", "unregister",
                  qPrintable(u"cannot remove "_s + path));
        return ActionResult::failed;
    }
    return isEnabled() == on ? ActionResult::ok : ActionResult::failed;
}

} // namespace Quillora
