// The history's retention at launch: rows older than the user keeps them are removed by the
// application as it starts; with "keep forever" nothing is touched.

#include "WiringFixture.h"

#include "History/Dictation.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "Notes/NotesSettings.h"

#include <QtCore/QUuid>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// Seeds the history file directly before the application exists, then reads it back through the
// application's own store, so a difference between the two is what happened from the launch on.
// seed() must therefore run before build(), and rows() after it.
class HistorySweepWiring : public WiringFixture {
protected:
    // Two dictations already in the history: one 100 days old, one 10 days old.
    void seed()
    {
        HistoryStore store(folder.filePath(HistoryStore::filename()));
        runTask(store.open());
        for (int days : { 100, 10 }) {
            Dictation dictation;
            dictation.id = QUuid::createUuid();
            dictation.text = dictation.rawText = u"said %1 days ago"_s.arg(days);
            // Ages count back from the fixture's clock, not the computer's.
            dictation.capturedAt = clock->now().addDays(-days);
            dictation.appName = u"Editor"_s;
            runTask(store.insert(dictation));
        }
    }
    QStringList rows()
    {
        HistoryStore *store = runTask(context->parts().history.store());
        QStringList texts;
        // Rows come newest first: the 100-day row is inserted first yet expected last.
        for (const Dictation &dictation : runTask(store->recent(10)).rows)
            texts.append(dictation.text);
        return texts;
    }
};

} // namespace

TEST_F(HistorySweepWiring, TheLaunchSweepsWhatTheRetentionNoLongerKeeps)
{
    struct Case {
        const char *name;
        RetentionPolicy retention;
        QStringList kept;
    };
    // With days30, 10 days is within the limit and 100 is past it, so one row stays.
    const Case cases[] = {
        { "a month", RetentionPolicy::days30, { u"said 10 days ago"_s } },
        { "forever",
          RetentionPolicy::keepForever,
          { u"said 10 days ago"_s, u"said 100 days ago"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one folder; without this, the 10-day row kept by the first would appear
        // twice in the second.
        QFile::remove(folder.filePath(HistoryStore::filename()));
        seed();
        NotesSettings settings = NotesSettings::defaultSettings();
        settings.retention = c.retention;
        NotesSettingsStore(folder.path()).save(settings);

        build();
        // The rows are read again while events run, as the sweep need not be finished when build()
        // returns.
        EXPECT_TRUE(processEventsUntil([&] { return rows() == c.kept; }))
            << rows().join(u" | "_s).toStdString();
        context.reset();
    }
}
