#pragma once

#include "Base/Assert.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace Quillora {

// One enumerator and the name it is stored, sent and logged under.
template<typename Enum> struct EnumName {
    Enum value;
    QStringView name;
};

// The one table that maps an enumeration to its names and back, so a name is written once:
//
//     constexpr auto kSideNames = enumNames<KeySide>({
//         { KeySide::left, u"left" },
//         { KeySide::right, u"right" },
//     });
//     static_assert(kSideNames.isOneToOne());
//
// Names compare exactly (case and spaces matter): they are keys in files and on the wire.
template<typename Enum, std::size_t N> class EnumNames final {
public:
    constexpr explicit EnumNames(const std::array<EnumName<Enum>, N> &entries)
        : m_entries(entries)
    {
    }

    // The name of `value`. A value missing from the table is a programming error: it is logged
    // and answered with an empty name.
    QString name(Enum value) const
    {
        for (const EnumName<Enum> &entry : m_entries) {
            if (entry.value == value)
                return entry.name.toString();
        }
        QUILLORA_ASSERT(!"enumerator missing from its name table", return {});
        return {};
    }

    // The enumerator called exactly `name`, or nothing.
    std::optional<Enum> value(QStringView name) const
    {
        for (const EnumName<Enum> &entry : m_entries) {
            if (entry.name == name)
                return entry.value;
        }
        return std::nullopt;
    }

    constexpr const std::array<EnumName<Enum>, N> &entries() const { return m_entries; }

    // True when no enumerator and no name appears twice; meant for a static_assert beside
    // each table.
    constexpr bool isOneToOne() const
    {
        for (std::size_t i = 0; i < N; ++i) {
            for (std::size_t j = i + 1; j < N; ++j) {
                if (m_entries[i].value == m_entries[j].value
                    || sameName(m_entries[i].name, m_entries[j].name))
                    return false;
            }
        }
        return true;
    }

private:
    static constexpr bool sameName(QStringView a, QStringView b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype k = 0; k < a.size(); ++k) {
            if (a.utf16()[k] != b.utf16()[k])
                return false;
        }
        return true;
    }

    std::array<EnumName<Enum>, N> m_entries;
};

// Builds an EnumNames from a braced list of { enumerator, u"name" } pairs.
template<typename Enum, std::size_t N>
constexpr EnumNames<Enum, N> enumNames(const EnumName<Enum> (&entries)[N])
{
    std::array<EnumName<Enum>, N> table {};
    for (std::size_t i = 0; i < N; ++i)
        table[i] = entries[i];
    return EnumNames<Enum, N>(table);
}

} // namespace Quillora
