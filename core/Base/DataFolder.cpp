/*
 * Builds paths by joining strings only, so neither function checks that the folder or file exists.
 */
#include "DataFolder.h"

#include <QtCore/QStandardPaths>

namespace Quillora {

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Quillora");
}

QString dataFilePath(const QString &fileName)
{
    return dataFolder() + QLatin1Char('/') + fileName;
}

} // namespace Quillora
