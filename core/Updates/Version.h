#pragma once

#include <QtCore/QString>

namespace Quillora {

namespace Version {
// This build's version ("1.4.2"); "1.0.0" when the build names none.
QString current();
// The given version, or "1.0.0" when it is empty.
QString orDefault(const QString &version);
} // namespace Version

// The version text of the About page and the settings index's footer.
namespace BuildIdentity {
// The short version, followed by " (build)" when the build is there and says something else.
QString version(const QString &shortVersion, const QString &build);
// This build's.
QString version();
} // namespace BuildIdentity

} // namespace Quillora
