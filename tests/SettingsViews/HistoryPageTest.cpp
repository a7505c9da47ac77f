#include "support/RunTask.h"

#include "Base/LocalCalendar.h"
#include "History/HistoryCopy.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "Interface/Strings.h"
#include "app/Kit/Buttons.h"
#include "Notes/NotesPreferences.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/ExcludedAppList.h"
#include "app/Shell/AppModels.h"
#include "support/SeededModels.h"
#include "app/Settings/Pages/HistorySettingsPage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// 2024-03-03 12:00 UTC: the oldest row of every filled history.
const qint64 firstCapture = 1'709'467'200;

class HistorySettings : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString databasePath() const { return folder.path() + u"/history.sqlite"_s; }

    // A history of `rows` dictations a minute apart, written in one transaction beside the
    // store's own connection.
    void fill(HistoryService &history, int rows)
    {
        ASSERT_NE(Tests::runTask(history.store()), nullptr);
        SQLite::Database db(databasePath().toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db,
                                 "INSERT INTO dictation (id, text, raw_text, captured_at, "
                                 "app_name, app_bundle_id, was_rescued) VALUES (?, ?, ?, ?, "
                                 "'Mail', 'org.example.mail', 0)");
        for (int i = 0; i < rows; ++i) {
            const std::string text = "Dictation number " + std::to_string(i);
            insert.bind(1,
                        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
            insert.bind(2, text);
            insert.bind(3, text);
            insert.bind(4, int64_t(firstCapture + i * 60));
            insert.exec();
            insert.reset();
        }
        db.exec("INSERT INTO dictation_fts(dictation_fts) VALUES('rebuild')");
        transaction.commit();
    }

    qint64 rowsNow(HistoryService &history)
    {
        HistoryStore *store = Tests::runTask(history.store());
        return store ? Tests::runTask(store->count()) : -1;
    }

    void dropTable()
    {
        SQLite::Database db(databasePath().toStdString(), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE dictation");
    }

    QJsonObject notesFile() const
    {
        QFile json(folder.path() + u"/notes.json"_s);
        if (!json.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(json.readAll()).object();
    }

    // The page with a prompt that records what it asks and answers as `yes` says.
    std::unique_ptr<HistorySettingsPage> makePage(HistoryService &history)
    {
        return std::make_unique<HistorySettingsPage>(preferences, history,
                                                     [this](QWidget *, const QString &message,
                                                            const QString &detail,
                                                            std::function<void(bool)> answer) {
                                                         asked << message;
                                                         details << detail;
                                                         if (beforeAnswer)
                                                             beforeAnswer();
                                                         answer(yes);
                                                     });
    }

    // Presses "Delete everything…" and waits for the attempt to end.
    static void press(HistorySettingsPage &page)
    {
        bool finished = false;
        const QMetaObject::Connection done = QObject::connect(
            &page, &HistorySettingsPage::clearFinished, [&finished] { finished = true; });
        page.clearButton()->click();
        EXPECT_TRUE(Tests::processEventsUntil([&] { return finished; }));
        QObject::disconnect(done);
    }

    QTemporaryDir folder;
    NotesPreferences preferences { NotesSettingsStore(folder.path()), folder.path() };
    QStringList asked;
    QStringList details;
    bool yes = true;
    std::function<void()> beforeAnswer;
};

} // namespace

// Real histories of 0, 1, 1,234 and 100,000 rows: the prompt names the real count and the oldest
// day, and the line after it the real number of rows removed.
TEST_F(HistorySettings, DeleteEverythingAsksWithTheRealCountAndReportsTheResult)
{
    struct Case {
        int rows;
        QString prompt;
        QString line;
    };
    const Case cases[] = {
        { 0, QString(), u"There is nothing in your history."_s },
        { 1, u"Delete the 1 entry, from 3 March?"_s, u"1 entry deleted."_s },
        { 1234, u"Delete all 1,234 entries, going back to 3 March?"_s, u"1234 entries deleted."_s },
        { 100'000, u"Delete all 100,000 entries, going back to 3 March?"_s,
          u"100000 entries deleted."_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        QFile::remove(databasePath());
        QFile::remove(databasePath() + u"-wal"_s);
        QFile::remove(databasePath() + u"-shm"_s);
        asked.clear();
        HistoryService history(databasePath());
        fill(history, c.rows);
        auto page = makePage(history);
        EXPECT_TRUE(page->resultLabel()->isHidden());
        bool finished = false;
        QObject::connect(page.get(), &HistorySettingsPage::clearFinished,
                         [&finished] { finished = true; });
        page->clearButton()->click();
        // The count is read off this thread: nothing has been asked when the click returns.
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_TRUE(page->isClearing());
        ASSERT_TRUE(Tests::processEventsUntil([&] { return finished; }));
        if (c.prompt.isEmpty()) {
            EXPECT_TRUE(asked.isEmpty());
        } else {
            EXPECT_EQ(asked, QStringList { c.prompt });
            EXPECT_EQ(details, QStringList { u"This cannot be undone."_s });
        }
        EXPECT_FALSE(page->resultLabel()->isHidden());
        EXPECT_EQ(page->resultLabel()->text(), c.line);
        EXPECT_EQ(rowsNow(history), 0);
        // Straight after a clear there is nothing left.
        press(*page);
        EXPECT_EQ(page->resultLabel()->text(), u"There is nothing in your history."_s);
        details.clear();
    }
}

TEST_F(HistorySettings, CancellingLeavesHistoryAndLineAsTheyWere)
{
    HistoryService history(databasePath());
    fill(history, 3);
    auto page = makePage(history);
    yes = false;
    press(*page);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(page->resultLabel()->isHidden());
    EXPECT_EQ(rowsNow(history), 3);
    EXPECT_FALSE(page->isClearing());
}

// A history that cannot be read or cleared says so with the reason; it never claims to be
// empty or cleared.
TEST_F(HistorySettings, AFailedReadOrClearIsSaid)
{
    HistoryService history(databasePath());
    fill(history, 5);
    auto page = makePage(history);
    // The rows are counted, then the table goes before the clear runs.
    beforeAnswer = [this] { dropTable(); };
    press(*page);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(
        page->resultLabel()->text().startsWith(u"Your history could not be cleared \u2014 "_s))
        << page->resultLabel()->text().toStdString();
    EXPECT_GT(page->resultLabel()->text().size(),
              u"Your history could not be cleared \u2014 "_s.size());

    beforeAnswer = {};
    asked.clear();
    press(*page);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(page->resultLabel()->text().startsWith(u"Your history could not be read \u2014 "_s))
        << page->resultLabel()->text().toStdString();
}

// A history database that cannot be opened: the button does nothing at all.
TEST_F(HistorySettings, WithoutADatabaseTheButtonDoesNothing)
{
    // A file where the database's folder should be.
    const QString blocked = folder.path() + u"/blocked"_s;
    {
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    HistoryService history(blocked + u"/history.sqlite"_s);
    auto page = makePage(history);
    press(*page);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(page->resultLabel()->isHidden());
    EXPECT_FALSE(page->isClearing());
}

// The switch, the exclusions and the retention save notes.json the moment they change and never
// touch the database: rows older than the new retention stay until the next start.
TEST_F(HistorySettings, SettingsSaveAtOnceAndLeaveTheDatabaseAlone)
{
    HistoryService history(databasePath());
    fill(history, 10); // all from March 2024, older than any retention
    auto page = makePage(history);
    EXPECT_TRUE(page->keepSwitch()->isChecked());
    ASSERT_EQ(page->retentionChoices().size(), 4);
    QStringList titles;
    for (const QRadioButton *choice : page->retentionChoices())
        titles << choice->text();
    EXPECT_EQ(titles,
              (QStringList { u"Keep forever"_s, u"Keep for 30 days"_s, u"Keep for 90 days"_s,
                             u"Keep for a year"_s }));
    EXPECT_TRUE(page->retentionChoices()[0]->isChecked());
    EXPECT_EQ(page->footerLabel()->text(),
              u"Kept forever \u00B7 on this computer \u00B7 the service keeps none of it"_s);

    // The index row follows: the retention, or "Off".
    Tests::SeededModels seeded;
    Tests::SeededModels::Owners owners = seeded.owners();
    owners.notes = &preferences;
    const AppModels models = seeded.models(owners);
    EXPECT_EQ(SettingsPages::value(SettingsPage::history, models)->text, u"Keep forever"_s);
    page->keepSwitch()->click();
    EXPECT_EQ(notesFile().value(u"capturesEveryDictation"_s), QJsonValue(false));
    EXPECT_EQ(SettingsPages::value(SettingsPage::history, models)->text, u"Off"_s);
    page->retentionChoices()[1]->click();
    EXPECT_EQ(notesFile().value(u"retention"_s).toString(), u"days30"_s);
    EXPECT_EQ(page->footerLabel()->text(),
              u"Kept for 30 days \u00B7 on this computer \u00B7 the service keeps none of it"_s);
    page->keepSwitch()->click();
    EXPECT_EQ(SettingsPages::value(SettingsPage::history, models)->text, u"Keep for 30 days"_s);
    EXPECT_EQ(notesFile().value(u"capturesEveryDictation"_s), QJsonValue(true));
    Tests::processPendingEvents();
    EXPECT_EQ(rowsNow(history), 10);

    // An application added to the exclusions and one removed: saved at once, nothing deleted.
    // A row stands for every identifier of its application; the file holds the identifiers.
    const QStringList before = page->exclusions()->shownIdentifiers();
    ASSERT_FALSE(before.isEmpty());
    const qsizetype storedBefore
        = notesFile().value(u"excludedBundleIDs"_s).toVariant().toStringList().size();
    page->exclusions()->setChooser([](const auto &, const QString &prompt, QWidget *) {
        EXPECT_EQ(prompt, u"Exclude"_s);
        return QStringList { u"org.example.Vault"_s };
    });
    page->exclusions()->addApp();
    QStringList saved = notesFile().value(u"excludedBundleIDs"_s).toVariant().toStringList();
    EXPECT_TRUE(saved.contains(u"org.example.Vault"_s));
    EXPECT_EQ(saved.size(), storedBefore + 1);
    page->exclusions()->removeButton(before.first())->click();
    saved = notesFile().value(u"excludedBundleIDs"_s).toVariant().toStringList();
    EXPECT_FALSE(saved.contains(before.first()));
    EXPECT_EQ(saved.size(), storedBefore);
    Tests::processPendingEvents();
    EXPECT_EQ(rowsNow(history), 10);

    // A change made elsewhere shows here.
    NotesSettings settings = preferences.settings();
    settings.retention = RetentionPolicy::days365;
    preferences.setSettings(settings);
    EXPECT_TRUE(page->retentionChoices()[3]->isChecked());
    EXPECT_FALSE(page->retentionChoices()[1]->isChecked());
}

// The alert itself: the message, the detail and the two buttons in the interface language; only
// "Delete everything" deletes.
TEST_F(HistorySettings, TheAlertAsksAndOnlyItsFirstButtonDeletes)
{
    HistoryService history(databasePath());
    fill(history, 2);
    auto page = std::make_unique<HistorySettingsPage>(preferences, history);
    page->show();
    const auto alert = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        }
        return static_cast<QMessageBox *>(nullptr);
    };
    for (const bool confirm : { false, true }) {
        SCOPED_TRACE(confirm);
        page->clearButton()->click();
        ASSERT_TRUE(Tests::processEventsUntil([&] { return alert() != nullptr; }));
        QMessageBox *box = alert();
        EXPECT_EQ(box->text(), u"Delete all 2 entries, going back to 3 March?"_s);
        EXPECT_EQ(box->informativeText(), u"This cannot be undone."_s);
        QStringList buttons;
        QPushButton *erase = nullptr;
        QPushButton *cancel = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            buttons << button->text();
            if (button->text() == Strings::get(Strings::Key::deleteEverythingConfirm))
                erase = qobject_cast<QPushButton *>(button);
            if (button->text() == Strings::get(Strings::Key::cancel))
                cancel = qobject_cast<QPushButton *>(button);
        }
        ASSERT_NE(erase, nullptr) << buttons.join(u',').toStdString();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(box->buttons().size(), 2);
        (confirm ? erase : cancel)->click();
        ASSERT_TRUE(Tests::processEventsUntil([&] { return !page->isClearing(); }));
        EXPECT_EQ(rowsNow(history), confirm ? 0 : 2);
        EXPECT_EQ(page->resultLabel()->text(), confirm ? u"2 entries deleted."_s : QString());
    }

    // Leaving the page while its alert is up takes the alert with it and deletes nothing.
    fill(history, 4);
    page->clearButton()->click();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return alert() != nullptr; }));
    page.reset();
    Tests::processPendingEvents();
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(rowsNow(history), 4);
}

// Leaving the page while its clear runs is safe, and the clear still ends.
TEST_F(HistorySettings, LeavingThePageWhileItClearsIsSafe)
{
    HistoryService history(databasePath());
    fill(history, 50);
    auto page = makePage(history);
    page->clearButton()->click();
    page.reset();
    // Queued behind the page's count on the database's thread: once it is done, so is that.
    HistoryStore *store = Tests::runTask(history.store());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(Tests::runTask(store->extent()).count, 50);
    Tests::processPendingEvents();
    // A page that is gone asks nothing.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(rowsNow(history), 50);
}
