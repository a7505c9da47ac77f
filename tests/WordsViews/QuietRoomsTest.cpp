// The words rooms at rest: once a room that lists rows has come in and painted, nothing in its
// window paints again until something changes. (An empty room shows the hero card, whose ribbon
// field drifts four frames a second while the window is active: that one moves on purpose.)

#include "app/Words/DictionaryRoom.h"
#include "app/Words/SnippetsRoom.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"

#include <QtCore/QEventLoop>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// Counts the paint events of every widget of the application, by class.
class PaintCounter final : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    int total() const
    {
        int sum = 0;
        for (const int count : m_counts)
            sum += count;
        return sum;
    }
    std::string describe() const
    {
        std::string text;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            text += it.key().toStdString() + " " + std::to_string(it.value()) + "; ";
        return text;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++m_counts[QString::fromLatin1(watched->metaObject()->className())];
        return false;
    }

private:
    QMap<QString, int> m_counts;
};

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
        WordsModel words(folder.path(), nullptr);
        for (int i = 0; i < 40; ++i) {
            words.addWord(u"Tarnwick %1"_s.arg(i));
            words.addSnippet(u"my mail %1"_s.arg(i), u"ana%1@example.org"_s.arg(i));
        }
        words.addCorrection(u"quill aura"_s, u"Quillora"_s);
        WordsRoute route(words);
        QWidget window;
        window.resize(984, 760);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        RoomView *room = dictionary
            ? static_cast<RoomView *>(new DictionaryRoom(words, route, nullptr))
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
        EXPECT_EQ(paints.total(), 0) << paints.describe();
    }
}
