#pragma once

#include "Style/StyleRegister.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <optional>

namespace Quillora {

// The writing category an application belongs to. `notes` is only for dictation into the
// application's own notebook and never holds applications.
enum class StyleCategory { code, messages, workChat, emailAndDocs, everythingElse, notes };

namespace StyleCategories {
// Declaration order: the order of the style room's tabs and of building the shipped placements.
inline constexpr std::array<StyleCategory, 6> allCases {
    StyleCategory::code,         StyleCategory::messages,       StyleCategory::workChat,
    StyleCategory::emailAndDocs, StyleCategory::everythingElse, StyleCategory::notes,
};

// Every shipped bundle identifier mapped to its category; built once.
const QHash<QString, StyleCategory> &shippedPlacements();
// Exact, case-sensitive lookup; nullopt for any other identifier, the empty one included.
std::optional<StyleCategory> shipped(const QString &bundleID);
} // namespace StyleCategories

QString toString(StyleCategory value);
// Exact, case-sensitive match of one of the six raw values.
std::optional<StyleCategory> styleCategoryFromString(const QString &raw);

QString title(StyleCategory value);
QString banner(StyleCategory value);
StyleRegister defaultRegister(StyleCategory value);
bool isAppCategory(StyleCategory value);
// The applications placed in the category out of the box; empty for `notes`.
const QSet<QString> &bundleIDs(StyleCategory value);
// The category's sample utterance, as a recogniser would deliver it, in the interface language
// with this code ("en", "de", "es", "pt"); every other interface language uses English.
QString previewSentence(StyleCategory value, QStringView interfaceLanguageCode);

inline size_t qHash(StyleCategory value, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace Quillora
