/*
 * Copies the process environment into a hash once and answers lookups from that copy, so later
 * changes to the process's variables are not seen.
 */
#include "Environment.h"

#include <QtCore/QProcessEnvironment>

namespace Quillora {

Environment Environment::system()
{
    const QProcessEnvironment process = QProcessEnvironment::systemEnvironment();
    QHash<QString, QString> values;
    const QStringList keys = process.keys();
    for (const QString &key : keys)
        values.insert(key, process.value(key));
    return Environment(std::move(values));
}

std::optional<QString> Environment::value(const QString &name) const
{
    // A variable set to an empty string is still found, unlike an unset one.
    const auto it = m_values.constFind(name);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

} // namespace Quillora
