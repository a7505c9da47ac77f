/*
 * Checks how hotkeys that the desktop already uses are read and then matched against a shortcut.
 * entry() and domain() build the nested maps of the symbolic hotkeys settings,
 * SymbolicHotkeyReader::parse turns such a map into records of id, key, modifier mask and enabled
 * flag, and SystemHotkeyCatalog::collision names the record that a binding would clash with. The
 * last test takes the whole reading path through a fake source that is filled by domain name.
 */
#include "Shortcuts/SystemHotkeys.h"

#include "Platform.h"
#include "fake/FakeSystemHotkeysSource.h"

#include "support/ShortcutKeys.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Tests::mod;

// Passing std::nullopt leaves the "enabled" key out altogether, which the reader must treat
// differently from a stored 0. Of the three parameters, the second and third end up in the record
// as key and modifier mask.
QVariantMap entry(QVariantList parameters, std::optional<QVariant> enabled = QVariant(1))
{
    QVariantMap e { { u"value"_s,
                      QVariantMap { { u"parameters"_s, parameters },
                                    { u"type"_s, u"standard"_s } } } };
    if (enabled)
        e.insert(u"enabled"_s, *enabled);
    return e;
}

QVariantMap domain(QVariantMap hotkeys)
{
    return QVariantMap { { u"AppleSymbolicHotKeys"_s, hotkeys } };
}

ShortcutBinding press(std::initializer_list<KeyRef> keys)
{
    return ShortcutBinding(keys, ShortcutGesture::press);
}

TEST(SymbolicHotkeyReader, ParsesWellFormedEntriesAndSkipsTheRest)
{
    // Ids are parsed as numbers, so "+7" becomes 7, while letters, an empty string, a lone sign
    // and a number too large for the id are skipped. Entry 60 has no enabled flag and 61 has one
    // that is not a number; both count as enabled, and only the 0 of entry 65 turns a record off.
    const QVariantMap hotkeys {
        { u"64"_s, entry({ 65535, 49, 1048576 }) },
        { u"65"_s, entry({ 65535, 49, 1572864 }, QVariant(0)) },
        { u"60"_s, entry({ 32, 49, 262144 }, std::nullopt) },
        { u"61"_s, entry({ 32, 49, 786432 }, QVariant(u"yes"_s)) },
        { u"+7"_s, entry({ 65535, 120, 8650752 }, QVariant(true)) },
        { u"abc"_s, entry({ 65535, 49, 1048576 }) },
        { u""_s, entry({ 65535, 49, 1048576 }) },
        { u"-"_s, entry({ 65535, 49, 1048576 }) },
        { u"99999999999999999999"_s, entry({ 65535, 49, 1048576 }) },
        { u"28"_s, entry({ 65535, 20 }) },
        { u"29"_s, entry({ 65535, u"x"_s, 0 }) },
        { u"30"_s, QVariant(u"not a dictionary"_s) },
        { u"31"_s, QVariantMap { { u"value"_s, u"flat"_s } } },
    };
    QList<SystemHotkeyRecord> records = SymbolicHotkeyReader::parse(domain(hotkeys));
    // Sorting by id keeps the comparison independent of the order in which parse returns the
    // records.
    std::sort(records.begin(), records.end(), [](auto &a, auto &b) { return a.id < b.id; });
    const QList<SystemHotkeyRecord> expected = {
        { 7, 120, 8650752, true }, { 60, 49, 262144, true },   { 61, 49, 786432, true },
        { 64, 49, 1048576, true }, { 65, 49, 1572864, false },
    };
    EXPECT_EQ(records, expected);

    // An absent domain, an empty one and one whose hotkeys are not a map all give an empty list,
    // not an error.
    EXPECT_TRUE(SymbolicHotkeyReader::parse(std::nullopt).isEmpty());
    EXPECT_TRUE(SymbolicHotkeyReader::parse(QVariantMap {}).isEmpty());
    EXPECT_TRUE(
        SymbolicHotkeyReader::parse(QVariantMap { { u"AppleSymbolicHotKeys"_s, 3 } }).isEmpty());
}

TEST(SystemHotkeyCatalog, CollisionsIgnoreSidesAndNeedExactKeys)
{
    // The mask 1048576 is the single bit 1 << 20 and says nothing about left or right, so the
    // right Command key matches it.
    const QList<SystemHotkeyRecord> spotlight = { { 64, 49, 1048576, true } };
    const KeyRef space = KeyRef::key(49);
    const KeyRef rightCommand = mod(Modifier::command, KeySide::right);
    const KeyRef shift = mod(Modifier::shift, KeySide::left);

    EXPECT_EQ(SystemHotkeyCatalog::collision(press({ rightCommand, space }), spotlight),
              u"Spotlight"_s);
    // Only what the desktop keeps is named: no built-in use is assumed.
    EXPECT_EQ(SystemHotkeyCatalog::collision(press({ rightCommand, shift, space }), spotlight),
              std::nullopt);
    // The same keys as the first check, but the record is disabled and so holds nothing.
    EXPECT_EQ(SystemHotkeyCatalog::collision(press({ rightCommand, space }),
                                             { { 64, 49, 1048576, false } }),
              std::nullopt);
    EXPECT_EQ(SystemHotkeyCatalog::collision(press({ rightCommand, space }), {}), std::nullopt);
    EXPECT_EQ(SystemHotkeyCatalog::collision(press({ KeyRef::key(63) }), {}), std::nullopt);
    // A shortcut the desktop names itself needs no catalogued id.
    EXPECT_EQ(SystemHotkeyCatalog::collision(
                  press({ rightCommand, space }),
                  { { 0, 49, 1048576, true, u"GNOME's “Switch input source”"_s } }),
              u"GNOME's “Switch input source”"_s);
    // A mask of 0 matches a binding without modifiers, so a single key can collide too.
    EXPECT_EQ(SystemHotkeyCatalog::collision(press({ KeyRef::key(63) }), { { 164, 63, 0, true } }),
              u"Do Not Disturb"_s);
    // A binding without keys collides with nothing, even when there are records to compare.
    EXPECT_EQ(
        SystemHotkeyCatalog::collision(ShortcutBinding::empty(ShortcutGesture::press), spotlight),
        std::nullopt);
    EXPECT_EQ(SystemHotkeyCatalog::collision(press({ KeyRef::key(105) }), { { 15, 105, 0, true } }),
              std::nullopt)
        << "an uncatalogued id is never reported";
    // A record whose key is -1 has no key to match, whatever its id.
    EXPECT_EQ(SystemHotkeyCatalog::collision(press({ KeyRef::key(105) }), { { 52, -1, 0, true } }),
              std::nullopt);

    // An extra bit outside the table is ignored.
    const QList<SystemHotkeyRecord> spaceLeft = { { 79, 123, 262144 | 0x800000, true } };
    EXPECT_EQ(SystemHotkeyCatalog::collision(
                  press({ mod(Modifier::control, KeySide::left), KeyRef::key(123) }), spaceLeft),
              u"Move one space left"_s);

    // Both records match key 105 without modifiers, yet a single name comes back.
    const QList<SystemHotkeyRecord> twins = { { 28, 105, 0, true }, { 29, 105, 0, true } };
    EXPECT_EQ(SystemHotkeyCatalog::collision(press({ KeyRef::key(105) }), twins),
              u"Screenshot to file"_s);
}

TEST(SystemHotkeysSource, ReadsTheSymbolicHotkeysDomain)
{
    FakeSystemHotkeysSource source;
    EXPECT_TRUE(source.readSystemHotkeys().isEmpty());
    source.setDomain(u"com.apple.symbolichotkeys"_s,
                     domain({ { u"64"_s, entry({ 65535, 49, 1048576 }) } }));
    EXPECT_EQ(source.readSystemHotkeys(),
              (QList<SystemHotkeyRecord> { { 64, 49, 1048576, true } }));
    // The fake notes which domains it was asked for, which proves that the source looks under this
    // exact name.
    EXPECT_EQ(source.requestedNames().last(), u"com.apple.symbolichotkeys"_s);
    EXPECT_TRUE(createPlatform().systemHotkeys->readSystemHotkeys().isEmpty());
}

} // namespace
