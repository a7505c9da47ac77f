/*
 * Checks the record of key codes that keyboards have sent, and what it says about a set of
 * bindings. Codes are stored per keyboard name, while hasSeen and allKeycodes look across all of
 * them. An empty registry reports no action as unseen, so the first recorded code is what switches
 * the judging on. The JSON form must read back as an equal registry.
 */
#include "Shortcuts/SeenKeyRegistry.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

TEST(SeenKeyRegistry, RecordsAndReportsUnseenActions)
{
    SeenKeyRegistry registry;
    EXPECT_TRUE(registry.unseenActions(BindingSet::defaults()).empty())
        << "nothing seen, nothing judged";
    // The result tells whether the code was new, so the repeat on the next line returns false.
    EXPECT_TRUE(registry.record(61));
    EXPECT_FALSE(registry.record(61));
    // Code 61 covers push to talk. Voice edit and cancel use other keys, and hands-free has no key
    // by default, so it is not listed.
    EXPECT_EQ(registry.unseenActions(BindingSet::defaults()),
              (std::vector<ShortcutAction> { ShortcutAction::voiceEdit, ShortcutAction::cancel }));

    BindingSet set = BindingSet::defaults();
    set.set(ShortcutAction::voiceEdit,
            ShortcutBinding({ KeyRef::modifier(Modifier::option, KeySide::either) },
                            ShortcutGesture::hold));
    EXPECT_EQ(registry.unseenActions(set),
              (std::vector<ShortcutAction> { ShortcutAction::cancel }));

    // One new code in the list is enough for true: 61 is already known, 53 and 0 are not.
    EXPECT_TRUE(registry.record(std::vector<KeyCode> { 61, 53, 0 }));
    EXPECT_FALSE(registry.record(std::vector<KeyCode> { 61, 53 }));
    EXPECT_TRUE(registry.unseenActions(set).empty());
}

TEST(SeenKeyRegistry, FileFormat)
{
    SeenKeyRegistry registry;
    registry.record(63);
    registry.record(61);
    registry.record(0);
    registry.record(5, u"external"_s);
    // Codes recorded as 63, 61, 0 are written in ascending order, and those recorded without a
    // keyboard name go under the empty name.
    EXPECT_EQ(registry.encoded(), QByteArray(R"({"byKeyboard":{"":[0,61,63],"external":[5]}})"));
    EXPECT_EQ(SeenKeyRegistry::decoded(registry.encoded()), registry);
    EXPECT_TRUE(registry.hasSeen(5));
    EXPECT_EQ(registry.allKeycodes(), (KeyCodeSet { 0, 5, 61, 63 }));
    EXPECT_EQ(registry.keycodes(u"missing"_s), KeyCodeSet {});

    EXPECT_EQ(SeenKeyRegistry::decoded(QByteArray(R"({"byKeyboard":{"":[61,61]}})")).allKeycodes(),
              KeyCodeSet { 61 });
    // A wrong type at any level, a missing field or text that is not JSON gives an empty registry
    // instead of an error or a partial one.
    const char *broken[] = { R"({"byKeyboard":{"":["61"]}})",
                             R"({"byKeyboard":{"":[1.5]}})",
                             R"({"byKeyboard":[]})",
                             R"({})",
                             "[]",
                             "not json",
                             "" };
    for (const char *text : broken) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SeenKeyRegistry::decoded(QByteArray(text)), SeenKeyRegistry());
    }
    EXPECT_EQ(SeenKeyRegistry::decoded(std::nullopt), SeenKeyRegistry());
}

} // namespace
