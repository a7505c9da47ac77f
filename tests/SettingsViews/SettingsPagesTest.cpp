/*
 * Clicks and signals the widgets of the connectors, privacy and sound pages, then compares what
 * the page shows with what is stored and with the short value the settings index gives for the
 * page. The connectors tests build their view from a manual clock and a copy callback; the others
 * use the shared fixture and adjust its parts before building a page. The history count arrives
 * later, so tests that need it run the event loop until the page reports it as done.
 */
#include "SettingsPagesFixture.h"

using namespace Quillora;
using namespace Qt::StringLiterals;
using namespace Quillora::SettingsPagesTests;

// Other tools ------------------------------------------------------------------------------------

TEST(ConnectorsPage, NamedToolsAreNeverConnectable)
{
    ConnectorsSettingsView page(std::make_shared<ManualClock>(), [](const QString &) {});
    QList<QWidget *> rows = page.toolsCard()->rows();
    ASSERT_EQ(rows.size(), 3);
    // Rules stand between rows, so three rows have two.
    EXPECT_EQ(page.toolsCard()->ruleCount(), 2);
    const QStringList names { u"Claude"_s, u"Gemini"_s, u"ChatGPT"_s };
    for (int i = 0; i < 3; ++i) {
        auto *row = qobject_cast<ConnectorRow *>(rows[i]);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->accessibleName(), u"Connect to "_s + names[i] + u". Not live yet."_s);
        EXPECT_FALSE(row->connectButton()->isEnabled());
        // The page is never shown, so a row may not be laid out yet; a minimum height of 56 counts
        // as well as an actual one.
        EXPECT_EQ(row->height() == 56 || row->minimumHeight() == 56, true);
    }
    EXPECT_EQ(page.addressLabel()->text(), u"http://127.0.0.1:7331/mcp"_s);
    Tests::SeededModels seeded;
    EXPECT_EQ(SettingsPages::value(SettingsPage::connectors, seeded.models()),
              (SettingsValue { u"Not live yet"_s, false }));
}

TEST(ConnectorsPage, CopiedShowsForOnePointSixSecondsFromTheFirstClick)
{
    // Time passes only through advance(), so the test can stop just before and just after 1.6
    // seconds without waiting.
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
    // The first click was at 0 and the second at 1.0, so this is 1.59 and the next step 1.61. Had
    // the second click started the period again, the confirmation would last until 2.6.
    clock->advance(0.59);
    EXPECT_TRUE(page.isShowingCopied());
    clock->advance(0.02);
    EXPECT_FALSE(page.isShowingCopied()) << "not extended by the second click";
    EXPECT_EQ(copy->symbol(), u"doc.on.doc"_s);
    EXPECT_EQ(copy->accessibleName(), u"Copy the address"_s);
    // Goes well past 2.6, where a reset left over from the second click would have run.
    clock->advance(5);
    EXPECT_FALSE(page.isShowingCopied());
}

TEST(ConnectorsPage, LeavingDuringTheConfirmationShowsTheCopyButtonOnReturn)
{
    // The clock is shared and outlives the first page, so advancing it by 2.0 passes the moment
    // when that page's reset was due at 1.6.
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
    // Covers the plural for zero, the singular, the plural for two, and a large number, which is
    // written without group separators and filled by the single statement.
    for (const Case c : { Case { 0, "0 entries" }, Case { 1, "1 entry" }, Case { 2, "2 entries" },
                          Case { 100000, "100000 entries" } }) {
        SCOPED_TRACE(c.rows);
        // A new folder each round, so rows from one case cannot add to the next.
        QTemporaryDir data;
        const QString path = data.filePath(u"history.sqlite"_s);
        fillHistory(path, c.rows);
        // Replaced before privacyModels() is called, since that call takes whichever service
        // history points to.
        history = std::make_unique<HistoryService>(path);
        PrivacySettingsPage::Models models = privacyModels();
        models.historyPath = path;
        PrivacySettingsPage page(std::move(models));
        // No events have been processed since the page was built, so the row must still show its
        // placeholder.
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
    // historyCounted() turns true after a failed attempt too: it says that counting is over, not
    // that there is a number.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return page.historyCounted(); }));
    EXPECT_EQ(stateOf(page, u"history"_s), u"Not open"_s);
    QSignalSpy opened(&page, &SettingsPageView::openRequested);
    ASSERT_NE(keptButton(page, u"history"_s, u"show"_s), nullptr);
    QAbstractButton *route = keptButton(page, u"history"_s, u"route"_s);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->text(), u"Erase in History"_s);
    route->click();
    ASSERT_EQ(opened.size(), 1);
    // The first argument of the first signal: the button leads to the history page and erases
    // nothing itself.
    EXPECT_EQ(opened[0][0].value<SettingsPage>(), SettingsPage::history);
}

TEST_F(Pages, ErasingAsksFirstAndTheRowThenShowsWhatIsOnDisk)
{
    // Recorded before the page and the spy exist, so the page starts with one day and the spy does
    // not count this change.
    usage.record(12, 3.0, QDateTime::currentDateTime());
    {
        // The inner scope closes the file, so all 512 bytes are on disk before the page reads its
        // size.
        QFile log(folder.filePath(u"diag.log"_s));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(QByteArray(512, 'x'));
    }
    QSignalSpy usageChanged(&usage, &UsageModel::changed);
    PrivacySettingsPage page(privacyModels());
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
    // Exactly one change: the cancelled attempt must not announce anything.
    EXPECT_EQ(usageChanged.size(), 1);
    EXPECT_TRUE(usage.days().isEmpty());
    EXPECT_EQ(stateOf(page, u"usage"_s), u"Nothing counted yet"_s);
    EXPECT_EQ(keptButton(page, u"usage"_s, u"erase"_s), nullptr);

    keptButton(page, u"diagnostics"_s, u"erase"_s)->click();
    EXPECT_FALSE(QFile::exists(folder.filePath(u"diag.log"_s)));
    EXPECT_EQ(stateOf(page, u"diagnostics"_s), u"Not written"_s);
    EXPECT_EQ(keptButton(page, u"diagnostics"_s, u"erase"_s), nullptr);

    // Show in the file manager: the folder that would hold a missing file.
    keptButton(page, u"usage"_s, u"show"_s)->click();
    // usage.json was erased above, so its folder is revealed instead of the file.
    EXPECT_EQ(desktop.revealed,
              QStringList { QFileInfo(folder.filePath(u"usage.json"_s)).absolutePath() });
    Tests::processEventsUntil([&] { return page.historyCounted(); });
    // Opening for writing creates an empty file, which is enough here: the button needs a file at
    // the path, not a readable database.
    QFile(folder.filePath(u"history.sqlite"_s)).open(QIODevice::WriteOnly);
    // Nothing tells the page that the file has appeared, so its rows are built again by hand.
    page.rebuild();
    keptButton(page, u"history"_s, u"show"_s)->click();
    EXPECT_EQ(desktop.revealed.last(), folder.filePath(u"history.sqlite"_s));
}

namespace {

// Makes `path` impossible to delete: its folder read-only for a user, the file immutable for
// root (who deletes from any folder). False where neither can be done.
bool lock(const QString &path, bool on)
{
    if (::geteuid() != 0) {
        const QByteArray folder = QFileInfo(path).absolutePath().toLocal8Bit();
        // Deleting a file needs write permission on its folder, not on the file. The mode
        // therefore covers every file in that folder, and unlocking one path there unlocks the
        // others as well.
        return ::chmod(folder.constData(), on ? 0555 : 0755) == 0;
    }
    QProcess chattr;
    chattr.start(u"chattr"_s, { on ? u"+i"_s : u"-i"_s, path });
    // False when chattr is missing, takes longer than five seconds or reports an error, for
    // example on a file system without the immutable flag.
    return chattr.waitForFinished(5000) && chattr.exitCode() == 0;
}

} // namespace

TEST_F(Pages, AFileThatCannotBeDeletedStaysAndTheRowSaysSo)
{
    const QString usagePath = folder.filePath(u"usage.json"_s);
    const QString logPath = folder.filePath(u"diag.log"_s);
    // Both files are written before the lock, because a read-only folder would not let them be
    // created.
    usage.record(3, 1.0, QDateTime::currentDateTime());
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
    // Unlocked before the expectations, so the temporary folder can be removed whatever they find.
    lock(usagePath, false);
    lock(logPath, false);
    // Both erasures were confirmed, so what stays below stays because the deletion failed and not
    // because the question was declined.
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(QFile::exists(usagePath));
    // The counts in memory must stay with the file; clearing them alone would show nothing while
    // the file still held a day.
    EXPECT_EQ(usage.days().size(), 1);
    EXPECT_EQ(stateOf(page, u"usage"_s), u"1 day"_s);
    // "line" and its newline make 5 bytes.
    EXPECT_EQ(stateOf(page, u"diagnostics"_s), u"5 bytes"_s);
    EXPECT_NE(keptButton(page, u"usage"_s, u"erase"_s), nullptr);
}

TEST_F(Pages, TheEraseQuestionDismissedWithEscapeOrClosedChangesNothing)
{
    usage.record(3, 1.0, QDateTime::currentDateTime());
    PrivacySettingsPage::Models models = privacyModels();
    // This has to come after privacyModels(), which installs the scripted answer.
    dialogs.onConfirmErase = {}; // the real question
    PrivacySettingsPage page(std::move(models));
    for (const bool escape : { true, false }) {
        // The click below blocks inside the modal question, so the step that dismisses it is
        // queued beforehand and runs once the dialog's own event loop is turning.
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
        // Returns only after the box is gone, so the checks that follow see the final state.
        keptButton(page, u"usage"_s, u"erase"_s)->click();
        EXPECT_TRUE(QFile::exists(folder.filePath(u"usage.json"_s)));
        EXPECT_EQ(stateOf(page, u"usage"_s), u"1 day"_s);
    }
}

// The usage row follows the counts while the page is open: a dictation counted elsewhere shows
// at once, a second day too, and counts erased elsewhere take the row back to nothing.
TEST_F(Pages, TheUsageRowFollowsTheCountsWhileThePageIsOpen)
{
    PrivacySettingsPage page(privacyModels());
    EXPECT_EQ(stateOf(page, u"usage"_s), u"Nothing counted yet"_s);
    EXPECT_EQ(keptButton(page, u"usage"_s, u"erase"_s), nullptr);

    const QDateTime now = QDateTime::currentDateTime();
    // No rebuild and no event processing come between this and the check: the row must change
    // within the call.
    usage.record(5, 2.0, now);
    EXPECT_EQ(stateOf(page, u"usage"_s), u"1 day"_s);
    EXPECT_NE(keptButton(page, u"usage"_s, u"erase"_s), nullptr);
    // The same moment again adds to the same day, so the row stays at "1 day". Reusing `now` also
    // keeps a run around midnight from making two days.
    usage.record(5, 2.0, now);
    EXPECT_EQ(stateOf(page, u"usage"_s), u"1 day"_s);
    // Three days earlier is a separate day. The row counts days that have entries, not the span
    // between them, so it reads "2 days" and not 4.
    usage.record(5, 2.0, now.addDays(-3));
    EXPECT_EQ(stateOf(page, u"usage"_s), u"2 days"_s);

    ASSERT_TRUE(usage.clear());
    EXPECT_EQ(stateOf(page, u"usage"_s), u"Nothing counted yet"_s);
    EXPECT_EQ(keptButton(page, u"usage"_s, u"erase"_s), nullptr);
}

TEST_F(Pages, ThePolishStripFollowsReadiness)
{
    PrivacySettingsPage page(privacyModels());
    // The fixture's probe grants everything, so there is nothing to report at first.
    EXPECT_TRUE(page.polishStrip()->isHidden());
    probe->set(Requirement::polishEngine,
               RequirementStatus::unavailable(u"Cannot reach Quillora"_s));
    // Setting the probe only changes what the next refresh will read; the strip follows the store.
    Tests::runTask(store->refreshAll());
    EXPECT_FALSE(page.polishStrip()->isHidden());
    QSignalSpy opened(&page, &SettingsPageView::openRequested);
    auto *fix = page.polishStrip()->findChild<TextButton *>();
    ASSERT_NE(fix, nullptr);
    fix->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].value<SettingsPage>(), SettingsPage::permissions);
    // The click does two things: it asks for the permissions page and marks the polish engine as
    // the focused requirement in the store.
    EXPECT_EQ(store->focusedRequirement(), Requirement::polishEngine);
    // Denied hides the strip although it is not granted either: the strip answers to the
    // unavailable status seen above, not to every missing requirement.
    probe->set(Requirement::polishEngine, RequirementStatus::denied());
    Tests::runTask(store->refreshAll());
    EXPECT_TRUE(page.polishStrip()->isHidden());
}

TEST_F(Pages, TheClaimsAndTheIndexFollowTheLaunchEnvironment)
{
    AppModels models = appModels();
    // The spaces around the value are deliberate: it must still be recognized as AssemblyAI.
    models.environment.set(u"QUILLORA_STT"_s, u" AssemblyAI "_s);
    models.environment.set(u"ASSEMBLYAI_API_KEY"_s, u"very-secret"_s);
    EXPECT_EQ(SettingsPages::value(SettingsPage::privacy, models)->text, u"Speech + text leave"_s);
    PrivacySettingsPage::Models privacy = privacyModels();
    // Takes the facts from the same environment as the index, so both describe one launch.
    privacy.facts = PrivacyFacts::from(models.environment);
    PrivacySettingsPage page(std::move(privacy));
    ASSERT_NE(page.notice(), nullptr);
    // The environment holds the key while the page is built, so every label is searched for it and
    // not just the claims.
    const QList<QLabel *> labels = page.findChildren<QLabel *>();
    for (QLabel *label : labels)
        EXPECT_FALSE(label->text().contains(u"very-secret"_s));
    EXPECT_EQ(page.claimCard()->rows().size(), 3);
    EXPECT_TRUE(page.claimCard()->rows()[0]->accessibleName().startsWith(
        u"Your voice, Sent away. Recording is streamed to AssemblyAI"_s));
    // Replaces the whole environment, so neither the earlier speech setting nor the key carries
    // over. The index value is worked out again from the new one.
    models.environment = Environment(
        { { u"QUILLORA_STT"_s, u"onDevice"_s }, { u"QUILLORA_POLISH"_s, u"none"_s } });
    EXPECT_EQ(SettingsPages::value(SettingsPage::privacy, models)->text, u"Nothing leaves"_s);
}

// Microphone and sound ---------------------------------------------------------------------------

namespace {

// A separator in a combo box counts as an item with empty text. It is written as a dash here so
// that its position shows in the expected lists.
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
    QList<AudioDeviceFacts> &devices = desktop.devices;
    // The last field marks the system's current input, which is why the default entry below names
    // the headset.
    devices
        = { { u"mic.a"_s, u"Desk microphone"_s, 1, false }, { u"mic.b"_s, u"Headset"_s, 1, true } };
    SoundSettingsView::Models models { desktop, *notes, *store };
    SoundSettingsView page(models);
    EXPECT_EQ(pickerTexts(page),
              (QStringList { u"Whatever the system picks (Headset)"_s, u"—"_s, u"Desk microphone"_s,
                             u"Headset"_s }));
    EXPECT_EQ(page.picker()->currentIndex(), 0);
    EXPECT_TRUE(page.microphoneFootnote()->text().startsWith(u"Following the system"_s));

    // Index 2 is the first microphone, after the default entry and the separator. Setting the
    // index does not emit activated, which the combo box keeps for a user's choice, so the next
    // line emits it. The device's id is stored, not its name.
    page.picker()->setCurrentIndex(2);
    Q_EMIT page.picker()->activated(2);
    EXPECT_EQ(notes->settings().microphoneUID, u"mic.a"_s);

    // Unplugged: shown as not connected, still chosen, the stored value untouched.
    devices.removeFirst();
    // No signal was sent for the removal, so the page is refreshed by hand. The device's name went
    // with it, and only the stored id is left to show.
    page.refresh();
    EXPECT_EQ(pickerTexts(page).last(), u"mic.a (not connected)"_s);
    EXPECT_EQ(page.picker()->currentText(), u"mic.a (not connected)"_s);
    EXPECT_TRUE(
        page.microphoneFootnote()->text().startsWith(u"That microphone is not connected"_s));
    EXPECT_EQ(notes->settings().microphoneUID, u"mic.a"_s);

    // Back again, as the desktop says: chosen by name.
    devices.prepend({ u"mic.a"_s, u"Desk microphone"_s, 1, false });
    // This time the desktop's signal alone must bring the page up to date, without refresh().
    Q_EMIT desktop.inputDevicesChanged();
    EXPECT_EQ(page.picker()->currentText(), u"Desk microphone"_s);

    // The default entry clears the choice.
    Q_EMIT page.picker()->activated(0);
    // The choice is absent, not an empty id.
    EXPECT_EQ(notes->settings().microphoneUID, std::nullopt);

    // No devices at all.
    devices.clear();
    page.refresh();
    // With no devices, the separator and the name in brackets go too.
    EXPECT_EQ(pickerTexts(page), QStringList { u"Whatever the system picks"_s });
}

TEST_F(Pages, AVeryLongStoredMicrophoneIsElidedAndKept)
{
    NotesSettings settings = notes->settings();
    const QString longUid = QString(400, u'm');
    settings.microphoneUID = longUid;
    notes->setSettings(settings);
    SoundSettingsView::Models models { desktop, *notes, *store };
    SoundSettingsView page(models);
    EXPECT_TRUE(page.picker()->currentText().endsWith(u"(not connected)"_s));
    // The id alone has 400 characters, so it is the id that gets shortened while the ending that
    // says it is not connected stays whole.
    EXPECT_LT(page.picker()->currentText().size(), 60);
    EXPECT_LE(page.picker()->sizeHint().width(), 260);
    // The shortening is for display only; writing the shown text back would lose the user's
    // device.
    EXPECT_EQ(notes->settings().microphoneUID, longUid);
}

TEST_F(Pages, LoudnessIsStoredAndPlayedAndTheCueSwitchDimsIt)
{
    // A reference to the desktop's own list, so each cue played later shows up here.
    const std::vector<CueLoudness> &previews = desktop.cues;
    SoundSettingsView::Models models { desktop, *notes, *store };
    SoundSettingsView page(models);
    int pillChanges = 0;
    QObject::connect(store.get(), &ReadinessStore::progressChanged, [&] { ++pillChanges; });
    // Made once and read after every click below, so the index must follow the live preferences
    // and readiness, not a copy from this moment.
    const AppModels index = appModels();
    EXPECT_EQ(SettingsPages::value(SettingsPage::sound, index)->text, u"Normal cue"_s);

    // One click both stores the loudness and plays it, so the user hears what was picked.
    page.loudness()->segments()[1]->click();
    EXPECT_EQ(notes->settings().cueLoudness, CueLoudness::soft);
    EXPECT_EQ(previews, std::vector<CueLoudness> { CueLoudness::soft });
    EXPECT_TRUE(page.loudness()->segments()[1]->isCurrent());
    EXPECT_EQ(SettingsPages::value(SettingsPage::sound, index)->text, u"Soft cue"_s);
    page.playButton()->click();
    // The play button adds a second cue and leaves the setting as it was.
    EXPECT_EQ(previews.size(), 2U);
    // Read through a new store on the same folder, which shows that the choice reached the file.
    EXPECT_EQ(NotesSettingsStore(folder.path()).load().cueLoudness, CueLoudness::soft);

    page.cueSwitch()->click();
    EXPECT_FALSE(notes->settings().playsDictationCues);
    EXPECT_FALSE(page.loudnessControl()->isEnabled());
    EXPECT_EQ(SettingsPages::value(SettingsPage::sound, index)->text, u"No cue"_s);
    // The pill still shows that dictation is on, so turning off the cue alone brings no notice.
    EXPECT_TRUE(page.silenceNotice()->isHidden());

    page.pillSwitch()->click();
    // The pill's setting lives in the onboarding progress held by the readiness store, not in the
    // notes preferences, so its file is checked separately.
    EXPECT_FALSE(store->progress().showsDock);
    EXPECT_EQ(pillChanges, 1);
    EXPECT_FALSE(OnboardingProgressFile(folder.path()).load().showsDock);
    // With cue and pill both off, the notice appears.
    EXPECT_FALSE(page.silenceNotice()->isHidden());
    EXPECT_EQ(SettingsPages::value(SettingsPage::sound, index)->text, u"No cue, no pill"_s);

    page.cueSwitch()->click();
    EXPECT_TRUE(page.silenceNotice()->isHidden());
    EXPECT_TRUE(page.loudnessControl()->isEnabled());
    // The loudness outlasted the time the cue was off: it comes back as soft, not as normal.
    EXPECT_EQ(SettingsPages::value(SettingsPage::sound, index)->text, u"Soft cue, no pill"_s);
}
