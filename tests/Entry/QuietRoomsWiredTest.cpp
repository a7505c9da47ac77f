// The words rooms at rest in the wired window: once a room has come in and settled, nothing in
// the window paints again until something changes. An empty room shows its hero card, whose
// ribbon field drifts on purpose while the window is active: each of its frames repaints the field
// and what stands over it, never the card, the room or the window beneath.

#include "Onboarding/OnboardingProgress.h"
#include "Onboarding/ReadinessStore.h"
#include "Words/WordsModel.h"
#include "app/Kit/Cards.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/MainWindow.h"
#include "app/Shell/ShellModel.h"
#include "app/Words/DictionaryRoom.h"
#include "app/Words/SnippetsRoom.h"
#include "fake/FakePlatform.h"
#include "support/PaintCounter.h"
#include "support/WiredWindow.h"

#include <QtCore/QEventLoop>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// A widget the field's frames may repaint: the field, and what stands over it on its card.
bool standsOnField(QWidget *widget, RibbonField *field)
{
    if (!field || !field->isVisible())
        return false;
    if (widget == field)
        return true;
    QWidget *card = field->parentWidget();
    if (widget == card || !card->isAncestorOf(widget))
        return false;
    const QRect area(widget->mapTo(card, QPoint(0, 0)), widget->size());
    return area.intersects(field->geometry());
}

// Runs the event loop for `ms` of real time: what is measured is what happens meanwhile.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// Each words room, empty (its hero card) and listing rows: after the room has come in and the
// window has painted it, a further stretch of rest paints nothing at all.
TEST(QuietRooms, TheWordsRoomsPaintNothingOnceTheyHaveSettled)
{
    FakePlatform fakes;
    WiredWindow app(fakes.platform(), [](AppContext::Options &options) {
        OnboardingProgress progress;
        progress.hasCompletedOnboarding = true;
        OnboardingProgressFile(options.dataFolder).save(progress);
    });
    app.context->parts().readiness.setStep(OnboardingStep::allSet);
    app.shell->present();
    // In front, as a user sees it: the field drifts only in the active window.
    QApplication::setActiveWindow(app.shell->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.shell->window()));
    WordsModel &words = app.models->words;

    for (const bool listed : { false, true }) {
        if (listed) {
            for (int i = 0; i < 40; ++i) {
                words.addWord(u"Tarnwick %1"_s.arg(i));
                words.addSnippet(u"my mail %1"_s.arg(i), u"ana%1@example.org"_s.arg(i));
            }
            words.addCorrection(u"quill aura"_s, u"Quillora"_s);
            words.flushWrites();
        }
        for (const Room room : { Room::dictionary, Room::snippets }) {
            SCOPED_TRACE(Rooms::rawValue(room).toStdString()
                         + (listed ? " listing rows" : " empty"));
            QWidget *view = room == Room::dictionary
                ? static_cast<QWidget *>(app.showRoom<DictionaryRoom>(room))
                : static_cast<QWidget *>(app.showRoom<SnippetsRoom>(room));
            ASSERT_NE(view, nullptr);
            ASSERT_TRUE(app.shell->window()->isActiveWindow())
                << "the room is seen as a user sees it";
            // The room comes in (its transition, the first paints, the readiness it asks for).
            runFor(1500);
            auto *field = view->findChild<RibbonField *>();
            ASSERT_EQ(field && field->isVisible(), !listed)
                << "an empty room shows its hero card, a listing one does not";
            // On a loaded machine the entrance runs longer: rest begins once half a second has
            // passed with nothing but the field painting (ten seconds at most).
            const auto onField = [&](QWidget *w) { return standsOnField(w, field); };
            for (int wait = 0; wait < 20; ++wait) {
                PaintCounter entrance;
                runFor(500);
                if (entrance.unexpected(onField).empty())
                    break;
            }
            PaintCounter paints;
            runFor(2000);
            EXPECT_EQ(paints.unexpected(onField), "");
            if (!listed) {
                EXPECT_GT(paints.count(field), 0) << "the field still drifts";
            }
            app.shell->presentRoom(Room::home);
            processPendingEvents();
        }
    }
}
