#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace Quillora {

// Upper-case 8-4-4-4-12 text, no braces.
QString uuidText(const QUuid &uuid);
// Accepts exactly the 8-4-4-4-12 form (any case); anything else is nullopt.
std::optional<QUuid> parseUuid(QStringView text);

} // namespace Quillora
