#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <variant>

namespace Quillora {

using FormatArg = std::variant<QString, std::int64_t, double>;

// The one formatter for the system's format strings: "%@" (text), "%d", "%i", "%ld", "%lld",
// "%u", "%lu", "%llu" (integers), "%f" and "%.Nf" (decimals), "%%", and positional forms such as
// "%1$@" and "%2$d". Numbers use "." and no grouping. A missing argument formats as nothing; an
// argument of another kind is converted (an integer for "%@" prints its digits).
QString formatText(QStringView format, const QList<FormatArg> &args);

} // namespace Quillora
