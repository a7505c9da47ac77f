#pragma once

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Quillora {

// A stored list of application identifiers as it is meant now: an identifier an earlier version
// wrote reads as the identifiers `earlier` names for it; every other one stays as it was stored.
inline QSet<QString> renamedIdentifiers(const QSet<QString> &stored,
                                        const QHash<QString, QStringList> &earlier)
{
    QSet<QString> result;
    for (const QString &identifier : stored) {
        if (const auto meant = earlier.find(identifier); meant != earlier.end()) {
            for (const QString &now : *meant)
                result.insert(now);
        } else {
            result.insert(identifier);
        }
    }
    return result;
}

} // namespace Quillora
