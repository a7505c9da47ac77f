#include "Storage/JsonFileStore.h"

#include "Base/Files.h"
#include "Diagnostics/DiagnosticsLog.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace Quillora {

namespace {

// One policy for every store: an incident (a file the user may miss) reaches the system log
// whether or not diagnostics are on, and the diagnostics file when they are. Only file names
// and error descriptions are written, never the content.
void logIncident(const QString &message)
{
    DiagnosticsLog::always(message);
    DiagnosticsLog::diag(message);
}

} // namespace

JsonFileStore::JsonFileStore(QString folder, QString fileName, Options options, Check check)
    : m_folder(std::move(folder))
    , m_fileName(std::move(fileName))
    , m_options(options)
    , m_check(std::move(check))
{
}

void JsonFileStore::removeLeftovers()
{
    // The temporaries lie beside the file the writes went to, behind a link its target.
    const QFileInfo written(Files::resolveLinksWithin(path(), m_folder));
    const int removed
        = Files::removeLeftoverTemporaries(written.absolutePath(), written.fileName());
    if (removed > 0) {
        DiagnosticsLog::diag(QStringLiteral("storage · removed %1 unfinished write%2 of %3")
                                 .arg(QString::number(removed),
                                      removed == 1 ? QString() : QStringLiteral("s"), m_fileName));
    }
}

QString JsonFileStore::path() const
{
    return m_folder + QLatin1Char('/') + m_fileName;
}

std::optional<QByteArray> JsonFileStore::read()
{
    if (!m_hasRead)
        removeLeftovers();
    m_hasRead = true;
    std::optional<QByteArray> bytes;
    try {
        bytes = Files::readIfExists(path(), m_options.maximumBytes);
    } catch (const Files::FileError &error) {
        markUnusable(error.description());
        return std::nullopt;
    }
    if (!bytes || (bytes->isEmpty() && m_options.emptyIsMissing)) {
        m_state = LoadState::missing;
        DiagnosticsLog::diag(
            QStringLiteral("storage · %1 %2, using the defaults")
                .arg(m_fileName,
                     bytes ? QStringLiteral("is empty") : QStringLiteral("is missing")));
        return std::nullopt;
    }
    m_state = LoadState::ok;
    return bytes;
}

void JsonFileStore::markUnusable(const QString &reason)
{
    m_hasRead = true;
    m_state = LoadState::unusable;
    logIncident(QStringLiteral("storage · %1 cannot be used (%2); using the defaults, the file is "
                               "kept aside before the next save")
                    .arg(m_fileName, reason));
}

void JsonFileStore::judgeBeforeChanging()
{
    // Saving before loading: the file on disk is judged by the store's own rule first.
    if (m_hasRead)
        return;
    if (const std::optional<QByteArray> existing = read(); existing && m_check) {
        try {
            m_check(*existing);
        } catch (const Error &error) {
            markUnusable(error.description());
        }
    }
}

void JsonFileStore::keepAsideIfUnusable()
{
    if (m_state != LoadState::unusable)
        return;
    // Throws when the file cannot be moved: then nothing is written over it.
    const QString aside = Files::keepAsideUnreadable(
        path(), Files::WriteOptions { .secret = m_options.secret }, m_folder);
    if (!aside.isEmpty()) {
        logIncident(QStringLiteral("storage · kept the unusable %1 aside as %2")
                        .arg(m_fileName, QFileInfo(aside).fileName()));
    }
    m_state = LoadState::missing;
}

void JsonFileStore::save(const QByteArray &bytes)
{
    judgeBeforeChanging();
    try {
        keepAsideIfUnusable();
        Files::writeAtomically(path(), bytes, Files::WriteOptions { .secret = m_options.secret },
                               m_folder);
        m_state = LoadState::ok;
        m_hasRead = true;
    } catch (const Files::FileError &error) {
        logIncident(
            QStringLiteral("storage · %1 not saved: %2").arg(m_fileName, error.description()));
        throw;
    }
}

bool JsonFileStore::remove()
{
    // An unusable file is not the store's to destroy either: it leaves its name for the copy
    // kept aside, as it would before a save.
    judgeBeforeChanging();
    try {
        keepAsideIfUnusable();
    } catch (const Files::FileError &error) {
        logIncident(
            QStringLiteral("storage · %1 not removed: %2").arg(m_fileName, error.description()));
        return false;
    }
    // Behind a link the linked file goes, as writes go there: forgetting must really forget. A
    // link out of the folder goes itself; what it points to was never written by the store.
    QFile file(Files::resolveLinksWithin(path(), m_folder));
    if ((!file.exists() && !QFileInfo(file.fileName()).isSymLink()) || file.remove()) {
        m_state = LoadState::missing;
        return true;
    }
    logIncident(QStringLiteral("storage · %1 not removed: %2").arg(m_fileName, file.errorString()));
    return false;
}

} // namespace Quillora
