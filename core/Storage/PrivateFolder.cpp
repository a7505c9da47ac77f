/*
 * Has Files::narrowToOwner do the whole change and turns its result into log lines, so the caller
 * learns nothing from the call itself.
 */
#include "Storage/PrivateFolder.h"

#include "Base/Files.h"
#include "Diagnostics/DiagnosticsLog.h"

#include <QtCore/QFileInfo>

namespace Quillora {

void narrowDataFolder(const QString &folder)
{
    Files::Narrowing narrowing;
    try {
        narrowing = Files::narrowToOwner(folder);
    } catch (const Files::FileError &error) {
        // A throw leaves no result to report, so the function returns here; problems with single
        // entries arrive in narrowing.failures instead and are logged below.
        DiagnosticsLog::always(QStringLiteral("the data folder could not be made private: ")
                               + error.description());
        return;
    }
    if (narrowing.narrowed > 0) {
        // The second placeholder finishes the word: 1 gives "1 entry", 3 gives "3 entries".
        DiagnosticsLog::record(
            QStringLiteral("storage · took back from other users %1 entr%2 "
                           "of the data folder")
                .arg(narrowing.narrowed)
                .arg(narrowing.narrowed == 1 ? QStringLiteral("y") : QStringLiteral("ies")));
    }
    for (const QString &aside : std::as_const(narrowing.keptAside)) {
        DiagnosticsLog::record(
            QStringLiteral("storage · kept aside what another user put in the data folder, as ")
            + QFileInfo(aside).fileName());
    }
    for (const QString &failure : std::as_const(narrowing.failures))
        DiagnosticsLog::always(QStringLiteral("the data folder is not private: ") + failure);
}

} // namespace Quillora
