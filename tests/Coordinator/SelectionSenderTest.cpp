/*
 * Checks sending text to a chosen application that may not be in front. The sender asks the
 * workspace to activate it, looks again at intervals on the manual clock, and hands the text to
 * the inserter once the application is in front. Each attempt here that runs its course ends in
 * one of two signals, sent or gaveUp, which the fixture records with spies. Time passes just when
 * a test advances the clock.
 */
#include "app/Engines/Insertion/SelectionSender.h"
#include "app/Engines/Insertion/TextInserter.h"
#include "fake/FakePlatform.h"

#include "Base/Clock.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

FrontApplication application(const QString &bundleID, const QString &name)
{
    FrontApplication app;
    app.bundleID = bundleID;
    app.name = name;
    app.windowClass = name;
    return app;
}

// A desktop with this application in front and a text editor running behind it; the sender types
// through the dictation's own inserter.
class SelectionSenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The editor has to be in the running list to be brought forward; one test removes it to
        // make the sender give up.
        fake.workspace->setRunningApplications({ self, editor });
        fake.workspace->setFrontApplication(self);
        fake.focusedElement->setText(u"ab"_s, 1);
    }

    const FrontApplication self = application(u"dev.brackwater.quillora"_s, u"Quillora"_s);
    const FrontApplication editor = application(u"org.example.editor"_s, u"Editor"_s);
    FakePlatform fake;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TextInserter inserter { { fake.focusedElement, fake.pasteboard, fake.keystrokes, fake.workspace,
                              clock } };
    // The callback reports whether the inserter returned a record. It uses the inserter, so that
    // member is declared first, and the spies follow the sender they watch.
    SelectionSender sender { { fake.workspace, clock, [this](const QString &text) {
                                  return inserter.insert(text).has_value();
                              } } };
    QSignalSpy sent { &sender, &SelectionSender::sent };
    QSignalSpy gaveUp { &sender, &SelectionSender::gaveUp };
};

TEST_F(SelectionSenderTest, TheApplicationIsBroughtForwardAndTheTextTypedThere)
{
    sender.send(u"org.example.editor"_s, u"XY"_s);
    EXPECT_EQ(fake.workspace->activations(), QStringList { u"org.example.editor"_s });
    // Typed at the first check, not before: the window manager answers in its own time.
    EXPECT_EQ(fake.focusedElement->text(), u"ab"_s);
    // One interval is enough, because the fake workspace brings the application forward as soon as
    // it is asked unless a test turns that off.
    clock->advance(SelectionSender::checkInterval);
    EXPECT_EQ(fake.focusedElement->text(), u"aXYb"_s);
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(gaveUp.count(), 0);
    EXPECT_EQ(inserter.history().last()->appBundleID, u"org.example.editor"_s);
}

// The clock is never advanced here, so the text must be typed within send() itself, without asking
// for an activation.
TEST_F(SelectionSenderTest, AnApplicationAlreadyInFrontGetsTheTextAtOnce)
{
    fake.workspace->setFrontApplication(editor);
    sender.send(u"org.example.editor"_s, u"XY"_s);
    EXPECT_EQ(fake.focusedElement->text(), u"aXYb"_s);
    EXPECT_TRUE(fake.workspace->activations().isEmpty());
}

// A slow window manager: the text goes in when the application comes forward within the twenty
// checks, and never into whatever is in front when it does not.
TEST_F(SelectionSenderTest, ASlowApplicationGetsTheTextWithinASecondOrNotAtAll)
{
    struct Case {
        const char *name;
        double comesForwardAfter;
        bool typed;
    };
    // The times fit twenty checks 0.05 seconds apart: coming forward at 0.07 is seen at 0.10, and
    // 0.97 is seen at 1.00, the last check. At 1.03 nobody is looking any more.
    const Case cases[] = {
        { "at the second check", 0.07, true },
        { "just before the last check", 0.97, true },
        { "just after the last check", 1.03, false },
        { "never", 60, false },
    };
    // Activation requests no longer change the front application; the timer scheduled in each case
    // does it instead.
    fake.workspace->setActivatesAtOnce(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left the editor in front, which would make the next send type
        // at once.
        fake.workspace->setFrontApplication(self);
        fake.focusedElement->setText(u"ab"_s, 1);
        sent.clear();
        gaveUp.clear();
        const ClockTimer forward = clock->schedule(
            c.comesForwardAfter, &sender, [this] { fake.workspace->setFrontApplication(editor); });
        sender.send(u"org.example.editor"_s, u"XY"_s);
        clock->advance(2);
        EXPECT_EQ(fake.focusedElement->text(), c.typed ? u"aXYb"_s : u"ab"_s);
        EXPECT_EQ(sent.count(), c.typed ? 1 : 0);
        EXPECT_EQ(gaveUp.count(), c.typed ? 0 : 1);
        // Lets the "never" case's 60-second timer run out here, so that it cannot bring the editor
        // forward during another case.
        clock->advance(60);
    }
}

TEST_F(SelectionSenderTest, AnApplicationThatHasQuitGetsNothingAndTheReasonIsGiven)
{
    fake.workspace->setRunningApplications({ self });
    sender.send(u"org.example.editor"_s, u"XY"_s);
    clock->advance(2);
    EXPECT_EQ(fake.focusedElement->text(), u"ab"_s);
    EXPECT_TRUE(fake.keystrokes->posted().empty());
    ASSERT_EQ(gaveUp.count(), 1);
    // The signal's second argument carries the reason as text.
    EXPECT_EQ(gaveUp.first().at(1).toString(), u"the application has no window to bring forward"_s);
    EXPECT_EQ(sent.count(), 0);
}

// A second send while the first still waits replaces it: the text is typed once, the newer one.
TEST_F(SelectionSenderTest, ASecondSendReplacesOneStillWaiting)
{
    fake.workspace->setActivatesAtOnce(false);
    sender.send(u"org.example.editor"_s, u"old"_s);
    // Some checks have passed but the first send has not given up, so it is still waiting when the
    // second arrives.
    clock->advance(0.2);
    sender.send(u"org.example.editor"_s, u"new"_s);
    fake.workspace->setFrontApplication(editor);
    clock->advance(2);
    // A surviving first send would have typed "old" as well and raised the count of sent to two.
    EXPECT_EQ(fake.focusedElement->text(), u"anewb"_s);
    EXPECT_EQ(sent.count(), 1);
}

} // namespace
