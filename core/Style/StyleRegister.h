#pragma once

#include "Style/StyleProfile.h"

#include <QtCore/QString>

#include <array>
#include <optional>

namespace Quillora {

// How much the polisher may rewrite what the user said. `off` runs no model at all.
enum class StyleRegister { off, verbatim, clean, formal };

namespace StyleRegisters {
// Every register in declaration order (also the order of the register cards).
inline constexpr std::array<StyleRegister, 4> allCases {
    StyleRegister::off, StyleRegister::verbatim, StyleRegister::clean, StyleRegister::formal
};
} // namespace StyleRegisters

QString toString(StyleRegister value);
// Exact, case-sensitive match of a raw value.
std::optional<StyleRegister> styleRegisterFromString(const QString &raw);

// The profile handed to the model; none for `off`.
std::optional<StyleProfile> profile(StyleRegister value);
bool runsModel(StyleRegister value);
bool allowsStructure(StyleRegister value);
QString title(StyleRegister value);
QString cardLabel(StyleRegister value);
QString detail(StyleRegister value);

} // namespace Quillora
