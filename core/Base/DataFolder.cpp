#include "DataFolder.h"

#include <QtCore/QStandardPaths>

namespace Quillora {

namespace {
QString &overridePath()
{
    static QString path;
    return path;
}
} // namespace

QString dataFolder()
{
    if (!overridePath().isEmpty())
        return overridePath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Quillora");
}

QString dataFilePath(const QString &fileName)
{
    return dataFolder() + QLatin1Char('/') + fileName;
}

void setDataFolderOverride(const QString &path)
{
    overridePath() = path;
}

} // namespace Quillora
