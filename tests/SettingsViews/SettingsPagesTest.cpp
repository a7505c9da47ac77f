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
#include "Usage/UsageLedger.h"
#include "support/RunTask.h"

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

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

QString stateOf(PrivacySettingsPage &page, const QString &id)
{
    for (const KeptThing &thing : page.kept()) {
        if (thing.id == id)
            return thing.state;
    }
    return {};
}

QWidget *keptRow(PrivacySettingsPage &page, const QString &id)
{
    return page.keptCard()->findChild<QWidget *>(u"kept-"_s + id);
}

QAbstractButton *keptButton(PrivacySettingsPage &page, const QString &id, const QString &name)
{
    QWidget *row = keptRow(page, id);
    QAbstractButton *button = row ? row->findChild<QAbstractButton *>(name) : nullptr;
    return button && !button->isHidden() ? button : nullptr;
}

// A history database with `rows` rows, written through the store for a few and in one statement
// for many.
void fillHistory(const QString &path, int rows)
{
    HistoryService service(path);
    HistoryStore *store = Tests::runTask(service.store());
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
        Tests::runTask(store->refreshAll());
        notes
            = std::make_unique<NotesPreferences>(NotesSettingsStore(folder.path()), folder.path());
    }

    PrivacySettingsPage::Models privacyModels()
    {
        PrivacySettingsPage::Models models;
        models.readiness = store.get();
        models.notes = notes.get();
        models.history = history.get();
        models.historyPath = folder.filePath(u"history.sqlite"_s);
        models.usagePath = folder.filePath(u"usage.json"_s);
        models.diagnosticsPath = folder.filePath(u"diag.log"_s);
        models.reveal = [this](const QString &path) { revealed << path; };
        models.confirmErase = [this](QWidget *, const QString &question, const QString &warning) {
            questions << question + u" | "_s + warning;
            return answer;
        };
        return models;
    }

    QTemporaryDir folder;
    std::shared_ptr<FakeReadinessProbe> probe;
    std::unique_ptr<ReadinessStore> store;
    std::unique_ptr<NotesPreferences> notes;
    std::unique_ptr<HistoryService> history;
    QStringList revealed;
    QStringList questions;
    bool answer = true;
};

} // namespace

// Other tools ------------------------------------------------------------------------------------

TEST(ConnectorsPage, NamedToolsAreNeverConnectable)
{
    ConnectorsSettingsView page(std::make_shared<ManualClock>(), [](const QString &) {});
    QList<QWidget *> rows = page.toolsCard()->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(page.toolsCard()->ruleCount(), 2);
    const QStringList names { u"Claude"_s, u"Gemini"_s, u"ChatGPT"_s };
    for (int i = 0; i < 3; ++i) {
        auto *row = qobject_cast<ConnectorRow *>(rows[i]);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->accessibleName(), u"Connect to "_s + names[i] + u". Not live yet."_s);
        EXPECT_FALSE(row->connectButton()->isEnabled());
        EXPECT_EQ(row->height() == 56 || row->minimumHeight() == 56, true);
    }
    EXPECT_EQ(page.addressLabel()->text(), u"http://127.0.0.1:7331/mcp"_s);
    EXPECT_EQ(SettingsPages::value(SettingsPage::connectors, AppModels {}),
              (SettingsValue { u"Not live yet"_s, false }));
}

TEST(ConnectorsPage, CopiedShowsForOnePointSixSecondsFromTheFirstClick)
{
    auto clock = std::make_shared<ManualClock>();
    QStringList copies;
    ConnectorsSettingsView page(clock, [&](const QString &text) { copies << text; });
    IconButton *copy = page.copyButton();
    EXPECT_EQ(copy->symbol(), u"doc.on.doc"_s);
    EXPECT_EQ(copy->accessibleName(), u"Copy the address"_s);
    copy->click();
    EXPECT_EQ(copies, QStringList { u"http://127.0.0.1:7331/mcp"_s });
    EXPECT_EQ(copy->symbol(), u"checkmark"_s);
    EXPECT_EQ(copy->toolTip(), u"Copied"_s);
    clock->advance(1.0);
    copy->click();
    EXPECT_EQ(copies.size(), 2) << "a second click copies again";
    clock->advance(0.59);
    EXPECT_TRUE(page.isShowingCopied());
    clock->advance(0.02);
    EXPECT_FALSE(page.isShowingCopied()) << "not extended by the second click";
    EXPECT_EQ(copy->symbol(), u"doc.on.doc"_s);
    EXPECT_EQ(copy->accessibleName(), u"Copy the address"_s);
    clock->advance(5);
    EXPECT_FALSE(page.isShowingCopied());
}

TEST(ConnectorsPage, LeavingDuringTheConfirmationShowsTheCopyButtonOnReturn)
{
    auto clock = std::make_shared<ManualClock>();
    auto page = std::make_unique<ConnectorsSettingsView>(clock, [](const QString &) {});
    page->copyButton()->click();
    page.reset();
    clock->advance(2.0); // the reset of a page that is gone runs nowhere
    ConnectorsSettingsView again(clock, [](const QString &) {});
    EXPECT_EQ(again.copyButton()->accessibleName(), u"Copy the address"_s);
}

// Privacy ----------------------------------------------------------------------------------------

TEST_F(Pages, PrivacyCountsTheHistoryAfterThePageShows)
{
    struct Case {
        int rows;
        const char *state;
    };
    for (const Case c : { Case { 0, "0 entries" }, Case { 1, "1 entry" }, Case { 2, "2 entries" },
                          Case { 100000, "100000 entries" } }) {
        SCOPED_TRACE(c.rows);
        QTemporaryDir data;
        const QString path = data.filePath(u"history.sqlite"_s);
        fillHistory(path, c.rows);
        history = std::make_unique<HistoryService>(path);
        PrivacySettingsPage::Models models = privacyModels();
        models.historyPath = path;
        PrivacySettingsPage page(std::move(models));
        EXPECT_EQ(stateOf(page, u"history"_s), u"Counting…"_s) << "the page does not wait";
        ASSERT_TRUE(Tests::processEventsUntil([&] { return page.historyCounted(); }));
        EXPECT_EQ(stateOf(page, u"history"_s), QString::fromLatin1(c.state));
        EXPECT_NE(keptButton(page, u"history"_s, u"show"_s), nullptr);
        EXPECT_NE(keptButton(page, u"history"_s, u"route"_s), nullptr);
    }
}

TEST_F(Pages, AHistoryThatCannotBeOpenedReadsNotOpenAndKeepsBothButtons)
{
    // A folder where the database file should be: it cannot be opened.
    const QString path = folder.filePath(u"history.sqlite"_s);
    ASSERT_TRUE(QDir().mkpath(path));
    history = std::make_unique<HistoryService>(path);
    PrivacySettingsPage::Models models = privacyModels();
    PrivacySettingsPage page(std::move(models));
    ASSERT_TRUE(Tests::processEventsUntil([&] { return page.historyCounted(); }));
    EXPECT_EQ(stateOf(page, u"history"_s), u"Not open"_s);
    QSignalSpy opened(&page, &SettingsPageView::openRequested);
    ASSERT_NE(keptButton(page, u"history"_s, u"show"_s), nullptr);
    QAbstractButton *route = keptButton(page, u"history"_s, u"route"_s);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->text(), u"Erase in History"_s);
    route->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].value<SettingsPage>(), SettingsPage::history);

    // No history service at all reads the same.
    history.reset();
    PrivacySettingsPage none(privacyModels());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return none.historyCounted(); }));
    EXPECT_EQ(stateOf(none, u"history"_s), u"Not open"_s);
}

TEST_F(Pages, ErasingAsksFirstAndTheRowThenShowsWhatIsOnDisk)
{
    UsageLedger ledger(folder.filePath(u"usage.json"_s), LocalCalendar::current());
    ledger.record(12, 3.0, QDateTime::currentDateTime());
    {
        QFile log(folder.filePath(u"diag.log"_s));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(QByteArray(512, 'x'));
    }
    int usageErased = 0;
    PrivacySettingsPage::Models models = privacyModels();
    models.usageErased = [&] { ++usageErased; };
    PrivacySettingsPage page(std::move(models));
    EXPECT_EQ(stateOf(page, u"usage"_s), u"1 day"_s);
    EXPECT_EQ(stateOf(page, u"diagnostics"_s), u"512 bytes"_s);
    EXPECT_EQ(keptButton(page, u"notes"_s, u"erase"_s), nullptr) << "notes are never erased here";

    // Cancelled: nothing changes.
    answer = false;
    keptButton(page, u"usage"_s, u"erase"_s)->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
              u"Erase usage counts? | The counters on Home go back to zero. Your "
              u"notes and your history are untouched."_s);
    EXPECT_TRUE(QFile::exists(folder.filePath(u"usage.json"_s)));
    EXPECT_EQ(stateOf(page, u"usage"_s), u"1 day"_s);

    // Confirmed: the file goes, the row says so and loses its button.
    answer = true;
    keptButton(page, u"usage"_s, u"erase"_s)->click();
    EXPECT_FALSE(QFile::exists(folder.filePath(u"usage.json"_s)));
    EXPECT_EQ(usageErased, 1);
    EXPECT_EQ(stateOf(page, u"usage"_s), u"Nothing counted yet"_s);
    EXPECT_EQ(keptButton(page, u"usage"_s, u"erase"_s), nullptr);

    keptButton(page, u"diagnostics"_s, u"erase"_s)->click();
    EXPECT_FALSE(QFile::exists(folder.filePath(u"diag.log"_s)));
    EXPECT_EQ(stateOf(page, u"diagnostics"_s), u"Not written"_s);
    EXPECT_EQ(keptButton(page, u"diagnostics"_s, u"erase"_s), nullptr);

    // Show in the file manager: the folder that would hold a missing file.
    keptButton(page, u"usage"_s, u"show"_s)->click();
    EXPECT_EQ(revealed, QStringList { QFileInfo(folder.filePath(u"usage.json"_s)).absolutePath() });
    Tests::processEventsUntil([&] { return page.historyCounted(); });
    QFile(folder.filePath(u"history.sqlite"_s)).open(QIODevice::WriteOnly);
    page.rebuild();
    keptButton(page, u"history"_s, u"show"_s)->click();
    EXPECT_EQ(revealed.last(), folder.filePath(u"history.sqlite"_s));
}

namespace {

// Makes `path` impossible to delete: its folder read-only for a user, the file immutable for
// root (who deletes from any folder). False where neither can be done.
bool lock(const QString &path, bool on)
{
    if (::geteuid() != 0) {
        const QByteArray folder = QFileInfo(path).absolutePath().toLocal8Bit();
        return ::chmod(folder.constData(), on ? 0555 : 0755) == 0;
    }
    QProcess chattr;
    chattr.start(u"chattr"_s, { on ? u"+i"_s : u"-i"_s, path });
    return chattr.waitForFinished(5000) && chattr.exitCode() == 0;
}

} // namespace

TEST_F(Pages, AFileThatCannotBeDeletedStaysAndTheRowSaysSo)
{
    const QString usagePath = folder.filePath(u"usage.json"_s);
    const QString logPath = folder.filePath(u"diag.log"_s);
    UsageLedger(usagePath, LocalCalendar::current()).record(3, 1.0, QDateTime::currentDateTime());
    {
        QFile log(logPath);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("line\n");
    }
    if (!lock(usagePath, true) || !lock(logPath, true))
        GTEST_SKIP() << "files cannot be made undeletable here";
    PrivacySettingsPage page(privacyModels());
    keptButton(page, u"usage"_s, u"erase"_s)->click();
    keptButton(page, u"diagnostics"_s, u"erase"_s)->click();
    lock(usagePath, false);
    lock(logPath, false);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(QFile::exists(usagePath));
    EXPECT_EQ(stateOf(page, u"usage"_s), u"1 day"_s);
    EXPECT_EQ(stateOf(page, u"diagnostics"_s), u"5 bytes"_s);
    EXPECT_NE(keptButton(page, u"usage"_s, u"erase"_s), nullptr);
}

TEST_F(Pages, TheEraseQuestionDismissedWithEscapeOrClosedChangesNothing)
{
    UsageLedger(folder.filePath(u"usage.json"_s), LocalCalendar::current())
        .record(3, 1.0, QDateTime::currentDateTime());
    PrivacySettingsPage::Models models = privacyModels();
    models.confirmErase = {}; // the real question
    PrivacySettingsPage page(std::move(models));
    for (const bool escape : { true, false }) {
        QTimer::singleShot(0, [escape] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), u"Erase usage counts?"_s);
            ASSERT_EQ(box->buttons().size(), 2);
            if (escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        keptButton(page, u"usage"_s, u"erase"_s)->click();
        EXPECT_TRUE(QFile::exists(folder.filePath(u"usage.json"_s)));
        EXPECT_EQ(stateOf(page, u"usage"_s), u"1 day"_s);
    }
}

TEST_F(Pages, ThePolishStripFollowsReadiness)
{
    PrivacySettingsPage page(privacyModels());
    EXPECT_TRUE(page.polishStrip()->isHidden());
    probe->set(Requirement::polishEngine,
               RequirementStatus::unavailable(u"Cannot reach Quillora"_s));
    Tests::runTask(store->refreshAll());
    EXPECT_FALSE(page.polishStrip()->isHidden());
    QSignalSpy opened(&page, &SettingsPageView::openRequested);
    auto *fix = page.polishStrip()->findChild<TextButton *>();
    ASSERT_NE(fix, nullptr);
    fix->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].value<SettingsPage>(), SettingsPage::permissions);
    EXPECT_EQ(store->focusedRequirement(), Requirement::polishEngine);
    probe->set(Requirement::polishEngine, RequirementStatus::denied());
    Tests::runTask(store->refreshAll());
    EXPECT_TRUE(page.polishStrip()->isHidden());
}

TEST_F(Pages, TheClaimsAndTheIndexFollowTheLaunchEnvironment)
{
    AppModels models;
    models.environment.set(u"QUILLORA_STT"_s, u" AssemblyAI "_s);
    models.environment.set(u"ASSEMBLYAI_API_KEY"_s, u"very-secret"_s);
    EXPECT_EQ(SettingsPages::value(SettingsPage::privacy, models)->text, u"Speech + text leave"_s);
    PrivacySettingsPage::Models privacy = privacyModels();
    privacy.facts = PrivacyFacts::from(models.environment);
    PrivacySettingsPage page(std::move(privacy));
    ASSERT_NE(page.notice(), nullptr);
    const QList<QLabel *> labels = page.findChildren<QLabel *>();
    for (QLabel *label : labels)
        EXPECT_FALSE(label->text().contains(u"very-secret"_s));
    EXPECT_EQ(page.claimCard()->rows().size(), 3);
    EXPECT_TRUE(page.claimCard()->rows()[0]->accessibleName().startsWith(
        u"Your voice, Sent away. Recording is streamed to AssemblyAI"_s));
    models.environment = Environment(
        { { u"QUILLORA_STT"_s, u"onDevice"_s }, { u"QUILLORA_POLISH"_s, u"none"_s } });
    EXPECT_EQ(SettingsPages::value(SettingsPage::privacy, models)->text, u"Nothing leaves"_s);
}

// Microphone and sound ---------------------------------------------------------------------------

namespace {

QStringList pickerTexts(SoundSettingsView &page)
{
    QStringList texts;
    for (int i = 0; i < page.picker()->count(); ++i)
        texts << (page.picker()->itemText(i).isEmpty() ? u"—"_s : page.picker()->itemText(i));
    return texts;
}

} // namespace

TEST_F(Pages, TheMicrophoneListAndAnUnpluggedChoice)
{
    QList<AudioDeviceFacts> devices { { u"mic.a"_s, u"Desk microphone"_s, 1, false },
                                      { u"mic.b"_s, u"Headset"_s, 1, true } };
    SoundSettingsView::Models models;
    models.notes = notes.get();
    models.readiness = store.get();
    models.devices = [&] { return devices; };
    SoundSettingsView page(models);
    EXPECT_EQ(pickerTexts(page),
              (QStringList { u"Whatever the system picks (Headset)"_s, u"—"_s, u"Desk microphone"_s,
                             u"Headset"_s }));
    EXPECT_EQ(page.picker()->currentIndex(), 0);
    EXPECT_TRUE(page.microphoneFootnote()->text().startsWith(u"Following the system"_s));

    page.picker()->setCurrentIndex(2);
    Q_EMIT page.picker()->activated(2);
    EXPECT_EQ(notes->settings().microphoneUID, u"mic.a"_s);

    // Unplugged: shown as not connected, still chosen, the stored value untouched.
    devices.removeFirst();
    page.refresh();
    EXPECT_EQ(pickerTexts(page).last(), u"mic.a (not connected)"_s);
    EXPECT_EQ(page.picker()->currentText(), u"mic.a (not connected)"_s);
    EXPECT_TRUE(
        page.microphoneFootnote()->text().startsWith(u"That microphone is not connected"_s));
    EXPECT_EQ(notes->settings().microphoneUID, u"mic.a"_s);

    // Back again: chosen by name.
    devices.prepend({ u"mic.a"_s, u"Desk microphone"_s, 1, false });
    page.refresh();
    EXPECT_EQ(page.picker()->currentText(), u"Desk microphone"_s);

    // The default entry clears the choice.
    Q_EMIT page.picker()->activated(0);
    EXPECT_EQ(notes->settings().microphoneUID, std::nullopt);

    // No devices at all.
    devices.clear();
    page.refresh();
    EXPECT_EQ(pickerTexts(page), QStringList { u"Whatever the system picks"_s });
}

TEST_F(Pages, AVeryLongStoredMicrophoneIsElidedAndKept)
{
    NotesSettings settings = notes->settings();
    const QString longUid = QString(400, u'm');
    settings.microphoneUID = longUid;
    notes->setSettings(settings);
    SoundSettingsView::Models models;
    models.notes = notes.get();
    models.readiness = store.get();
    SoundSettingsView page(models);
    EXPECT_TRUE(page.picker()->currentText().endsWith(u"(not connected)"_s));
    EXPECT_LT(page.picker()->currentText().size(), 60);
    EXPECT_LE(page.picker()->sizeHint().width(), 260);
    EXPECT_EQ(notes->settings().microphoneUID, longUid);
}

TEST_F(Pages, LoudnessIsStoredAndPlayedAndTheCueSwitchDimsIt)
{
    QList<CueLoudness> previews;
    SoundSettingsView::Models models;
    models.notes = notes.get();
    models.readiness = store.get();
    models.previewCue = [&](CueLoudness loudness) { previews << loudness; };
    SoundSettingsView page(models);
    int pillChanges = 0;
    QObject::connect(store.get(), &ReadinessStore::progressChanged, [&] { ++pillChanges; });
    AppModels index;
    index.notesPreferences = notes.get();
    index.readiness = store.get();
    EXPECT_EQ(SettingsPages::value(SettingsPage::sound, index)->text, u"Normal cue"_s);

    page.loudness()->segments()[1]->click();
    EXPECT_EQ(notes->settings().cueLoudness, CueLoudness::soft);
    EXPECT_EQ(previews, QList<CueLoudness> { CueLoudness::soft });
    EXPECT_TRUE(page.loudness()->segments()[1]->isCurrent());
    EXPECT_EQ(SettingsPages::value(SettingsPage::sound, index)->text, u"Soft cue"_s);
    page.playButton()->click();
    EXPECT_EQ(previews.size(), 2);
    EXPECT_EQ(NotesSettingsStore(folder.path()).load().cueLoudness, CueLoudness::soft);

    page.cueSwitch()->click();
    EXPECT_FALSE(notes->settings().playsDictationCues);
    EXPECT_FALSE(page.loudnessControl()->isEnabled());
    EXPECT_EQ(SettingsPages::value(SettingsPage::sound, index)->text, u"No cue"_s);
    EXPECT_TRUE(page.silenceNotice()->isHidden());

    page.pillSwitch()->click();
    EXPECT_FALSE(store->progress().showsDock);
    EXPECT_EQ(pillChanges, 1);
    EXPECT_FALSE(OnboardingProgressFile(folder.path()).load().showsDock);
    EXPECT_FALSE(page.silenceNotice()->isHidden());
    EXPECT_EQ(SettingsPages::value(SettingsPage::sound, index)->text, u"No cue, no pill"_s);

    page.cueSwitch()->click();
    EXPECT_TRUE(page.silenceNotice()->isHidden());
    EXPECT_TRUE(page.loudnessControl()->isEnabled());
    EXPECT_EQ(SettingsPages::value(SettingsPage::sound, index)->text, u"Soft cue, no pill"_s);
}

// Voice commands ---------------------------------------------------------------------------------

namespace {

QJsonObject commandsFile(const QString &folder)
{
    QFile file(folder + u"/commands.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

TEST_F(Pages, EveryVoiceCommandControlWritesTheFileAtOnce)
{
    CommandPreferences preferences { CommandSettingsStore(folder.path()) };
    QSignalSpy changes(&preferences, &CommandPreferences::settingsChanged);
    VoiceCommandsSettingsPage page(preferences, {});
    EXPECT_FALSE(page.enabledSwitch()->isChecked());
    EXPECT_TRUE(page.sections()->isHidden());
    AppModels index;
    index.commands = &preferences;
    EXPECT_EQ(SettingsPages::value(SettingsPage::voiceCommands, index)->text, u"Off"_s);

    page.enabledSwitch()->click();
    EXPECT_EQ(changes.size(), 1);
    EXPECT_TRUE(commandsFile(folder.path())[u"isEnabled"_s].toBool());
    EXPECT_FALSE(page.sections()->isHidden());
    EXPECT_EQ(SettingsPages::value(SettingsPage::voiceCommands, index)->text, u"On"_s);

    ASSERT_EQ(page.phraseBoxes().size(), 10);
    EXPECT_EQ(page.phraseTexts().first(), u"\"press enter\""_s);
    for (QCheckBox *box : page.phraseBoxes())
        EXPECT_TRUE(box->isChecked());
    const qsizetype sendIt = page.phraseTexts().indexOf(u"\"send it\""_s);
    ASSERT_GE(sendIt, 0);
    page.phraseBoxes()[sendIt]->click();
    EXPECT_EQ(changes.size(), 2);
    EXPECT_FALSE(CommandSettingsStore(folder.path()).load().vocabulary.entries[sendIt].isEnabled);
    page.restoreButton()->click();
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(preferences.settings().vocabulary, CommandVocabulary::defaultVocabulary());
    EXPECT_TRUE(page.phraseBoxes()[sendIt]->isChecked());

    page.contextSwitch()->click();
    EXPECT_EQ(changes.size(), 4);
    EXPECT_FALSE(CommandSettingsStore(folder.path()).load().requiresMinimumContext);

    EXPECT_EQ(page.stepper()->label()->text(), u"0.08 s"_s);
    page.stepper()->upButton()->click();
    EXPECT_EQ(changes.size(), 5);
    EXPECT_EQ(CommandSettingsStore(folder.path()).load().settleDelay, 0.1);
    EXPECT_EQ(page.stepper()->label()->text(), u"0.10 s"_s);
    for (int i = 0; i < 60; ++i)
        page.stepper()->downButton()->click();
    EXPECT_EQ(preferences.settings().settleDelay, 0.02);
    EXPECT_EQ(page.stepper()->label()->text(), u"0.02 s"_s);
    // Pressing at the end saves nothing: the value is the same.
    const qsizetype before = changes.size();
    page.stepper()->downButton()->click();
    EXPECT_EQ(changes.size(), before);

    // Turning it off hides the sections and keeps their values.
    page.enabledSwitch()->click();
    EXPECT_TRUE(page.sections()->isHidden());
    EXPECT_EQ(preferences.settings().settleDelay, 0.02);
}

TEST_F(Pages, ASettleDelayOutOfRangeShowsAsItIsAndTheFirstPressClampsIt)
{
    {
        QFile file(folder.filePath(u"commands.json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"isEnabled": true, "settleDelay": 1.5})");
    }
    CommandPreferences preferences { CommandSettingsStore(folder.path()) };
    VoiceCommandsSettingsPage page(preferences, {});
    EXPECT_EQ(page.stepper()->label()->text(), u"1.50 s"_s);
    page.stepper()->upButton()->click();
    EXPECT_EQ(page.stepper()->label()->text(), u"1.00 s"_s);
    EXPECT_EQ(CommandSettingsStore(folder.path()).load().settleDelay, 1.0);
}

TEST_F(Pages, AnUnwritableCommandsFileSaysSoUntilASaveWorks)
{
    // The data folder's place is taken by a file: nothing can be written there, even by root.
    const QString blocked = folder.filePath(u"blocked"_s);
    {
        QFile blocker(blocked);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    CommandPreferences preferences { CommandSettingsStore(blocked) };
    VoiceCommandsSettingsPage page(preferences, {});
    EXPECT_TRUE(page.errorLine()->isHidden());
    page.enabledSwitch()->click();
    EXPECT_TRUE(preferences.settings().isEnabled) << "the change is in force for the run";
    EXPECT_FALSE(page.errorLine()->isHidden());
    EXPECT_TRUE(page.errorLine()->text().startsWith(u"That setting could not be saved — "_s));
    EXPECT_GT(page.errorLine()->text().size(), 36);
    page.stepper()->upButton()->click();
    EXPECT_FALSE(page.errorLine()->isHidden()) << "until a save works";
    ASSERT_TRUE(QFile::remove(blocked));
    page.stepper()->upButton()->click();
    EXPECT_TRUE(page.errorLine()->isHidden());
    EXPECT_TRUE(CommandSettingsStore(blocked).load().isEnabled);
    EXPECT_EQ(CommandSettingsStore(blocked).load().settleDelay, 0.12);
}

TEST_F(Pages, TheApplicationListsAreBoundToTheirSets)
{
    CommandPreferences preferences { CommandSettingsStore(folder.path()) };
    QStringList prompts;
    std::function<void(const QSet<QString> &)> setBlocked;
    std::function<QSet<QString>()> getBlocked;
    int refreshes = 0;
    VoiceCommandsSettingsPage::AppListFactory factory
        = [&](std::function<QSet<QString>()> get, std::function<void(const QSet<QString> &)> set,
              const QString &prompt) -> VoiceCommandsSettingsPage::AppList {
        prompts << prompt;
        if (prompts.size() == 1) {
            getBlocked = get;
            setBlocked = set;
        }
        return { new QWidget, [&] { ++refreshes; } };
    };
    VoiceCommandsSettingsPage page(preferences, factory);
    EXPECT_EQ(prompts, (QStringList { u"Block an app"_s, u"Add"_s }));
    EXPECT_EQ(getBlocked(), preferences.settings().scope.blocked);
    const int before = refreshes;
    setBlocked({});
    EXPECT_TRUE(CommandSettingsStore(folder.path()).load().scope.blocked.isEmpty());
    EXPECT_GT(refreshes, before) << "the lists redraw when the settings change";
}

// Permissions -----------------------------------------------------------------------------------

namespace {

class PermissionsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        probe = FakeReadinessProbe::allGranted();
        store = std::make_unique<ReadinessStore>(probe, OnboardingProgressFile(folder.path()), true,
                                                 clock);
        refresh();
        models.readiness = store.get();
    }

    void refresh()
    {
        auto task = store->refreshAll();
        Tests::processEventsUntil([&] { return task.isReady(); });
    }

    std::unique_ptr<PermissionsSettingsPage> make()
    {
        std::unique_ptr<SettingsPageView> view(
            SettingsPages::entry(SettingsPage::permissions)->make(models, nullptr));
        auto *page = qobject_cast<PermissionsSettingsPage *>(view.get());
        EXPECT_NE(page, nullptr);
        view.release();
        return std::unique_ptr<PermissionsSettingsPage>(page);
    }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeReadinessProbe> probe;
    std::unique_ptr<ReadinessStore> store;
    AppModels models;
};

} // namespace

TEST_F(PermissionsPage, ListsWhatThisDesktopHasLiveWithTheFocusedOneSingledOut)
{
    auto page = make();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->shownRequirements(),
              (std::vector<Requirement> { Requirement::microphone, Requirement::accessibility,
                                          Requirement::inputMonitoring }));
    auto *card = qobject_cast<ReadinessCard *>(page->card());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->requirements(), page->shownRequirements());
    EXPECT_EQ(card->rules().size(), 2);
    EXPECT_TRUE(page->testButton()->isEnabled());
    EXPECT_EQ(SettingsPages::value(SettingsPage::permissions, models),
              (SettingsValue { u"All granted"_s, false }));

    // A missing model package appears, and dictation cannot work: no practice.
    probe->set(Requirement::speechModel, RequirementStatus::unavailable(u"Not installed"_s));
    probe->set(Requirement::accessibility, RequirementStatus::denied());
    refresh();
    EXPECT_EQ(
        page->shownRequirements(),
        (std::vector<Requirement> { Requirement::microphone, Requirement::speechModel,
                                    Requirement::accessibility, Requirement::inputMonitoring }));
    EXPECT_EQ(card->requirements(), page->shownRequirements());
    EXPECT_FALSE(page->testButton()->isEnabled());
    EXPECT_TRUE(SettingsPages::value(SettingsPage::permissions, models)->isFault);

    store->setFocusedRequirement(Requirement::accessibility);
    EXPECT_TRUE(card->row(Requirement::accessibility)->isFocused());
    EXPECT_FALSE(card->row(Requirement::microphone)->isFocused());
}

TEST_F(PermissionsPage, ACheckReadsCheckingAndCannotBePressedUntilItEnds)
{
    auto page = make();
    page->checkButton()->click();
    EXPECT_EQ(page->checkButton()->text(), u"Checking…"_s);
    EXPECT_FALSE(page->checkButton()->isEnabled());
    page->checkButton()->click(); // pressed again: nothing
    clock->advance(0.44);
    Tests::processPendingEvents();
    EXPECT_EQ(page->checkButton()->text(), u"Checking…"_s) << "at least 0.45 s";
    clock->advance(0.02);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !store->isChecking(); }));
    EXPECT_EQ(page->checkButton()->text(), u"Run a check now"_s);
    EXPECT_TRUE(page->checkButton()->isEnabled());
}

TEST_F(PermissionsPage, TestDictationGoesToThePracticeAndRowsLeadWhereTheyCan)
{
    auto page = make();
    page->testButton()->click();
    EXPECT_EQ(store->step(), OnboardingStep::tryIt);
    QSignalSpy opened(page.get(), &SettingsPageView::openRequested);
    page->perform(Requirement::microphone, RequirementAction::chooseMicrophone);
    page->perform(Requirement::polishEngine, RequirementAction::setUpPolish);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0][0].value<SettingsPage>(), SettingsPage::sound);
    EXPECT_EQ(opened[1][0].value<SettingsPage>(), SettingsPage::privacy);
    page->perform(Requirement::accessibility, RequirementAction::openSystemSettings);
    EXPECT_EQ(store->guideRequirement(), Requirement::accessibility);
}

// "Turn on" and "Restart Quillora" reach the root's desktop steps (the ones onboarding takes),
// and what a step says, at once or later, shows under the rows.
TEST_F(PermissionsPage, TurnOnAndRestartReachTheDesktopsStepsAndWhatTheySayShows)
{
    struct Call {
        Requirement requirement;
        RequirementAction action;
        QWidget *anchor;
    };
    std::vector<Call> calls;
    std::function<void(const QString &)> restartFailed;
    models.requirementAction = [&](Requirement requirement, RequirementAction action,
                                   QWidget *anchor, std::function<void(const QString &)> said) {
        calls.push_back({ requirement, action, anchor });
        if (action == RequirementAction::turnOn)
            said(u"Accessibility is on."_s);
        else
            restartFailed = said;
    };
    probe->set(Requirement::accessibility, RequirementStatus::denied());
    probe->set(Requirement::inputMonitoring, RequirementStatus::grantedButBroken());
    refresh();
    auto page = make();
    auto *card = qobject_cast<ReadinessCard *>(page->card());
    ASSERT_NE(card, nullptr);
    TextButton *turnOn = card->row(Requirement::accessibility)->actionButton();
    TextButton *restart = card->row(Requirement::inputMonitoring)->actionButton();
    ASSERT_EQ(turnOn->text(), u"Turn on"_s);
    ASSERT_EQ(restart->text(), u"Restart Quillora"_s);
    EXPECT_TRUE(page->messageLabel()->isHidden());

    turnOn->click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].requirement, Requirement::accessibility);
    EXPECT_EQ(calls[0].action, RequirementAction::turnOn);
    EXPECT_EQ(calls[0].anchor, page->card());
    EXPECT_FALSE(page->messageLabel()->isHidden());
    EXPECT_EQ(page->messageLabel()->text(), u"Accessibility is on."_s);

    // The restart clears the last sentence; one that fails says so when it has.
    restart->click();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].requirement, Requirement::inputMonitoring);
    EXPECT_EQ(calls[1].action, RequirementAction::restartApplication);
    EXPECT_TRUE(page->messageLabel()->isHidden());
    ASSERT_TRUE(restartFailed);
    restartFailed(u"The new copy stopped at once."_s);
    EXPECT_EQ(page->messageLabel()->text(), u"The new copy stopped at once."_s);
    // A page that has gone hears nothing.
    page.reset();
    restartFailed(u"Too late."_s);
}

TEST_F(Pages, TheRegistrysVoiceCommandListsNameTheAppsAndSaveEachRemoval)
{
    CommandPreferences preferences { CommandSettingsStore(folder.path()) };
    AppModels models;
    models.commands = &preferences;
    models.applications.nameOf = [](const QString &identifier) -> std::optional<QString> {
        if (identifier == u"org.kde.konsole"_s)
            return u"Konsole"_s;
        return std::nullopt;
    };
    models.applications.list = [] {
        return QList<InstalledApplications::Entry> { { u"org.kde.konsole"_s, u"Konsole"_s } };
    };
    CommandSettings settings = preferences.settings();
    settings.isEnabled = true;
    settings.scope.blocked = { u"org.kde.konsole"_s, u"com.apple.Terminal"_s };
    preferences.setSettings(settings);
    std::unique_ptr<SettingsPageView> view(
        SettingsPages::entry(SettingsPage::voiceCommands)->make(models, nullptr));
    auto *page = qobject_cast<VoiceCommandsSettingsPage *>(view.get());
    ASSERT_NE(page, nullptr);
    auto *blocked = qobject_cast<ExcludedAppList *>(page->blockedList());
    ASSERT_NE(blocked, nullptr);
    EXPECT_EQ(blocked->shownIdentifiers(),
              (QStringList { u"com.apple.Terminal"_s, u"org.kde.konsole"_s }));
    EXPECT_EQ(blocked->shownName(u"org.kde.konsole"_s), u"Konsole"_s);
    QSignalSpy changes(&preferences, &CommandPreferences::settingsChanged);
    blocked->removeButton(u"org.kde.konsole"_s)->click();
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(CommandSettingsStore(folder.path()).load().scope.blocked,
              QSet<QString> { u"com.apple.Terminal"_s });
    EXPECT_EQ(blocked->shownIdentifiers(), QStringList { u"com.apple.Terminal"_s });
    ASSERT_NE(qobject_cast<ExcludedAppList *>(page->chatList()), nullptr);
}
