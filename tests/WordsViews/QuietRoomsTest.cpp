// The words rooms at rest: once a room that lists rows has come in and painted, nothing in its
// window paints again until something changes. (An empty room shows the hero card, whose ribbon
// field drifts four frames a second while the window is active: that one moves on purpose.)

#include "app/Words/DictionaryRoom.h"
#include "app/Words/SnippetsRoom.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"
#include "support/PaintCounter.h"
#include "support/RoomOwners.h"

#include <QtCore/QEventLoop>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// Runs the event loop for `ms` of real time: what is counted is what happens meanwhile.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST(QuietRooms, TheWordsRoomsPaintNothingOnceTheyHaveSettled)
{
    for (const bool dictionary : { true, false }) {
        SCOPED_TRACE(dictionary ? "dictionary" : "snippets");
        QTemporaryDir folder;
        WordsModel words(folder.path(), Clock::system());
        for (int i = 0; i < 40; ++i) {
            words.addWord(u"Tarnwick %1"_s.arg(i));
            words.addSnippet(u"my mail %1"_s.arg(i), u"ana%1@example.org"_s.arg(i));
        }
        words.addCorrection(u"quill aura"_s, u"Quillora"_s);
        WordsRoute route(words);
        Tests::UnaskedReadiness readiness;
        QWidget window;
        window.resize(984, 760);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        RoomView *room = dictionary
            ? static_cast<RoomView *>(new DictionaryRoom(words, route, readiness))
            : static_cast<RoomView *>(new SnippetsRoom(words, route));
        layout->addWidget(room);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        room->activate();
        // The room comes in and paints.
        runFor(1000);
        PaintCounter paints;
        runFor(3000);
        EXPECT_EQ(paints.unexpected(), "");
    }
}
