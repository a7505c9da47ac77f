/*
 * Checks how saved shortcuts become the bindings in use, and what the user is told when they
 * change on the way. ShortcutStore::load decodes a stored body, migrates old onboarding names when
 * there is no body, and falls back to defaults when the body cannot be read.
 * ShortcutStore::validate then settles clashes and illegal gaps in a stored set, while
 * applyingOverrides lays environment pins over a set for one run. Results carry the bindings and
 * their announcements, and for loading also whether to save and whether to keep the old file
 * aside.
 */
#include "Shortcuts/ShortcutStore.h"

#include "Shortcuts/ShortcutCopy.h"

#include "support/ShortcutKeys.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Tests::mod;
using Tests::rightControl;
using Tests::rightOption;

const QString ptt = shortcutActionTitle(ShortcutAction::pushToTalk);

TEST(ShortcutStore, FirstStartWritesDefaults)
{
    const auto result = ShortcutStore::load(std::nullopt, std::nullopt, {});
    // With neither a file nor onboarding data the defaults are marked for saving, but there is no
    // old file to keep aside.
    EXPECT_EQ(result, (ShortcutLoadResult { BindingSet::defaults(), {}, true, false }));
}

TEST(ShortcutStore, UndecodableBodyFallsBackAndIsKeptAside)
{
    // These fail in different ways: text that is not JSON, an object with schema 2 and no
    // bindings, and an unknown key name. The last one spoils only cancel, yet the whole set goes
    // back to defaults and every action is announced.
    const char *bodies[] = { "not json", R"({"schema":2,"bindings":{}})",
                             R"({"bindings":{"cancel":{"keys":["hyper"],"gesture":"press"}}})" };
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        const auto result = ShortcutStore::load(QByteArray(body), OnboardingProgress {}, {});
        // Onboarding data is passed in but not used here. Migrating it would put voice edit on
        // right Control, which is not its default, so an unreadable file must not take the
        // migration path.
        EXPECT_EQ(result.bindings, BindingSet::defaults());
        EXPECT_TRUE(result.needsSave);
        EXPECT_TRUE(result.keepFileAside);
        // Stops the test here on a wrong count, since the lines below index into the list.
        ASSERT_EQ(result.announcements.size(), 4);
        EXPECT_EQ(result.announcements[0],
                  u"Push to talk's saved key could not be read, so it's back to AltGr."_s);
        // Hands-free has no default key, so the sentence ends in "Not set" where others name a
        // key.
        EXPECT_EQ(result.announcements[2],
                  u"Hands-free's saved key could not be read, so it's back to Not set."_s);
        EXPECT_TRUE(result.announcements[3].startsWith(u"Cancel dictation"_s));
    }
}

TEST(ShortcutStore, EmptyFileMigratesLikeAMissingOne)
{
    OnboardingProgress legacy;
    // A file of zero bytes counts as no file, not as an unreadable one: it is migrated, and
    // nothing is announced.
    const auto fromEmpty = ShortcutStore::load(QByteArray(), legacy, {});
    const auto fromMissing = ShortcutStore::load(std::nullopt, legacy, {});
    EXPECT_EQ(fromEmpty, fromMissing);
    EXPECT_EQ(fromEmpty.bindings[ShortcutAction::pushToTalk],
              ShortcutBinding({ rightOption }, ShortcutGesture::hold));
    // Right Control comes from the onboarding data; the default would be left Control + left
    // Command. This is what shows that migration ran. The registry is empty, so right Control is
    // not taken to be missing.
    EXPECT_EQ(fromEmpty.bindings[ShortcutAction::voiceEdit],
              ShortcutBinding({ rightControl }, ShortcutGesture::hold));
    EXPECT_TRUE(fromEmpty.announcements.isEmpty());
    EXPECT_TRUE(fromEmpty.needsSave);
}

TEST(ShortcutStore, MigrationMovesAKeyTheKeyboardLacks)
{
    SeenKeyRegistry seen;
    // One recorded code is enough for the registry to be used as evidence, so right Control, which
    // is not in it, now counts as missing. The replacement chord is not held to the same test: its
    // keys are not recorded either.
    seen.record(61);
    const auto result = ShortcutStore::migrate(OnboardingProgress {}, seen);
    EXPECT_EQ(result.bindings[ShortcutAction::voiceEdit],
              BindingSet::defaults()[ShortcutAction::voiceEdit]);
    EXPECT_EQ(
        result.announcements,
        QStringList {
            u"Voice edit moved to left Ctrl + left Super — this keyboard has no right Ctrl."_s });

    // The name "hyper" cannot be read, so push to talk goes to its default, right Option, and that
    // is the one announcement. The edit name reads as right Option too, which leaves both actions
    // on the same key.
    OnboardingProgress odd;
    odd.dictateKeyName = u"hyper"_s;
    odd.editKeyName = u"rightOption"_s;
    const auto fallback = ShortcutStore::migrate(odd, seen);
    EXPECT_EQ(fallback.bindings[ShortcutAction::pushToTalk],
              BindingSet::defaults()[ShortcutAction::pushToTalk]);
    EXPECT_EQ(fallback.bindings[ShortcutAction::voiceEdit],
              ShortcutBinding({ rightOption }, ShortcutGesture::hold))
        << "a migrated set is not validated";
    EXPECT_EQ(fallback.announcements.size(), 1);
}

BindingSet setOf(std::map<ShortcutAction, ShortcutBinding> bindings)
{
    return BindingSet(std::move(bindings));
}

TEST(ShortcutStore, ValidationRepairs)
{
    const ShortcutBinding escapeHold({ KeyRef::key(53) }, ShortcutGesture::hold);
    // Only the actions listed in expected are compared, so a row says nothing about the bindings
    // it leaves out.
    struct Row {
        const char *name;
        BindingSet stored;
        std::map<ShortcutAction, ShortcutBinding> expected;
        QStringList announcements;
    };
    // Push to talk keeps its key in each clash here. Voice edit moves to its default, and cancel
    // loses its key altogether, although BindingLegality::judge lets cancel share one. An empty
    // push to talk is refilled, while empty hands-free and cancel are valid and stay. Keys clash
    // only when written the same way: right Option and either-side Option are left as they are.
    const Row rows[] = {
        { "empty push to talk comes back",
          setOf({ { ShortcutAction::pushToTalk, ShortcutBinding::empty(ShortcutGesture::hold) } }),
          { { ShortcutAction::pushToTalk,
              ShortcutBinding({ rightOption }, ShortcutGesture::hold) } },
          { u"Push to talk's saved key could not be read, so it's back to AltGr."_s } },
        { "empty hands-free and cancel stay",
          setOf({ { ShortcutAction::pushToTalk,
                    ShortcutBinding({ rightOption }, ShortcutGesture::hold) },
                  { ShortcutAction::handsFree, ShortcutBinding::empty(ShortcutGesture::doubleTap) },
                  { ShortcutAction::cancel, ShortcutBinding::empty(ShortcutGesture::press) } }),
          { { ShortcutAction::handsFree, ShortcutBinding::empty(ShortcutGesture::doubleTap) },
            { ShortcutAction::cancel, ShortcutBinding::empty(ShortcutGesture::press) } },
          {} },
        { "gesture forced silently",
          setOf({ { ShortcutAction::pushToTalk,
                    ShortcutBinding({ rightOption }, ShortcutGesture::doubleTap) } }),
          { { ShortcutAction::pushToTalk,
              ShortcutBinding({ rightOption }, ShortcutGesture::hold) } },
          {} },
        { "cancel loses Escape to push to talk",
          setOf({ { ShortcutAction::pushToTalk, escapeHold },
                  { ShortcutAction::cancel,
                    ShortcutBinding({ KeyRef::key(53) }, ShortcutGesture::press) } }),
          { { ShortcutAction::pushToTalk, escapeHold },
            { ShortcutAction::cancel, ShortcutBinding::empty(ShortcutGesture::press) } },
          { u"Cancel dictation shared a key with Push to talk, so it's now unset."_s } },
        { "voice edit moves to its default",
          setOf({ { ShortcutAction::pushToTalk,
                    ShortcutBinding({ rightOption }, ShortcutGesture::hold) },
                  { ShortcutAction::voiceEdit,
                    ShortcutBinding({ rightOption }, ShortcutGesture::hold) } }),
          { { ShortcutAction::voiceEdit, BindingSet::defaults()[ShortcutAction::voiceEdit] } },
          { u"Voice edit shared a key with Push to talk, so it moved to left Ctrl + left Super."_s } },
        { "sides are compared as written",
          setOf({ { ShortcutAction::pushToTalk,
                    ShortcutBinding({ rightOption }, ShortcutGesture::hold) },
                  { ShortcutAction::voiceEdit,
                    ShortcutBinding({ mod(Modifier::option, KeySide::either) },
                                    ShortcutGesture::hold) } }),
          { { ShortcutAction::voiceEdit,
              ShortcutBinding({ mod(Modifier::option, KeySide::either) },
                              ShortcutGesture::hold) } },
          {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = ShortcutStore::validate(row.stored);
        for (const auto &[action, binding] : row.expected)
            EXPECT_EQ(result.bindings[action], binding) << shortcutActionName(action).toStdString();
        EXPECT_EQ(result.announcements, row.announcements);
        // Saving is asked for only when something was announced. The row with the forced gesture
        // corrects doubleTap to hold in the result, but has no announcement and so asks for no
        // save.
        EXPECT_EQ(result.needsSave, !row.announcements.isEmpty());
    }
}

TEST(ShortcutStore, PinsComeFromTheEnvironment)
{
    // Spaces around the plus sign are ignored, and the resulting chord equals voice edit's
    // default.
    EXPECT_EQ(ShortcutStore::parse(u"left-control + left-command"_s, ShortcutGesture::hold),
              BindingSet::defaults()[ShortcutAction::voiceEdit]);
    // A space separates names just as a plus does, a repeated name counts once, and a modifier
    // without a side means either side.
    EXPECT_EQ(ShortcutStore::parse(u"cmd+cmd f13"_s, ShortcutGesture::hold),
              ShortcutBinding({ mod(Modifier::command, KeySide::either), KeyRef::key(105) },
                              ShortcutGesture::hold));
    // Separators alone give no key, which is a failed parse and not an empty binding. Below, one
    // unknown name fails the whole text, so a chord is never applied in part.
    EXPECT_EQ(ShortcutStore::parse(u" + "_s, ShortcutGesture::hold), std::nullopt);
    EXPECT_EQ(ShortcutStore::parse(u"cmd+hyper"_s, ShortcutGesture::hold), std::nullopt);

    struct Row {
        const char *name;
        QHash<QString, QString> env;
        // Maps each pinned action to the variable that pinned it, which is the name the user is
        // shown.
        std::map<ShortcutAction, QString> pinned;
    };
    // An empty or unreadable value acts as if the variable were not set: nothing is pinned. In the
    // last row only voice edit is pinned.
    const Row rows[] = {
        { "nothing set", {}, {} },
        { "empty value", { { u"QUILLORA_PTT_KEY"_s, u""_s } }, {} },
        { "unparsable value", { { u"QUILLORA_PTT_KEY"_s, u"hyper"_s } }, {} },
        { "valid chord",
          { { u"QUILLORA_EDIT_KEY"_s, u"rcmd+f13"_s } },
          { { ShortcutAction::voiceEdit, u"QUILLORA_EDIT_KEY"_s } } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto result
            = ShortcutStore::applyingOverrides(BindingSet::defaults(), Environment(row.env));
        EXPECT_EQ(result.pinned, row.pinned);
        // Holds in every row, since no row gives push to talk a value that can be read.
        EXPECT_EQ(result.bindings[ShortcutAction::pushToTalk],
                  BindingSet::defaults()[ShortcutAction::pushToTalk]);
    }
    // Cancel has no variable, so the environment cannot pin it.
    EXPECT_EQ(ShortcutStore::variable(ShortcutAction::cancel), std::nullopt);
}

// A pin takes its keys from the user's other actions for the run: the action that shared one
// goes to its default when that is free, else to no key, and one sentence says where it went.
TEST(ShortcutStore, APinnedKeyTakesItsKeyFromAnotherAction)
{
    const KeyRef rightControl = mod(Modifier::control, KeySide::right);
    const ShortcutBinding editDefault = BindingSet::defaults()[ShortcutAction::voiceEdit];
    // Sets only the push to talk variable, so any change to voice edit below comes from the clash
    // with the pin.
    const auto pinning = [](BindingSet stored, const QString &pin) {
        return ShortcutStore::applyingOverrides(
            stored, Environment(QHash<QString, QString> { { u"QUILLORA_PTT_KEY"_s, pin } }));
    };

    // The first run's voice edit on the pinned key goes to its default.
    BindingSet firstRun = BindingSet::defaults();
    firstRun.set(ShortcutAction::voiceEdit,
                 ShortcutBinding({ rightControl }, ShortcutGesture::hold));
    auto moved = pinning(firstRun, u"right-control"_s);
    EXPECT_EQ(moved.bindings[ShortcutAction::voiceEdit], editDefault);
    // Key names are taken from glyph() so that the test fixes the sentence and not how a key is
    // drawn.
    EXPECT_EQ(moved.announcements,
              QStringList { u"Voice edit shared "_s + rightControl.glyph()
                            + u" with the key QUILLORA_PTT_KEY pins, so for this run it is on "_s
                            + editDefault.glyph() + u"."_s });
    // An action that was moved out of the way is not itself pinned.
    EXPECT_EQ(moved.pinned.count(ShortcutAction::voiceEdit), 0u);

    // Its default holds the pinned key as well: for the run it has none.
    auto unset = pinning(BindingSet::defaults(), u"left-control"_s);
    // One shared key is enough. The pin is left Control alone, voice edit is left Control + left
    // Command, and as that chord is already its default there is nowhere left to move it.
    EXPECT_TRUE(unset.bindings[ShortcutAction::voiceEdit].isEmpty());
    EXPECT_EQ(unset.announcements,
              QStringList { u"Voice edit shared "_s + editDefault.glyph()
                            + u" with the key QUILLORA_PTT_KEY pins, so for this run it has no "
                              u"key."_s });

    // A pin that shares no key moves nothing and says nothing.
    auto apart = pinning(BindingSet::defaults(), u"f13"_s);
    EXPECT_EQ(apart.bindings[ShortcutAction::voiceEdit], editDefault);
    EXPECT_TRUE(apart.announcements.isEmpty());
}

TEST(ShortcutStore, EncodedFileIsPrettyAndDecodesBack)
{
    const QByteArray bytes = ShortcutStore::encode(BindingSet::defaults());
    // Looks for the line break and the four-space indent, which a compact encoding would not have.
    EXPECT_TRUE(bytes.contains("\n    \"bindings\""));
    const auto result = ShortcutStore::load(bytes, std::nullopt, {});
    // The first false is what stops a file that was just written from being marked for saving
    // again on the next load.
    EXPECT_EQ(result, (ShortcutLoadResult { BindingSet::defaults(), {}, false, false }));
}

} // namespace
