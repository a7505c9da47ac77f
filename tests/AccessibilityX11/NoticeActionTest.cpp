// The notice beside the pill that offers to try a kept recording again, as a user meets it: its
// button clicked on the display through XTest, and pressed by a screen reader over the
// accessibility bus. Either way the words land on the clipboard and in the history, and the
// history room on screen shows them at once.

#include "Harness.h"

#include "support/DesktopDriving.h"
#include "support/FakeHttpServer.h"

#include "app/History/HistoryRoom.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/NoticeSlab.h"
#include "app/Engines/Coordinator/Coordinator.h"
#include "History/HistoryRoomModel.h"
#include "Interface/Strings.h"
#include "Recordings/KeptRecordings.h"

#include <QtCore/QEventLoop>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <atspi/atspi.h>

#include <thread>

#include <unistd.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

const QString mailID = u"org.example.mail"_s;

// A polish that streams `text` in one delta and ends.
ScriptedReply polishing(const QString &text)
{
    const QByteArray delta
        = QJsonDocument(QJsonObject { { u"text"_s, text } }).toJson(QJsonDocument::Compact);
    return ScriptedReply::chunked(200, { sseEvent("delta", delta), sseEvent("done", "{}") },
                                  "text/event-stream");
}

NoticeSlab *noticeSlab()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *slab = qobject_cast<NoticeSlab *>(widget))
            return slab;
    }
    return nullptr;
}

QString nameOf(AtspiAccessible *node)
{
    GError *error = nullptr;
    gchar *name = atspi_accessible_get_name(node, &error);
    if (error)
        g_error_free(error);
    const QString result = QString::fromUtf8(name ? name : "");
    g_free(name);
    return result;
}

// Below `node`: the push button named `label`, with a reference for the caller; null when none.
AtspiAccessible *findButton(AtspiAccessible *node, const QString &label, int depth = 0)
{
    GError *error = nullptr;
    if (atspi_accessible_get_role(node, &error) == ATSPI_ROLE_PUSH_BUTTON && !error
        && nameOf(node) == label)
        return ATSPI_ACCESSIBLE(g_object_ref(node));
    if (error)
        g_error_free(error);
    error = nullptr;
    const gint count = atspi_accessible_get_child_count(node, &error);
    if (error) {
        g_error_free(error);
        return nullptr;
    }
    for (gint i = 0; i < count && depth < 20; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, &error);
        if (error) {
            g_error_free(error);
            error = nullptr;
            continue;
        }
        if (!child)
            continue;
        AtspiAccessible *found = findButton(child, label, depth + 1);
        g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

// As a screen reader does: finds this process's window named `windowName` on the bus, its button
// named `label`, and presses it. Runs on a helper thread (the window's thread answers the bus);
// an empty text when it was pressed, else why not.
QString pressOnTheBus(const QString &windowName, const QString &label)
{
    if (atspi_init() < 0)
        return u"libatspi did not start"_s;
    atspi_set_timeout(20000, 20000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QString why = u"this process never reached the accessibility registry"_s;
    while (std::chrono::steady_clock::now() < deadline) {
        GError *error = nullptr;
        AtspiAccessible *desktop = atspi_get_desktop(0);
        const gint apps = desktop ? atspi_accessible_get_child_count(desktop, &error) : 0;
        if (error) {
            g_error_free(error);
            error = nullptr;
        }
        for (gint a = 0; a < apps; ++a) {
            AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, a, &error);
            if (error || !app) {
                if (error)
                    g_error_free(error);
                error = nullptr;
                continue;
            }
            const guint pid = atspi_accessible_get_process_id(app, &error);
            if (error || pid != guint(getpid())) {
                if (error)
                    g_error_free(error);
                error = nullptr;
                g_object_unref(app);
                continue;
            }
            atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
            atspi_accessible_clear_cache(app);
            why = u"no window named \""_s + windowName + u"\" on the bus"_s;
            const gint windows = atspi_accessible_get_child_count(app, &error);
            for (gint w = 0; !error && w < windows; ++w) {
                AtspiAccessible *window = atspi_accessible_get_child_at_index(app, w, &error);
                if (error || !window)
                    break;
                if (nameOf(window) == windowName) {
                    why = u"the notice has no button \""_s + label + u"\" on the bus"_s;
                    if (AtspiAccessible *button = findButton(window, label)) {
                        const gboolean done
                            = atspi_action_do_action(ATSPI_ACTION(button), 0, &error);
                        why = done && !error ? QString() : u"the button did not take its press"_s;
                        g_object_unref(button);
                    }
                }
                g_object_unref(window);
                if (why.isEmpty())
                    break;
            }
            if (error)
                g_error_free(error);
            error = nullptr;
            g_object_unref(app);
        }
        if (desktop)
            g_object_unref(desktop);
        if (why.isEmpty())
            return why;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return why;
}

// Runs pressOnTheBus() on a helper thread while this thread answers the bus.
QString pressAside(const QString &windowName, const QString &label)
{
    QString why;
    QEventLoop loop;
    std::thread reader([&] {
        why = pressOnTheBus(windowName, label);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    reader.join();
    return why;
}

// Whether the history room lists a dictation with `text`; the dictation when it does.
std::optional<Dictation> listed(HistoryRoom &room, const QString &text)
{
    for (const HistorySection &section : room.model().sections()) {
        for (const Dictation &row : section.rows) {
            if (row.text == text)
                return row;
        }
    }
    return std::nullopt;
}

} // namespace

// A dictation into Mail while the service answers 500: its recording is kept and the notice
// beside the pill says the service failed and offers to try again. With the service back, a click
// on the notice's button (through the display, as a user clicks) brings the words, polished as any
// dictation's, to the clipboard and to the history room on screen at once, dated when they were
// spoken and named by the application they were meant for. A second kept recording is tried again
// by a screen reader pressing the same button over the bus.
TEST(AccessibilityX11, TheNoticesTryAgainWorksByClickAndByScreenReader)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("TheNoticesTryAgainWorksByClickAndByScreenReader");
    ASSERT_TRUE(bridgeIsOn()) << "the accessibility bridge is not on";
    ASSERT_FALSE(QStandardPaths::findExecutable(u"xdotool"_s).isEmpty());
    FakeHttpServer service;
    const ScriptedReply failing = ScriptedReply::json(
        500, R"({"error":{"code":"internal","message":"The server broke.","requestId":"r1"}})");
    service.replace("POST", u"/v1/transcribe"_s, failing);
    SeededWindow window(InterfaceLocale::English, false, [&](AppContext::Options &options) {
        options.showsPill = true;
        options.serviceURL = service.baseURL();
        options.polishWithService = true;
        // The recording is uploaded whole, as the service's socket is not part of this test.
        options.environment
            = Environment(QHash<QString, QString> { { u"QUILLORA_NO_STREAM"_s, u"1"_s } });
    });
    FrontApplication mail;
    mail.bundleID = mailID;
    mail.name = u"Mail"_s;
    window.fakes.workspace->setFrontApplication(mail);
    auto *room = qobject_cast<HistoryRoom *>(window.show(Room::history));
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return room->model().isIdle(); }));
    Coordinator &coordinator = window.app.context->parts().coordinator;
    KeptRecordings &kept = window.app.context->parts().keptRecordings;
    // A server that answered with an error was reached: the notice does not send the user to
    // their network.
    const QString keptNotice = Coordinator::serviceFailedNotice() + u" "_s
        + Strings::get(Strings::Key::noticeRecordingKept);
    const QString again = Strings::get(Strings::Key::tryAgain);

    // Holds the key over a second of audio while the service fails; the notice that offers to try
    // again, on screen.
    const auto dictateIntoAFailingService = [&]() -> NoticeSlab * {
        service.replace("POST", u"/v1/transcribe"_s, failing);
        const qsizetype before = kept.recordings().size();
        coordinator.beginDictation(false);
        window.fakes.audioInput->feed(QByteArray(32000, 'x'), 0.2F, 0);
        coordinator.endDictation();
        NoticeSlab *slab = nullptr;
        processEventsUntil([&] {
            slab = noticeSlab();
            return kept.recordings().size() == before + 1 && slab && slab->isShowing()
                && slab->text() == keptNotice && slab->actionLabel() == again;
        });
        if (!slab || !slab->isShowing() || slab->text() != keptNotice)
            return nullptr;
        return QTest::qWaitForWindowExposed(slab) ? slab : nullptr;
    };

    {
        SCOPED_TRACE("clicked");
        NoticeSlab *slab = dictateIntoAFailingService();
        ASSERT_NE(slab, nullptr) << "no notice offered to try again";
        const KeptRecording recording = kept.recordings().first();
        EXPECT_EQ(recording.appBundleID, mailID);

        service.replace("POST", u"/v1/transcribe"_s,
                        ScriptedReply::json(200, R"({"text":"please call the garage"})"));
        service.replace("POST", u"/v1/polish"_s, polishing(u"Please call the garage."_s));
        QAbstractButton *button = slab->actionButton();
        ASSERT_TRUE(button->isVisible());
        const QPoint at = button->mapToGlobal(button->rect().center());
        ASSERT_TRUE(xdotool({ u"mousemove"_s, QString::number(at.x()), QString::number(at.y()) }));
        ASSERT_TRUE(xdotool({ u"click"_s, u"1"_s }));

        std::optional<Dictation> row;
        ASSERT_TRUE(processEventsUntil([&] {
            row = listed(*room, u"Please call the garage."_s);
            return row.has_value();
        })) << "the history room does not show the words; the service was asked to transcribe "
            << service.count(u"/v1/transcribe"_s) << " times";
        EXPECT_EQ(row->rawText, u"please call the garage"_s);
        EXPECT_EQ(row->appName, u"Mail"_s);
        EXPECT_EQ(row->appBundleID, mailID);
        EXPECT_TRUE(row->wasRescued) << "its words never went into Mail";
        // The history keeps whole seconds.
        EXPECT_EQ(row->capturedAt.toSecsSinceEpoch(), recording.heardAt.toSecsSinceEpoch());
        EXPECT_EQ(window.fakes.pasteboard->plainText(), u"Please call the garage."_s);
        EXPECT_TRUE(kept.recordings().isEmpty());
    }

    {
        SCOPED_TRACE("pressed by a screen reader");
        NoticeSlab *slab = dictateIntoAFailingService();
        ASSERT_NE(slab, nullptr) << "no notice offered to try again";
        service.replace("POST", u"/v1/transcribe"_s,
                        ScriptedReply::json(200, R"({"text":"and book the car in"})"));
        service.replace("POST", u"/v1/polish"_s, polishing(u"And book the car in."_s));
        const QString why = pressAside(keptNotice, again);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        EXPECT_TRUE(processEventsUntil([&] {
            return listed(*room, u"And book the car in."_s).has_value();
        })) << "the history room does not show the words";
        EXPECT_EQ(window.fakes.pasteboard->plainText(), u"And book the car in."_s);
        EXPECT_TRUE(kept.recordings().isEmpty());
    }
}
