/*
 * Renders the languages and history settings pages in tables of named states, once per interface
 * language and look, then checks their geometry and wording. A state builds its own temporary
 * folder, its model or service and its page, so nothing stored by one state reaches the next. Data
 * is arranged first and the page built on it; the language test arranges its model entirely before
 * building the page, while the history test clicks the finished page. Then the page is staged and
 * shot, and the measurements follow the shot. The page is deleted at the end of a round, while the
 * objects it was built on still exist.
 */
#include "GalleryFixture.h"
#include "ViewChecks.h"
#include "support/RunTask.h"

#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Style/KitStyle.h"
#include "Language/LanguageCopy.h"
#include "Language/LanguagesModel.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/Readiness.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Settings/Pages/HistorySettingsPage.h"
#include "app/Settings/Pages/LanguagesSettingsPage.h"
#include "support/ScriptedSpeechModels.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

// A recogniser with four languages here, German on its way, French and Japanese to get, and a
// tag it lists but cannot make.
std::shared_ptr<Tests::ScriptedSpeechModels> pageRecognizer()
{
    auto speech = std::make_shared<Tests::ScriptedSpeechModels>();
    speech->supported = { u"en-US"_s, u"en-GB"_s, u"de-DE"_s, u"fr-FR"_s,
                          u"es-ES"_s, u"it-IT"_s, u"ja-JP"_s, u"xx-XX"_s };
    // The lists disagree on purpose: en-AU has a recogniser but is absent from the supported tags,
    // and xx-XX is the reverse. The "downloads" state uses en-AU as a candidate.
    speech->recognizers = { u"en-US"_s, u"en-GB"_s, u"en-AU"_s, u"de-DE"_s,
                            u"fr-FR"_s, u"es-ES"_s, u"it-IT"_s, u"ja-JP"_s };
    // German, French and Japanese are in both lists above but not here, so they are the ones a
    // test can ask the model to fetch.
    speech->onDevice = { u"en-US"_s, u"en-GB"_s, u"es-ES"_s, u"it-IT"_s };
    return speech;
}

// One row of the state table. The name goes into the shot's file name and the failure trace, and
// also selects the state's own checks after the shot, so renaming a state means changing those
// comparisons too.
struct LanguageState {
    const char *name;
    // Sets the model up for the state; the find text to type, if any.
    std::function<void(LanguagesModel &, const QString &folder, ManualClock &clock)> arrange;
    // Empty leaves the page's find field untouched.
    QString find;
    bool waitForProbe = true;
};

} // namespace

// The languages page in its states, light and dark, English and German.
TEST_F(GalleryTest, SettingsLanguagesPage)
{
    const SpokenLanguage english(u"en-US"_s);
    const SpokenLanguage british(u"en-GB"_s);
    const SpokenLanguage german(u"de-DE"_s);
    const SpokenLanguage french(u"fr-FR"_s);
    const LanguageState states[] = {
        { "auto",
          [&](LanguagesModel &model, const QString &, ManualClock &) {
              // Settings are taken as a copy, changed, and handed back whole; the model sees
              // nothing until setSettings.
              LanguageSettings s = model.settings();
              s.add(british);
              s.setOutput(french);
              model.setSettings(s);
          },
          QString() },
        { "pinned-missing",
          [&](LanguagesModel &model, const QString &folder, ManualClock &) {
              // Unwritable: the choice is kept and the page says why it was not saved.
              QDir(folder).removeRecursively();
              // Opening for writing creates a plain file at the folder's own path, which only
              // works once the directory is gone. The file stays after the handle closes, so the
              // save in setSettings below finds no directory to write into.
              QFile blocker(folder);
              (void)blocker.open(QIODevice::WriteOnly);
              LanguageSettings s = model.settings();
              // German is not on the device, so pinning it also brings up the "not ready"
              // explanation checked below.
              s.setSelection(LanguageSelection::fixed(german));
              model.setSettings(s);
          },
          QString() },
        { "downloads",
          [&](LanguagesModel &model, const QString &, ManualClock &clock) {
              // German was asked for and has not come; French is on its way.
              model.download(german);
              // Moves the clock across the full polling span, checks times seconds, so German's
              // wait runs out. French must be asked for after this, or its wait would be used up
              // by the same jump.
              clock.advance(LanguagesModel::pollSeconds * LanguagesModel::pollChecks);
              // Lets the work queued by the clock's jump run before the next download starts.
              Tests::processPendingEvents();
              model.download(french);
              LanguageSettings s = model.settings();
              s.setCandidates({ english, SpokenLanguage(u"en-AU"_s) });
              model.setSettings(s);
          },
          u"e"_s },
        { "nomatch", [](LanguagesModel &, const QString &, ManualClock &) {}, u"  klingon "_s },
        { "nothing",
          [&](LanguagesModel &model, const QString &, ManualClock &) {
              LanguageSettings s = model.settings();
              // English is the language the model was made with; taking it out leaves no choice,
              // which is what the page then has to explain.
              s.remove(english);
              model.setSettings(s);
          },
          QString() },
    };
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const LanguageState &state : states) {
            SCOPED_TRACE(std::string(state.name) + " " + lookName(paper) + " "
                         + InterfaceLocales::rawValue(locale).toStdString());
            QTemporaryDir dir;
            const QString folder = dir.filePath(u"Quillora"_s);
            auto clock = std::make_shared<ManualClock>();
            const std::unique_ptr<LanguagesModel> made
                = Tests::makeLanguagesModel(folder, english, pageRecognizer(), clock, false);
            LanguagesModel &model = *made;
            // The model's first check has to end before a state is arranged on it. A failed ASSERT
            // in here returns from this lambda only, so the remaining states of this look are
            // skipped, not the whole test at once.
            ASSERT_TRUE(Tests::processEventsUntil([&] { return !model.isChecking(); }));
            state.arrange(model, folder, *clock);
            // The first state shows the Formatting card below the languages.
            ReadinessStore readiness(FakeReadinessProbe::allGranted(),
                                     OnboardingProgressFile(dir.path()), true, Clock::system());
            // The name is a char pointer, so it is wrapped to compare the text and not the
            // address.
            const bool withFormatting = std::string_view(state.name) == "auto";
            // The readiness store is what brings the Formatting card: without it the page has no
            // lists switch, as the next check confirms.
            auto *page = withFormatting ? new LanguagesSettingsPage(model, english, readiness)
                                        : new LanguagesSettingsPage(model, english);
            EXPECT_EQ(page->listsSwitch() != nullptr, withFormatting);
            LanguagesSettingsView *view = page->view();
            if (!state.find.isEmpty())
                view->findField()->setText(state.find);
            KitStyle kitStyle;
            Stage stage(page, 48);
            // The width 696 is 600 plus twice the stage's 48, which fits the 600 limit checked
            // below.
            const QImage image = shootStyled(
                stage, kitStyle,
                shotName(u"settings-languages-"_s + QLatin1String(state.name), locale, paper), 696);

            // The card and its list are at most 600 wide; the find well 260 by 32; the rows
            // at most 264 high, each at least 44; dividers start under the text column.
            EXPECT_LE(view->rowsCard()->width(), 600);
            EXPECT_LE(view->findWell()->width(), 260);
            EXPECT_EQ(view->findWell()->height(), 32);
            // The area can be absent, so its limit applies only where there is one.
            if (view->rowsArea()) {
                EXPECT_LE(view->rowsArea()->height(), 264);
            }
            for (LanguageRowView *row : view->rows()) {
                EXPECT_GE(row->height(), 44);
                // The stripe down the leading edge, in its state's colour.
                const QImage alone = row->grab().toImage();
                const int middle = alone.height() / 2;
                EXPECT_TRUE(near(alone.pixelColor(0, middle),
                                 over(row->stripeColor(), alone.pixelColor(6, middle)), 3))
                    << row->facts().language.identifier().toStdString();
                // The stripe's width may be fractional while widget positions are whole, so it is
                // rounded up first: a width of 2.5 would put the box at 3 + 16 = 19.
                EXPECT_EQ(row->checkBox()->x(),
                          int(std::ceil(LanguageRowView::stripeWidth())) + 16);
            }
            // Margins are whole numbers too: 47.5 in the light look rounds to 48, the same as the
            // dark look's 48.0, so the dividers start at 48 in both.
            for (const QWidget *divider : view->dividers())
                EXPECT_EQ(divider->layout()->contentsMargins().left(),
                          int(std::round(LanguageRowView::contentInset())));
            EXPECT_EQ(LanguageRowView::contentInset(), paper ? 47.5 : 48.0);

            const std::string name = state.name;
            if (name == "auto") {
                EXPECT_EQ(view->explanationLines().size(), 3);
                EXPECT_FALSE(view->caveatLabel()->isHidden());
                EXPECT_EQ(view->rows().size(), 4); // the two ticked, then Spanish, Italian
                // Dividers stand between rows, so four rows have three.
                EXPECT_EQ(view->dividers().size(), 3);
            } else if (name == "pinned-missing") {
                EXPECT_FALSE(view->errorLabel()->isHidden());
                EXPECT_EQ(view->explanationLines().size(), 1);
                EXPECT_EQ(view->explanationLines().first()->text(),
                          LanguageCopy::pinnedNotReady(german));
            } else if (name == "downloads") {
                // Collects what each row ends with: its button if shown, else its state label,
                // else a dash. isHidden asks whether the widget itself was hidden, whatever its
                // parents' state.
                QStringList trailing;
                for (const LanguageRowView *row : view->rows())
                    trailing << (!row->actionButton()->isHidden()     ? row->actionButton()->text()
                                     : !row->stateLabel()->isHidden() ? row->stateLabel()->text()
                                                                      : u"-"_s);
                // French gives "GETTING IT" and German, whose wait ran out, "Try again". Only
                // presence is checked, not the order of the rows.
                EXPECT_TRUE(trailing.contains(u"GETTING IT"_s))
                    << trailing.join(u',').toStdString();
                EXPECT_TRUE(trailing.contains(u"Try again"_s));
                EXPECT_TRUE(trailing.contains(u"Get it"_s));
                EXPECT_TRUE(trailing.contains(u"UNAVAILABLE"_s));
            } else if (name == "nomatch") {
                ASSERT_NE(view->noMatchLabel(), nullptr);
                // The text typed had spaces on both sides; the message quotes it without them.
                EXPECT_EQ(view->noMatchLabel()->text(),
                          u"No language matches \u201Cklingon\u201D."_s);
            } else if (name == "nothing") {
                EXPECT_EQ(view->explanationLines().size(), 1);
                EXPECT_EQ(view->explanationLines().first()->text(),
                          LanguageCopy::nothingChosen(english, true));
            }
            // Deleted while the model, the clock and the folder are still in scope, since the page
            // was built on them.
            delete stage.control();
            // Clears the blocking file of "pinned-missing". In a state where the path is a
            // directory this call fails and changes nothing; the temporary directory takes care of
            // that one.
            QFile::remove(folder);
            Strings::use(InterfaceLocale::English);
        }
    });
}

// The history page: as it comes, with the switch off and a retention chosen, and after a clear.
TEST_F(GalleryTest, SettingsHistoryPage)
{
    const char *states[] = { "default", "off", "cleared" };
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const char *state : states) {
            SCOPED_TRACE(std::string(state) + " " + lookName(paper) + " "
                         + InterfaceLocales::rawValue(locale).toStdString());
            // A fresh directory gives each state its own database and preferences, so a clear or a
            // switched-off history does not carry over.
            QTemporaryDir dir;
            NotesPreferences preferences(NotesSettingsStore(dir.path()), dir.path());
            HistoryService history(dir.filePath(u"history.sqlite"_s));
            // The store comes from a task, which runTask carries through to its result here; a
            // null result means there is nothing to insert into.
            HistoryStore *store = Tests::runTask(history.store());
            ASSERT_NE(store, nullptr);
            // Three entries, the number the "cleared" message must report.
            for (int i = 0; i < 3; ++i)
                Tests::runTask(store->insert(
                    Dictation { QUuid::createUuid(), u"Hello"_s, u"hello"_s,
                                QDateTime::currentDateTimeUtc(), u"Mail"_s, std::nullopt, false }));
            // The callback takes the place of the confirmation dialog and says yes at once, so the
            // clear button goes ahead without waiting for a user.
            auto *page
                = new HistorySettingsPage(preferences, history,
                                          [](QWidget *, const QString &, const QString &,
                                             std::function<void(bool)> answer) { answer(true); });
            const std::string name = state;
            if (name == "off") {
                page->keepSwitch()->click();
                // The third of the four choices. It is clicked after the switch is turned off, so
                // the shot shows both changes together.
                page->retentionChoices()[2]->click();
            } else if (name == "cleared") {
                page->clearButton()->click();
                // Clearing goes on after the click returns, so the result line is read only once
                // the page reports that it has finished.
                ASSERT_TRUE(Tests::processEventsUntil([&] { return !page->isClearing(); }));
                EXPECT_EQ(page->resultLabel()->text(), u"3 entries deleted."_s);
            }
            KitStyle kitStyle;
            Stage stage(page, 48);
            const QImage image = shootStyled(
                stage, kitStyle,
                shotName(u"settings-history-"_s + QLatin1String(state), locale, paper), 696);
            EXPECT_LE(page->width(), 600);
            EXPECT_EQ(page->clearButton()->text(), Strings::get(Strings::Key::deleteEverything));
            EXPECT_EQ(page->retentionChoices().size(), 4);
            EXPECT_EQ(page->keepSwitch()->isChecked(), name != "off");
            // The result line appears only after a clear; the other two states must keep it
            // hidden.
            EXPECT_EQ(page->resultLabel()->isHidden(), name != "cleared");
            delete stage.control();
            Strings::use(InterfaceLocale::English);
        }
    });
}
