#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace Quillora {

// The 13 languages the interface can speak, in the order of the account page's picker.
enum class InterfaceLocale {
    English,
    German,
    Spanish,
    Portuguese,
    Danish,
    French,
    Italian,
    Norwegian,
    Dutch,
    Polish,
    Russian,
    Swedish,
    Ukrainian,
};

namespace InterfaceLocales {

inline constexpr InterfaceLocale fallback = InterfaceLocale::English;

const QList<InterfaceLocale> &allCases();
// The two-letter code ("en", "nb", …), also the value's stored form.
QString rawValue(InterfaceLocale locale);
QString nativeName(InterfaceLocale locale);
// Exact match of one of the codes; nothing else ("DE", "de-AT", " de" give nothing).
std::optional<InterfaceLocale> fromRawValue(const QString &rawValue);
// A loose language code: spaces and tabs trimmed, lower-cased, the first piece before "-" or
// "_" taken. Nothing for an absent or empty code or one that names none of the 13.
std::optional<InterfaceLocale> fromCode(const std::optional<QString> &code);
// The first entry of the preferred-languages list that names an interface language, else English.
InterfaceLocale fromSystem(const QStringList &preferred);

} // namespace InterfaceLocales
} // namespace Quillora
