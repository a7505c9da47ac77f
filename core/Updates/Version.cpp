/*
 * Builds the version text from the compiled-in version and build number, with a fallback for an
 * empty version.
 */
#include "Updates/Version.h"

namespace Quillora {

QString Version::orDefault(const QString &version)
{
    return version.isEmpty() ? QStringLiteral("1.0.0") : version;
}

QString Version::current()
{
    return orDefault(QStringLiteral(QUILLORA_VERSION));
}

QString BuildIdentity::version(const QString &shortVersion, const QString &build)
{
    const QString version = Version::orDefault(shortVersion);
    // "1.4.2" with "87" gives "1.4.2 (87)"; the comparison uses the defaulted version.
    if (build.isEmpty() || build == version)
        return version;
    return version + QStringLiteral(" (") + build + u')';
}

QString BuildIdentity::version()
{
    return version(Version::current(), QStringLiteral(QUILLORA_BUILD_NUMBER));
}

} // namespace Quillora
