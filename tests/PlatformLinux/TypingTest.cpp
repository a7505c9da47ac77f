#include "DesktopSession.h"
#include "TargetApplication.h"
#include "linux/FocusedElement/AtspiFocusedElement.h"
#include "linux/Keys/X11KeyTap.h"
#include "linux/Permissions/LinuxPermissions.h"
#include "linux/Workspace/X11Workspace.h"
#include "unavailable/UnavailableFocusedElement.h"
#include "unavailable/UnavailableKeyEventSource.h"

#include "support/RunTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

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
        element = new AtspiFocusedElement(std::make_shared<X11Workspace>(session->display()));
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
        QDeadlineTimer deadline(30000);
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

// A field that changes the words as they arrive (it indents the line after a line break as the
// line before, curls quotes) holds them in its own form: the insertion took, its caret moved past
// them, and they are there once, the caret right after them. One whose caret stays in front of
// them gives no sign that it took them: they are taken out again, so the paste that follows puts
// them there once.
TEST_F(TypingFixture, AFieldThatReshapesTheWordsHoldsThemOnce)
{
    struct Case {
        const char *name;
        const char *field;
        QString before; // "\\n" a line break, as the target reads it
        int caret;
        std::optional<std::pair<int, int>> selection;
        QString words;
        ActionResult result;
        QString after;
        int caretAfter;
    };
    const Case cases[] = {
        { "a line break re-indented", "reshaping", u"    Dear team, \\nThanks."_s, 15, std::nullopt,
          u"Best regards,\nTess."_s, ActionResult::ok,
          u"    Dear team, Best regards,\n    Tess.\nThanks."_s, 38 },
        { "quotes curled", "reshaping", u"She said "_s, 9, std::nullopt, u"\"it's fine\""_s,
          ActionResult::ok, u"She said \u201Cit\u2019s fine\u201D"_s, 20 },
        { "over a selection", "reshaping", u"Keep this word"_s, 9, std::pair { 5, 4 }, u"Sam's"_s,
          ActionResult::ok, u"Keep Sam\u2019s word"_s, 10 },
        { "the caret stays in front", "lagging", u"    Dear team, \\nThanks."_s, 15, std::nullopt,
          u"Best regards,\nTess."_s, ActionResult::failed, u"    Dear team, \nThanks."_s, 15 },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const QString field = QString::fromLatin1(row.field);
        ASSERT_EQ(
            target->ask(u"set "_s + field + u' ' + QString::number(row.caret) + u' ' + row.before),
            u"ok"_s);
        focus(field);
        if (row.selection) {
            ASSERT_EQ(target->ask(u"select "_s + field + u' '
                                  + QString::number(row.selection->first) + u' '
                                  + QString::number(row.selection->second)),
                      u"ok"_s);
            Tests::processPendingEvents(3);
        }
        EXPECT_EQ(element->insertAtCaret(row.words), row.result);
        EXPECT_EQ(target->text(field), row.after);
        EXPECT_EQ(target->ask(u"caret "_s + field).toInt(), row.caretAfter);
    }
}

TEST_F(TypingFixture, APasswordFieldIsRefused)
{
    ASSERT_EQ(target->ask(u"set password 0 "_s), u"ok"_s);
    focus(u"password"_s);
    EXPECT_EQ(element->secureAnswer(), FocusedElement::Secure::secure);
    EXPECT_EQ(element->insertAtCaret(u"secret"_s), ActionResult::failed);
    EXPECT_EQ(target->text(u"password"_s), QString());
}

// The first dictation after the start meets no focus event (the window was focused before), so
// the focused element is searched for. Another application, on the bus before the one in front,
// claims the focus as well, as a toolkit that never clears its states does: a walk in the bus's
// order would take its line. The search asks the application that owns the active window first:
// the words land in front, and the claimer's window is not walked at all.
TEST_F(TypingFixture, TheFirstSearchAsksTheApplicationOfTheActiveWindowFirst)
{
    QString why;
    std::unique_ptr<Tests::TargetApplication> claimer(
        Tests::TargetApplication::launch(*session, &why, { u"--claims-focus"_s }));
    ASSERT_TRUE(claimer) << why.toStdString();
    ASSERT_EQ(claimer->ask(u"focus line"_s), u"ok"_s);
    // On the bus once a walk that knows no owner reaches into its window.
    const auto claimerWalked = [&] { return claimer->ask(u"asked"_s).toInt() > 0; };
    QDeadlineTimer deadline(10000);
    while (!claimerWalked() && !deadline.hasExpired()) {
        AtspiFocusedElement walker(std::make_shared<UnknownActiveWindowOwner>());
        walker.secureAnswer();
        Tests::processPendingEvents(1);
    }
    ASSERT_TRUE(claimerWalked());

    std::unique_ptr<Tests::TargetApplication> front(
        Tests::TargetApplication::launch(*session, &why));
    ASSERT_TRUE(front) << why.toStdString();
    ASSERT_EQ(front->ask(u"set line 0 "_s), u"ok"_s);
    ASSERT_EQ(front->ask(u"focus line"_s), u"ok"_s);
    // Its focus has reached the bus once the fixture's element, following focus events, types
    // into it.
    deadline.setRemainingTime(10000);
    while (front->text(u"line"_s) != u"x"_s && !deadline.hasExpired()) {
        Tests::processPendingEvents(1);
        element->insertAtCaret(u"x"_s);
        QThread::msleep(20);
    }
    ASSERT_EQ(front->text(u"line"_s), u"x"_s);
    ASSERT_EQ(front->ask(u"set line 0 "_s), u"ok"_s);
    const auto workspace = std::make_shared<X11Workspace>(session->display());
    ASSERT_EQ(workspace->activeProcessID(), front->processID());

    // A new element has seen no focus event: it searches.
    const int walksBefore = claimer->ask(u"asked"_s).toInt();
    AtspiFocusedElement first(workspace);
    EXPECT_EQ(first.secureAnswer(), FocusedElement::Secure::ordinary);
    EXPECT_EQ(first.insertAtCaret(u"first words"_s), ActionResult::ok);
    EXPECT_EQ(front->text(u"line"_s), u"first words"_s);
    EXPECT_EQ(claimer->ask(u"asked"_s).toInt(), walksBefore) << "the claimer was walked";

    claimer->quit();
    front->quit();
}

// The element followed so far belongs to a window that is no longer in front, and still says it
// has the focus (as a toolkit that never clears the state, or is slow to hear it lost the
// window, does); the event naming the new focus has not come (here it never does). The words
// wait for the application in front and go nowhere behind it.
TEST_F(TypingFixture, AFieldBehindTheWindowInFrontNeverTakesTheWords)
{
    const auto workspace = std::make_shared<X11Workspace>(session->display());
    const auto whenInFront = [&](const Tests::TargetApplication &app) {
        return Tests::processEventsUntil(
            [&] { return workspace->activeProcessID() == app.processID(); });
    };
    QString why;
    std::unique_ptr<Tests::TargetApplication> behind(
        Tests::TargetApplication::launch(*session, &why, { u"--claims-focus"_s, u"--quiet"_s }));
    ASSERT_TRUE(behind) << why.toStdString();
    ASSERT_EQ(behind->ask(u"focus line"_s), u"ok"_s);
    ASSERT_TRUE(whenInFront(*behind));
    AtspiFocusedElement element(workspace);
    // Found by the search while its window is in front, and followed from then on. The line's
    // focus reaches the accessibility bus after the application answered, later on a busy machine:
    // until it has, the search finds nothing to read.
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return element.secureAnswer() == FocusedElement::Secure::ordinary; }));

    std::unique_ptr<Tests::TargetApplication> front(
        Tests::TargetApplication::launch(*session, &why, { u"--quiet"_s }));
    ASSERT_TRUE(front) << why.toStdString();
    ASSERT_EQ(front->ask(u"set line 0 "_s), u"ok"_s);
    ASSERT_EQ(front->ask(u"focus line"_s), u"ok"_s);
    ASSERT_TRUE(whenInFront(*front));
    // Until the application in front says where its focus is, nothing takes the words.
    Tests::processEventsUntil(
        [&] { return element.insertAtCaret(u"words"_s) == ActionResult::ok; });
    EXPECT_EQ(front->text(u"line"_s), u"words"_s);
    EXPECT_EQ(behind->text(u"line"_s), QString());

    behind->quit();
    front->quit();
}

namespace {

// The permission answers read the real capabilities: with the accessibility bus and the display
// running, trust and key monitoring are granted; with the stand-ins of a machine without them,
// they are not.
TEST_F(TypingFixture, TrustAndKeyMonitoringFollowTheCapabilitiesOfThisSession)
{
    const LinuxPermissions live(
        nullptr, nullptr,
        std::make_shared<AtspiFocusedElement>(std::make_shared<X11Workspace>(session->display())),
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
