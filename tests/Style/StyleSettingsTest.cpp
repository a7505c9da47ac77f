/*
 * Checks settings kept as two sparse maps, one from application to category and one from category
 * to register, where choosing the shipped or default value takes an entry out instead of storing
 * it. The codec tests cover the JSON form of the same maps. Decoding drops bad entries singly and
 * keeps the rest, but gives nullopt when the text as a whole is not a JSON object.
 */
#include "Style/StyleSettings.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(StyleSettings, PlacementsStoreOnlyDifferencesFromShipped)
{
    StyleSettings settings;
    // Mail ships in emailAndDocs, so this call stores nothing. The same call further down, made
    // while code is stored for Mail, has to erase that entry.
    settings.place(u"com.apple.mail"_s, StyleCategory::emailAndDocs);
    EXPECT_TRUE(settings.placements.empty());
    settings.place(u"com.apple.mail"_s, StyleCategory::code);
    EXPECT_EQ(settings.placement(u"com.apple.mail"_s), StyleCategory::code);
    // notes does not accept a placement: the call is ignored and the earlier placement in code
    // stays.
    settings.place(u"com.apple.mail"_s, StyleCategory::notes);
    EXPECT_EQ(settings.placement(u"com.apple.mail"_s), StyleCategory::code);
    settings.place(u"com.apple.mail"_s, StyleCategory::emailAndDocs);
    EXPECT_TRUE(settings.placements.empty());

    settings.place(u"org.unknown"_s, StyleCategory::everythingElse);
    settings.place(u"b.app"_s, StyleCategory::code);
    // b.app goes in before a.app, so the expected list shows that placedApps() sorts and does not
    // follow the order of insertion.
    settings.place(u"a.app"_s, StyleCategory::code);
    EXPECT_EQ(settings.placement(u"org.unknown"_s), StyleCategory::everythingElse);
    EXPECT_EQ(settings.placedApps(StyleCategory::code), (QStringList { u"a.app"_s, u"b.app"_s }));
    settings.clearPlacement(u"a.app"_s);
    EXPECT_EQ(settings.placedApps(StyleCategory::code), (QStringList { u"b.app"_s }));
}

TEST(StyleSettings, RegistersStoreOnlyDifferencesFromDefault)
{
    StyleSettings settings;
    // clean is what workChat has by default, so setting it does not customise the category, and
    // setting it again after formal takes the change back.
    settings.setRegister(StyleRegister::clean, StyleCategory::workChat);
    EXPECT_FALSE(settings.isCustomised(StyleCategory::workChat));
    settings.setRegister(StyleRegister::formal, StyleCategory::workChat);
    EXPECT_TRUE(settings.isCustomised(StyleCategory::workChat));
    EXPECT_EQ(settings.registerFor(StyleCategory::workChat), StyleRegister::formal);
    settings.setRegister(StyleRegister::clean, StyleCategory::workChat);
    EXPECT_FALSE(settings.isCustomised(StyleCategory::workChat));
    EXPECT_EQ(settings, StyleSettings::defaults());
}

TEST(StyleSettingsCodec, DefaultsRoundTripWithBothMembers)
{
    const QByteArray bytes = StyleSettingsCodec::encode(StyleSettings::defaults());
    // Both members are written even when they are empty. The space after the colon is part of the
    // match, so compact JSON would not pass.
    EXPECT_TRUE(bytes.contains("\"placements\": {"));
    EXPECT_TRUE(bytes.contains("\"registers\": {"));
    EXPECT_LT(bytes.indexOf("placements"), bytes.indexOf("registers"));
    EXPECT_EQ(StyleSettingsCodec::decode(bytes), StyleSettings::defaults());

    StyleSettings settings;
    settings.place(u"com.apple.mail"_s, StyleCategory::code);
    settings.setRegister(StyleRegister::clean, StyleCategory::messages);
    EXPECT_EQ(StyleSettingsCodec::decode(StyleSettingsCodec::encode(settings)), settings);
}

TEST(StyleSettingsCodec, DecodesEntryByEntry)
{
    struct Case {
        const char *name;
        QByteArray json;
        // nullopt stands for a document rejected as a whole; a value equal to the defaults means
        // it was read and nothing in it was usable.
        std::optional<StyleSettings> expected;
    };
    StyleSettings messagesFormal;
    messagesFormal.registers[StyleCategory::messages] = StyleRegister::formal;
    StyleSettings codePlacement;
    codePlacement.placements[u"b"_s] = StyleCategory::code;
    StyleSettings both = codePlacement;
    both.registers[StyleCategory::messages] = StyleRegister::formal;
    // A register equal to its default loads as it is.
    StyleSettings defaultKept;
    // Written straight into the map, because setRegister() drops a value equal to the default
    // while decoding keeps it.
    defaultKept.registers[StyleCategory::code] = StyleRegister::off;

    // In the fourth case messages and b survive while the 3 and the [] are dropped. In the last
    // one neither the key "Code" nor the value "Clean" matches, so decoding succeeds with nothing
    // kept.
    const std::vector<Case> cases {
        { "unknown names dropped one by one",
          R"({"registers": {"code": "loud", "shouting": "clean", "messages": "formal"}})",
          messagesFormal },
        { "placement in notes dropped", R"({"placements": {"a": "notes", "b": "code"}})",
          codePlacement },
        { "null member is empty", R"({"registers": null, "placements": {"b": "code"}})",
          codePlacement },
        { "a non-string value costs only its entry",
          R"({"registers": {"messages": "formal", "code": 3}, "placements": {"b": "code", "c": []}})",
          both },
        { "a member of the wrong kind costs only that member",
          R"({"registers": 7, "placements": {"b": "code"}})", codePlacement },
        { "default register kept", R"({"registers": {"code": "off"}})", defaultKept },
        { "other members ignored", R"({"version": 3})", StyleSettings::defaults() },
        { "not JSON", "{nope", std::nullopt },
        { "not an object", "[]", std::nullopt },
        { "case-sensitive values", R"({"registers": {"Code": "clean", "code": "Clean"}})",
          StyleSettings::defaults() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StyleSettingsCodec::decode(c.json), c.expected);
    }
}
