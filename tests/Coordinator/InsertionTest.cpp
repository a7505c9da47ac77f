/*
 * Checks how dictated text gets into the focused field, against fake platform parts and a clock
 * moved by hand. The inserter first tries the field itself through accessibility, and pastes with
 * posted keys when the field does not change. A paste borrows the clipboard, so much of the code
 * here follows when the earlier content comes back and when it must stay away. The last tests
 * cover two smaller pieces: the posting of command keys, and the answer to whether the focused
 * field is secure.
 */
#include "app/Engines/Insertion/CommandExecutor.h"
#include "app/Engines/Insertion/SecureFieldProbe.h"
#include "app/Engines/Insertion/TextInserter.h"
#include "fake/FakePlatform.h"

#include "Base/Clock.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// Carries two flavours of the same text, so that comparing whole items shows that the HTML came
// back too, and not just the plain text.
ClipboardItem richItem(const QString &text)
{
    ClipboardItem item;
    item.flavours[FakePasteboard::plainTextType()] = text.toUtf8();
    item.flavours[u"text/html"_s] = (u"<b>"_s + text + u"</b>"_s).toUtf8();
    return item;
}

// A text field in a front application, a clipboard, a key poster and a manual clock.
class TextInserterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The identifier set here is the one a successful insertion must copy into its record as
        // appBundleID.
        FrontApplication front;
        front.bundleID = u"org.example.editor"_s;
        front.name = u"Editor"_s;
        front.windowClass = u"editor"_s;
        fake.workspace->setFrontApplication(front);
    }

    std::optional<InsertionRecord> insert(const QString &text) { return inserter.insert(text); }
    // The caret staying put stands for a field that ignores inserted text, which sends the
    // inserter on to the paste.
    void fieldIgnoresText() { fake.focusedElement->setMovesCaret(false); }
    // The chord a paste is expected to post: key 9 with left Control, then left Shift for
    // terminals. Modifiers are compared as a vector, so their order counts.
    FakeKeystrokePoster::Posted controlV(bool shift = false) const
    {
        std::vector<KeyCode> modifiers { Keycode::leftControl };
        if (shift)
            modifiers.push_back(Keycode::leftShift);
        return { 9, modifiers };
    }

    // The declaration order matters: the inserter is built from the fake's parts and the clock, so
    // both must be declared before it.
    FakePlatform fake;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TextInserter inserter { { fake.focusedElement, fake.pasteboard, fake.keystrokes, fake.workspace,
                              clock } };
};

TEST_F(TextInserterTest, AFieldThatTakesTheTextGetsItThroughAccessibility)
{
    // The caret sits after the first letter, so "XY" put into "ab" must give "aXYb"; text added at
    // the end or replacing the field would show.
    fake.focusedElement->setText(u"ab"_s, 1);
    const auto record = insert(u"XY"_s);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->method, InsertionMethod::accessibility);
    EXPECT_EQ(record->appBundleID, u"org.example.editor"_s);
    // Exact equality works because the manual clock stands still unless a test advances it.
    EXPECT_EQ(record->at, clock->now());
    EXPECT_EQ(fake.focusedElement->text(), u"aXYb"_s);
    EXPECT_TRUE(fake.keystrokes->posted().empty());
    EXPECT_EQ(inserter.history().last(), record);
}

TEST_F(TextInserterTest, AFieldThatIgnoresTheTextGetsItPastedAndTheClipboardComesBack)
{
    fieldIgnoresText();
    fake.pasteboard->copyFromElsewhere({ richItem(u"mine"_s) });

    const auto record = insert(u"dictated"_s);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->method, InsertionMethod::paste);
    EXPECT_EQ(fake.keystrokes->posted(), std::vector { controlV() });
    EXPECT_EQ(fake.pasteboard->plainText(), u"dictated"_s);

    // However late the target asks for the text, it finds the dictated words; then the user's
    // clipboard, every format of it, comes back at once.
    clock->advance(TextInserter::restoreLimit - 0.01);
    // Looking through plainText() does not count as a take; the dictated text is still there
    // afterwards. Only readByTarget() on the next line plays the application fetching the paste,
    // and the restore follows with no clock step.
    EXPECT_EQ(fake.pasteboard->plainText(), u"dictated"_s);
    EXPECT_EQ(fake.pasteboard->readByTarget(), u"dictated"_s);
    EXPECT_EQ(fake.pasteboard->items(), QList { richItem(u"mine"_s) });
    // It went back once: the limit passing later leaves what the user copied since.
    fake.pasteboard->copyFromElsewhere({ richItem(u"copied later"_s) });
    // 0.01 seconds of the limit were left, so this step goes well past it. A second restore would
    // overwrite "copied later" with "mine".
    clock->advance(1);
    EXPECT_EQ(fake.pasteboard->plainText(), u"copied later"_s);
}

// The keys went to something that never asks for the text: the user's clipboard still comes back,
// at the limit. A take of some other content (a later change) does not bring it back early.
TEST_F(TextInserterTest, WithoutATakerTheClipboardComesBackAtTheLimit)
{
    fieldIgnoresText();
    fake.pasteboard->copyFromElsewhere({ richItem(u"mine"_s) });
    ASSERT_TRUE(insert(u"dictated"_s));
    // Announces a take for a change count one above the current one, so it does not belong to the
    // dictated text and must not trigger the restore.
    Q_EMIT fake.pasteboard->taken(fake.pasteboard->changeCount() + 1);
    clock->advance(TextInserter::restoreLimit - 0.01);
    EXPECT_EQ(fake.pasteboard->plainText(), u"dictated"_s);
    // Together the two steps end 0.01 seconds past the limit, with no take of the dictated text in
    // between.
    clock->advance(0.02);
    EXPECT_EQ(fake.pasteboard->items(), QList { richItem(u"mine"_s) });
}

TEST_F(TextInserterTest, TerminalsPasteWithControlShiftV)
{
    fieldIgnoresText();
    FrontApplication terminal;
    // Just the front application differs from the other paste tests, so the added Shift comes from
    // recognising the terminal.
    terminal.bundleID = u"org.gnome.Terminal"_s;
    terminal.windowClass = u"gnome-terminal-server"_s;
    fake.workspace->setFrontApplication(terminal);
    ASSERT_TRUE(insert(u"ls"_s));
    EXPECT_EQ(fake.keystrokes->posted(), std::vector { controlV(true) });
}

TEST_F(TextInserterTest, TheClipboardIsNotRestoredOverSomethingNewOrWhenItWasEmpty)
{
    fieldIgnoresText();
    // Copied by the user within the restore delay: their copy stays.
    fake.pasteboard->copyFromElsewhere({ richItem(u"before"_s) });
    ASSERT_TRUE(insert(u"one"_s));
    fake.pasteboard->copyFromElsewhere({ richItem(u"copied meanwhile"_s) });
    // The target now takes the user's newer copy, not the dictated text. Neither this take nor the
    // limit passing may bring "before" back.
    fake.pasteboard->readByTarget();
    clock->advance(TextInserter::restoreLimit);
    EXPECT_EQ(fake.pasteboard->plainText(), u"copied meanwhile"_s);

    // Empty before: the dictated text stays on the clipboard.
    fake.pasteboard->copyFromElsewhere({});
    // With nothing on the clipboard beforehand there is nothing to put back, so neither the take
    // nor the limit clears "two".
    ASSERT_TRUE(insert(u"two"_s));
    EXPECT_EQ(fake.pasteboard->readByTarget(), u"two"_s);
    clock->advance(TextInserter::restoreLimit);
    EXPECT_EQ(fake.pasteboard->plainText(), u"two"_s);
}

TEST_F(TextInserterTest, TwoQuickPastesRestoreWhatTheSecondFound)
{
    fieldIgnoresText();
    fake.pasteboard->copyFromElsewhere({ richItem(u"mine"_s) });
    ASSERT_TRUE(insert(u"first"_s));
    // Short enough that the first paste's restore is still pending when the second paste replaces
    // the clipboard.
    clock->advance(0.1);
    ASSERT_TRUE(insert(u"second"_s));
    EXPECT_EQ(fake.pasteboard->readByTarget(), u"second"_s);
    clock->advance(TextInserter::restoreLimit);
    // The first restore finds a changed clipboard and does nothing; the second puts back what the
    // clipboard held just before it: the first paste's text.
    EXPECT_EQ(fake.pasteboard->plainText(), u"first"_s);
}

// When both ways fail, insert() returns nothing, the history gains no record, and the dictated
// text replaces the user's clipboard for good so that it can be pasted by hand.
TEST_F(TextInserterTest, WhenNeitherWayWorksTheTextWaitsAloneOnTheClipboard)
{
    struct Case {
        const char *name;
        std::function<void(FakePlatform &)> breakIt;
    };
    const std::vector<Case> cases {
        { "no key can be posted",
          [](FakePlatform &platform) {
              platform.keystrokes->setAvailability(Availability::no(u"no display"_s));
          } },
        { "the paste keys are refused",
          [](FakePlatform &platform) {
              // Two refusals are queued, so a second attempt at posting would fail as well.
              platform.keystrokes->failNext({ ActionResult::failed, ActionResult::failed });
          } },
        { "no accessibility and no keys",
          [](FakePlatform &platform) {
              platform.focusedElement->setAvailability(Availability::no(u"no bus"_s));
              platform.keystrokes->setAvailability(Availability::no(u"no display"_s));
          } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new platform for each case keeps one case's broken parts and clipboard out of the
        // next; the clock alone is shared.
        FakePlatform platform;
        platform.focusedElement->setMovesCaret(false);
        platform.workspace->setFrontBundleID(u"org.example.editor"_s);
        platform.pasteboard->copyFromElsewhere({ richItem(u"mine"_s) });
        c.breakIt(platform);
        TextInserter local { { platform.focusedElement, platform.pasteboard, platform.keystrokes,
                               platform.workspace, clock } };
        // Read before the attempt, so the comparison at the end shows that a failed insertion
        // leaves the history as it was.
        const auto earlier = local.history().last();
        EXPECT_FALSE(local.insert(u"dictated"_s));
        // Gives a wrongly scheduled restore time to run before the clipboard is checked for "mine"
        // coming back.
        clock->advance(1);
        EXPECT_EQ(platform.pasteboard->items().size(), 1);
        EXPECT_EQ(platform.pasteboard->plainText(), u"dictated"_s);
        EXPECT_EQ(local.history().last(), earlier);
    }
}

// Posted entries pair a key code with its modifiers, in the order the keystrokes were given:
// Shift-Return gives 36 with left Shift, Tab gives 48 with none.
TEST(CommandExecutorTest, PressesEachKeyWithShiftOnlyWhereAsked)
{
    FakeKeystrokePoster poster;
    CommandExecutor::post(poster, { Keystroke::shiftReturn, Keystroke::tab });
    const std::vector<FakeKeystrokePoster::Posted> expected {
        { 36, { Keycode::leftShift } },
        { 48, {} },
    };
    EXPECT_EQ(poster.posted(), expected);

    // A key that cannot be made is skipped; the rest still go.
    FakeKeystrokePoster failing;
    // The single queued failure is used up by Escape, and posted() leaves refused keys out, so
    // just Return's 36 remains.
    failing.failNext({ ActionResult::failed });
    CommandExecutor::post(failing, { Keystroke::escape, Keystroke::returnKey });
    EXPECT_EQ(failing.posted(), (std::vector<FakeKeystrokePoster::Posted> { { 36, {} } }));

    FakeKeystrokePoster unavailable;
    unavailable.setAvailability(Availability::no(u"no display"_s));
    CommandExecutor::post(unavailable, { Keystroke::returnKey });
    EXPECT_TRUE(unavailable.posted().empty());
}

// The element's own state passes through unchanged while it can be reached; being unreachable
// overrides it and gives unreadable, which is kept apart from ordinary.
TEST(SecureFieldProbeTest, AnswersFromTheFocusedElement)
{
    struct Case {
        FocusedElement::Secure element;
        bool reachable;
        SecureFieldProbe::Answer expected;
    };
    const std::vector<Case> cases {
        { FocusedElement::Secure::secure, true, SecureFieldProbe::Answer::secure },
        { FocusedElement::Secure::ordinary, true, SecureFieldProbe::Answer::ordinary },
        { FocusedElement::Secure::unreadable, true, SecureFieldProbe::Answer::unreadable },
        // Without the accessibility bus nothing is read, not even a secure answer.
        { FocusedElement::Secure::secure, false, SecureFieldProbe::Answer::unreadable },
    };
    for (const Case &c : cases) {
        FakeFocusedElement element;
        element.setSecure(c.element);
        if (!c.reachable)
            element.setAvailability(Availability::no(u"no bus"_s));
        SCOPED_TRACE(SecureFieldProbe::answerName(c.expected).toStdString());
        EXPECT_EQ(SecureFieldProbe::answer(element), c.expected);
    }
    // Pins the size of the browser list, so adding or removing an entry means changing this number
    // too.
    EXPECT_EQ(SecureFieldProbe::browserBundleIDs().size(), 12);
    EXPECT_TRUE(SecureFieldProbe::browserBundleIDs().contains(u"org.mozilla.firefox"_s));
}

} // namespace
