#include "DesktopSession.h"
#include "TargetApplication.h"
#include "linux/FocusedElement/AtspiFocusedElement.h"
#include "linux/Keys/X11KeyTap.h"
#include "linux/Permissions/LinuxPermissions.h"
#include "unavailable/UnavailableFocusedElement.h"
#include "unavailable/UnavailableKeyEventSource.h"

#include "support/RunTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

class TypingFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session = new Tests::DesktopSession;
        target = Tests::TargetApplication::launch(*session, &skipReason);
        if (!target)
            return;
        element = new AtspiFocusedElement;
    }

    static void TearDownTestSuite()
    {
        delete element;
        delete target;
        delete session;
        element = nullptr;
        target = nullptr;
        session = nullptr;
    }

    void SetUp() override
    {
        if (!skipReason.isEmpty())
            GTEST_SKIP() << skipReason.toStdString();
        ASSERT_TRUE(element->availability().available)
            << element->availability().reason.toStdString();
    }

    // Focus reaches the accessibility tree a moment after the widget takes it.
    void focus(const QString &field)
    {
        ASSERT_EQ(target->ask(u"focus "_s + field), u"ok"_s);
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            Tests::processPendingEvents(1);
            if (element->secureAnswer() != FocusedElement::Secure::unreadable)
                break;
            QThread::msleep(20);
        }
        Tests::processPendingEvents(3);
        QThread::msleep(50);
    }

    static inline Tests::DesktopSession *session = nullptr;
    static inline Tests::TargetApplication *target = nullptr;
    static inline AtspiFocusedElement *element = nullptr;
    static inline QString skipReason;
};

} // namespace

TEST_F(TypingFixture, TextLandsAtTheCaretOfALineEditIncludingNonAsciiAndEmoji)
{
    ASSERT_EQ(target->ask(u"set line 5 Hello world"_s), u"ok"_s);
    focus(u"line"_s);
    EXPECT_EQ(element->secureAnswer(), FocusedElement::Secure::ordinary);
    EXPECT_EQ(element->insertAtCaret(u", dear"_s), ActionResult::ok);
    EXPECT_EQ(target->text(u"line"_s), u"Hello, dear world"_s);
    // The caret stays right after the inserted text, so the next dictation follows it.
    EXPECT_EQ(element->insertAtCaret(u" café 👋"_s), ActionResult::ok);
    EXPECT_EQ(target->text(u"line"_s), u"Hello, dear café 👋 world"_s);
}

TEST_F(TypingFixture, TextLandsInAMultiLineField)
{
    ASSERT_EQ(target->ask(u"set multi 0 end"_s), u"ok"_s);
    focus(u"multi"_s);
    EXPECT_EQ(element->insertAtCaret(u"Zwei Zeilen\nnaïve "_s), ActionResult::ok);
    EXPECT_EQ(target->text(u"multi"_s), u"Zwei Zeilen\nnaïve end"_s);
}

TEST_F(TypingFixture, APasswordFieldIsRefused)
{
    ASSERT_EQ(target->ask(u"set password 0 "_s), u"ok"_s);
    focus(u"password"_s);
    EXPECT_EQ(element->secureAnswer(), FocusedElement::Secure::secure);
    EXPECT_EQ(element->insertAtCaret(u"secret"_s), ActionResult::failed);
    EXPECT_EQ(target->text(u"password"_s), QString());
}

namespace {

// The permission answers read the real capabilities: with the accessibility bus and the display
// running, trust and key monitoring are granted; with the stand-ins of a machine without them,
// they are not.
TEST_F(TypingFixture, TrustAndKeyMonitoringFollowTheCapabilitiesOfThisSession)
{
    const LinuxPermissions live(nullptr, nullptr, std::make_shared<AtspiFocusedElement>(),
                                std::make_shared<X11KeyTap>(session->display()));
    EXPECT_TRUE(live.isAccessibilityTrusted());
    EXPECT_TRUE(live.isInputMonitoringAllowed());
    EXPECT_EQ(live.microphone(), PermissionState::denied);

    const LinuxPermissions without(nullptr, nullptr,
                                   std::make_shared<UnavailableFocusedElement>(u"no bus"_s),
                                   std::make_shared<UnavailableKeyEventSource>(u"no display"_s));
    EXPECT_FALSE(without.isAccessibilityTrusted());
    EXPECT_FALSE(without.isInputMonitoringAllowed());
}

} // namespace
