#pragma once

// The wired window as the accessibility tests drive it: each test runs again as a child of a
// private desktop with the accessibility bus, in a window seeded with notes, dictations and words.

#include "DesktopSession.h"

#include "support/RunTask.h"
#include "support/WiredWindow.h"

#include "fake/FakePlatform.h"
#include "History/HistoryService.h"
#include "History/SyncHistoryStore.h"
#include "Interface/InterfaceLanguage.h"
#include "Shell/Room.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Shell/RoomView.h"
#include "Words/WordsModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtGui/QAccessible>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace Quillora::Tests {

inline constexpr char accessibilityChildFlag[] = "QUILLORA_ACCESSIBILITY_CHILD";

inline void seedNotes(const QString &home)
{
    const QString folder = home + QStringLiteral("/Documents/Quillora Notes");
    QDir().mkpath(folder);
    const std::pair<QString, QString> notes[] = {
        { QStringLiteral("Groceries.md"),
          QStringLiteral("Groceries\n\nMilk, eggs and bread for the weekend.\n") },
        { QStringLiteral("Call the plumber.md"),
          QStringLiteral("Call the plumber\n\nThe boiler makes a noise again.\n") },
        // A row's preview is a line of Markdown; a reader says its words.
        { QStringLiteral("Trip ideas.md"),
          QStringLiteral("Trip ideas\n\nWe saw a **pelican** near the _harbour_ wall.\n") },
    };
    for (const auto &[name, text] : notes) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
}

inline void seedHistory(HistoryService &service)
{
    SyncHistoryStore store(*runTask(service.store()));
    const QDateTime now = QDateTime::currentDateTime();
    const QString texts[] = { QStringLiteral("Send the invoice to Ana before Friday."),
                              QStringLiteral("Book a table for four at eight."),
                              QStringLiteral("Remind me to water the plants."),
                              QStringLiteral("Bring the **blue** folder to the _meeting_.") };
    int i = 0;
    for (const QString &text : texts) {
        store.insert(Dictation { QUuid::createUuid(), text, text, now.addSecs(-600 * ++i),
                                 QStringLiteral("Mail"), std::nullopt, false });
    }
}

// The dictionary and the snippets with entries, so their lists are read and walked with rows.
inline void seedWords(WordsModel &words)
{
    words.addWord(QStringLiteral("Quillora"));
    words.addWord(QStringLiteral("Ana Ferreira"));
    words.addWord(QStringLiteral("tess@example.com"));
    words.addCorrection(QStringLiteral("kubernetes"), QStringLiteral("Kubernetes"));
    words.addSnippet(QStringLiteral("my address"), QStringLiteral("12 Harbour Lane, Porto"));
    words.addSnippet(QStringLiteral("sign off"), QStringLiteral("All the best,\nAna"));
}

inline RoomView *roomOnScreen(MainWindow *window, Room room)
{
    if (!window)
        return nullptr;
    for (RoomView *view : window->findChildren<RoomView *>()) {
        if (view->room() == room && view->isVisible())
            return view;
    }
    return nullptr;
}

// The wired window past onboarding in `locale`, seeded (with words when `withWords`), on screen;
// `adjust` changes the options.
struct SeededWindow {
    explicit SeededWindow(InterfaceLocale locale, bool withWords = false,
                          const std::function<void(AppContext::Options &)> &adjust = {})
        : app(fakes.platform(), adjust)
    {
        app.context->parts().interfaceLanguage.setLocale(locale);
        seedHistory(app.context->parts().history);
        if (withWords)
            seedWords(app.context->parts().wordsModel);
        ReadinessStore &readiness = app.context->parts().readiness;
        readiness.progress().hasCompletedOnboarding = true;
        readiness.save();
        readiness.setStep(OnboardingStep::allSet);
        app.shell->present();
    }

    // Shows `room` and answers its view once it is on screen.
    RoomView *show(Room room)
    {
        app.shell->presentRoom(room);
        RoomView *view = nullptr;
        processEventsUntil([&] {
            view = roomOnScreen(app.shell->window(), room);
            return view != nullptr;
        });
        return view;
    }

    // The notes are on disk before the notebook first looks.
    bool notesOnDisk = (seedNotes(QDir::homePath()), true);
    FakePlatform fakes;
    WiredWindow app;
};

// Opens `page` in the settings room; whether it came on screen.
inline bool openSettingsPage(SettingsRoomView &settings, SettingsPage page)
{
    settings.route().open(page);
    return processEventsUntil([&] {
        SettingsPageView *shown = settings.pageView();
        return shown && shown->page() == page && shown->isVisible();
    });
}

// Runs `test` again as a child of a private desktop with the accessibility bus: the toolkit's
// accessibility bridge only starts with a bus present when the program starts.
inline void runOnTheAccessibilityBus(const char *test, int timeoutMs = 100000)
{
    DesktopSession session;
    for (const QString &why : { session.startDisplay(), session.startAccessibilityBus() })
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    QProcessEnvironment environment = session.environment();
    environment.insert(QString::fromLatin1(accessibilityChildFlag), QStringLiteral("1"));
    // The child runs the one test it is given, whichever shard of the program asked for it.
    for (const char *shard :
         { "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE" })
        environment.remove(QString::fromLatin1(shard));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The reader's library takes its replies on the default main context; without GLib's
    // dispatcher the window's thread never runs that context beside the reader.
    environment.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--gtest_filter=AccessibilityX11.") + QString::fromLatin1(test) });
    const bool finished = child.waitForFinished(timeoutMs);
    if (!finished) {
        // What the child said before it ran out of time shows where it stood.
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    ASSERT_TRUE(finished) << "the child ran out of time:\n" << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[       OK ]")) << output.toStdString();
    // What the child recorded for a reader of the log (the steps a screen reader speaks).
    if (qEnvironmentVariableIsSet("QUILLORA_SHOW_SPEECH"))
        std::fputs(output.constData(), stdout);
}

inline bool onTheAccessibilityBus()
{
    return !qEnvironmentVariableIsEmpty(accessibilityChildFlag);
}

// The bridge turns on once it has reached the accessibility bus.
inline bool bridgeIsOn()
{
    return processEventsUntil([] { return QAccessible::isActive(); });
}

} // namespace Quillora::Tests
