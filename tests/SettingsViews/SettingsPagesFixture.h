/*
 * Builds on one temporary folder the stores and preferences that the settings pages read, and
 * gives tests a way to look at a privacy page through its kept rows. SetUp makes the objects that
 * need the folder; a test then calls privacyModels() or appModels() and constructs a page from the
 * result. Those calls read the fixture's pointers at that moment, so a test with its own history
 * must put it in place first. Erase questions go to the scripted dialogs, which log them in
 * questions and reply with answer.
 */
#pragma once

// The settings pages' shared fixture: the privacy, sound and voice commands pages over a
// temporary folder, the readiness of a fake probe and the rest of the application's models.

#include "Base/Clock.h"
#include "Commands/CommandPreferences.h"
#include "Commands/CommandVocabulary.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/IconButtons.h"
#include "app/Kit/Rules.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Registry/SettingsPages.h"
#include "Onboarding/OnboardingFlow.h"
#include "app/Onboarding/ReadinessCard.h"
#include "app/Onboarding/RequirementRowView.h"
#include "app/Settings/Pages/ConnectorsSettingsView.h"
#include "app/Settings/Pages/ExcludedAppList.h"
#include "app/Settings/Pages/PermissionsSettingsPage.h"
#include "app/Settings/Pages/PageBlocks.h"
#include "app/Settings/Pages/PrivacySettingsPage.h"
#include "app/Settings/Pages/SoundSettingsView.h"
#include "app/Settings/Pages/VoiceCommandsSettingsPage.h"
#include "app/Settings/SettingsSegment.h"
#include "app/Shell/AppModels.h"
#include "Usage/UsageModel.h"
#include "support/SeededModels.h"
#include "support/RunTask.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace Quillora::SettingsPagesTests {

using namespace Qt::StringLiterals;

// Gives the state text of the kept thing with this id, or an empty string when the page has none,
// so a missing row fails a text comparison.
inline QString stateOf(PrivacySettingsPage &page, const QString &id)
{
    for (const KeptThing &thing : page.kept()) {
        if (thing.id == id)
            return thing.state;
    }
    return {};
}

// Finds the row by its object name: the id "usage" looks for "kept-usage". Null when the card has
// no such row.
inline QWidget *keptRow(PrivacySettingsPage &page, const QString &id)
{
    return page.keptCard()->findChild<QWidget *>(u"kept-"_s + id);
}

// Treats a hidden button like a missing one, so null means the row does not offer it. isHidden()
// asks about the button itself and works on a page that was never shown, where isVisible() would
// be false for every child.
inline QAbstractButton *keptButton(PrivacySettingsPage &page, const QString &id,
                                   const QString &name)
{
    QWidget *row = keptRow(page, id);
    QAbstractButton *button = row ? row->findChild<QAbstractButton *>(name) : nullptr;
    return button && !button->isHidden() ? button : nullptr;
}

// A history database with `rows` rows, written through the store for a few and in one statement
// for many.
inline void fillHistory(const QString &path, int rows)
{
    HistoryService service(path);
    // The store comes first because the bulk branch opens the file with OPEN_READWRITE alone,
    // which does not create it, and inserts into a table that must already exist.
    HistoryStore *store = Tests::runTask(service.store());
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(store, nullptr);
    if (rows < 10) {
        for (int i = 0; i < rows; ++i) {
            Dictation dictation { QUuid::createUuid(),
                                  u"words %1"_s.arg(i),
                                  u"words"_s,
                                  QDateTime::currentDateTimeUtc(),
                                  u"Editor"_s,
                                  std::nullopt,
                                  false };
            Tests::runTask(store->insert(dictation));
        }
        return;
    }
    // The recursion adds i + 1 while i is below `rows`, so 100000 gives id-1 to id-100000. It
    // yields at least one row, so zero rows depend on the loop above. The ids are not UUIDs and
    // captured_at is the row number, which is enough for counting.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + std::to_string(rows)
            + ") INSERT INTO dictation (id, text, raw_text, captured_at, app_name) "
              "SELECT 'id-' || i, 'text', 'text', i, 'Editor' FROM n");
}

class Pages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        probe = FakeReadinessProbe::allGranted();
        store = std::make_unique<ReadinessStore>(probe, OnboardingProgressFile(folder.path()), true,
                                                 Clock::system());
        // Run to the end here, so a page built afterwards starts from the granted statuses.
        Tests::runTask(store->refreshAll());
        notes
            = std::make_unique<NotesPreferences>(NotesSettingsStore(folder.path()), folder.path());
        // A history that cannot be opened (a folder stands where its file would be); a test that
        // counts rows puts its own in place.
        const QString closed = folder.filePath(u"closed-history"_s);
        ASSERT_TRUE(QDir().mkpath(closed));
        history = std::make_unique<HistoryService>(closed);
    }

    // The application's models with this fixture's notes and readiness.
    AppModels appModels()
    {
        Tests::SeededModels::Owners owners = seeded.owners();
        owners.notes = notes.get();
        owners.readiness = store.get();
        return seeded.models(owners);
    }

    PrivacySettingsPage::Models privacyModels()
    {
        // The page's history path and the history service are set apart: the path names
        // history.sqlite while SetUp's service sits on closed-history. A test that counts rows has
        // to set both.
        PrivacySettingsPage::Models models { desktop, *store, *notes, usage, *history, dialogs };
        models.historyPath = folder.filePath(u"history.sqlite"_s);
        models.diagnosticsPath = folder.filePath(u"diag.log"_s);
        // Reads answer when the question is asked, so a test can change it between clicks. Each
        // call installs this handler again, so a test that wants the real dialog must clear it
        // afterwards.
        dialogs.onConfirmErase
            = [this](QWidget *, const QString &question, const QString &warning) {
                  questions << question + u" | "_s + warning;
                  return answer;
              };
        return models;
    }

    // Declared before usage, whose initializer needs its path, and so destroyed after the members
    // that keep files in it.
    QTemporaryDir folder;
    Tests::ScriptedDialogs dialogs;
    UsageModel usage { folder.filePath(u"usage.json"_s) };
    // Shared with the store, so a test can change a status and refresh again.
    std::shared_ptr<FakeReadinessProbe> probe;
    std::unique_ptr<ReadinessStore> store;
    std::unique_ptr<NotesPreferences> notes;
    std::unique_ptr<HistoryService> history;
    Tests::RecordingDesktopActions desktop;
    // The rest of the application's models, for the registry's values and pages.
    Tests::SeededModels seeded;
    QStringList questions;
    bool answer = true;
};

} // namespace Quillora::SettingsPagesTests
