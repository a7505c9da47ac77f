#include "support/RunTask.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Style/Tokens.h"
#include "Language/LanguageCopy.h"
#include "Language/LanguagesModel.h"
#include "Onboarding/Readiness.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Settings/Pages/LanguagesSettingsPage.h"
#include "support/ScriptedSpeechModels.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

class LanguagesPage : public testing::Test {
protected:
    // English (both), German and French are supported, only the two English ones are on this
    // computer; "xx-XX" is listed but has no recogniser.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        speech->supported = { u"en-US"_s, u"de-DE"_s, u"fr-FR"_s, u"en-GB"_s, u"xx-XX"_s };
        speech->recognizers = { u"en-US"_s, u"de-DE"_s, u"fr-FR"_s, u"en-GB"_s };
        speech->onDevice = { u"en-US"_s, u"en-GB"_s };
    }

    // The model over `directory()`, its first probe applied unless `waitForProbe` is false.
    std::unique_ptr<LanguagesModel> makeModel(bool waitForProbe = true)
    {
        return Tests::makeLanguagesModel(directory(), system, speech, clock, waitForProbe);
    }

    QString directory() const { return folder.path() + u"/Quillora"_s; }
    QJsonObject file() const
    {
        QFile json(directory() + u"/language.json"_s);
        if (!json.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(json.readAll()).object();
    }
    static QStringList texts(const QList<QLabel *> &labels)
    {
        QStringList out;
        for (const QLabel *label : labels)
            out << label->text();
        return out;
    }
    static QStringList names(const LanguagesSettingsView &view)
    {
        QStringList out;
        for (const LanguageRowView *row : view.rows())
            out << row->facts().language.identifier();
        return out;
    }
    static void choose(QComboBox *picker, const QString &data)
    {
        const int index = picker->findData(data);
        ASSERT_GE(index, 0) << data.toStdString();
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }

    QTemporaryDir folder;
    std::shared_ptr<Tests::ScriptedSpeechModels> speech
        = std::make_shared<Tests::ScriptedSpeechModels>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    SpokenLanguage system { u"en-US"_s };
};

} // namespace

// Every control writes language.json the moment it changes: "Listen in", the ticks and "Write in".
TEST_F(LanguagesPage, EveryChoiceIsInTheFileAtOnce)
{
    auto model = makeModel();
    LanguagesSettingsView view(*model, system);
    QComboBox *listen = view.listenInPicker();
    ASSERT_EQ(listen->count(), 2); // Auto, English (United States)
    EXPECT_EQ(listen->itemText(0), u"Auto"_s);
    EXPECT_EQ(listen->currentIndex(), 0);

    // Tick English (United Kingdom): ready, so it is added at the end.
    ASSERT_EQ(names(view), (QStringList { u"en-US"_s, u"en-GB"_s }));
    view.rows()[1]->checkBox()->click();
    EXPECT_EQ(file().value(u"candidates"_s).toVariant().toStringList(),
              (QStringList { u"en-US"_s, u"en-GB"_s }));
    EXPECT_TRUE(view.rows()[1]->checkBox()->isChecked());

    // Pin it.
    choose(view.listenInPicker(), u"en-GB"_s);
    EXPECT_EQ(file().value(u"selection"_s).toObject().value(u"mode"_s).toString(), u"fixed"_s);
    EXPECT_EQ(file().value(u"selection"_s).toObject().value(u"language"_s).toString(), u"en-GB"_s);
    EXPECT_EQ(view.listTitle()->text(), u"The languages you speak"_s);

    // Write in French: the caveat names it.
    choose(view.writeInPicker(), u"fr-FR"_s);
    EXPECT_EQ(file().value(u"output"_s).toString(), u"fr-FR"_s);
    ASSERT_FALSE(view.caveatLabel()->isHidden());
    EXPECT_EQ(view.caveatLabel()->text(),
              LanguageCopy::translationCaveat(SpokenLanguage(u"fr-FR"_s).displayName()));
    choose(view.writeInPicker(), QString());
    EXPECT_FALSE(file().contains(u"output"_s));
    EXPECT_TRUE(view.caveatLabel()->isHidden());

    // Unticking the pinned language returns to Auto, in the file and the picker.
    view.rows()[1]->checkBox()->click();
    EXPECT_EQ(file().value(u"selection"_s).toObject().value(u"mode"_s).toString(), u"auto"_s);
    EXPECT_EQ(view.listenInPicker()->currentIndex(), 0);
    EXPECT_EQ(view.listTitle()->text(), u"Auto chooses between these"_s);
}

// An output language that is offered nowhere (not ticked, not a common written one) has no
// option, yet the caveat still names it; "Same as spoken" is always there.
TEST_F(LanguagesPage, AnOutputLanguageWithoutAnOptionIsStillNamed)
{
    auto model = makeModel();
    LanguageSettings settings = model->settings();
    const SpokenLanguage icelandic(u"is-IS"_s);
    settings.setOutput(icelandic);
    model->setSettings(settings);
    LanguagesSettingsView view(*model, system);
    EXPECT_EQ(view.writeInPicker()->findData(u"is-IS"_s), -1);
    EXPECT_EQ(view.writeInPicker()->itemText(0), u"Same as spoken"_s);
    EXPECT_EQ(view.writeInPicker()->count(), 1 + SpokenLanguage::commonWritten().size());
    EXPECT_EQ(view.caveatLabel()->text(), LanguageCopy::translationCaveat(icelandic.displayName()));
    choose(view.writeInPicker(), QString());
    EXPECT_EQ(model->settings().output(), std::nullopt);
}

// language.json cannot be written: the page says so with the reason, the choice stays for the
// run, and a later save that works clears the line.
TEST_F(LanguagesPage, AnUnwritableFileIsSaidAndTheChoiceKept)
{
    auto model = makeModel();
    LanguagesSettingsView view(*model, system);
    view.show();
    // A file where the folder should be.
    QDir(directory()).removeRecursively();
    {
        QFile blocker(directory());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    choose(view.listenInPicker(), u"en-US"_s);
    ASSERT_TRUE(model->lastWriteError().has_value());
    EXPECT_FALSE(view.errorLabel()->isHidden());
    EXPECT_EQ(view.errorLabel()->text(), LanguageCopy::writeError(*model->lastWriteError()));
    EXPECT_TRUE(view.errorLabel()->text().startsWith(u"That setting could not be saved \u2014 "_s));
    EXPECT_GT(view.errorLabel()->text().size(),
              u"That setting could not be saved \u2014 "_s.size());
    EXPECT_EQ(model->settings().selection().pinned(), SpokenLanguage(u"en-US"_s));
    EXPECT_EQ(view.listenInPicker()->currentData().toString(), u"en-US"_s);

    QFile::remove(directory());
    choose(view.listenInPicker(), QString());
    EXPECT_FALSE(model->lastWriteError().has_value());
    EXPECT_TRUE(view.errorLabel()->isHidden());
    EXPECT_EQ(file().value(u"selection"_s).toObject().value(u"mode"_s).toString(), u"auto"_s);
}

// The explanation under "Listen in", case by case.
TEST_F(LanguagesPage, ExplanationFollowsTheSettings)
{
    const SpokenLanguage english(u"en-US"_s);
    const SpokenLanguage british(u"en-GB"_s);
    const SpokenLanguage german(u"de-DE"_s);
    struct Case {
        const char *name;
        LanguageSettings settings;
        SpokenLanguage system;
        QStringList lines;
    };
    const QString autoStarts
        = LanguageCopy::autoStartsWith({ english, LanguageReason::systemDefault() });
    const Case cases[] = {
        { "auto, one ticked",
          LanguageSettings({}, { english }, {}, std::nullopt),
          english,
          { autoStarts, LanguageCopy::autoUses } },
        { "auto, two ticked",
          LanguageSettings({}, { english, british }, {}, std::nullopt),
          english,
          { autoStarts, LanguageCopy::autoUses, *LanguageCopy::autoCost(2) } },
        { "auto, none ticked, own language ready",
          LanguageSettings({}, {}, {}, std::nullopt),
          english,
          { LanguageCopy::nothingChosen(english, true) } },
        { "auto, none ticked, own language missing",
          LanguageSettings({}, {}, {}, std::nullopt),
          german,
          { LanguageCopy::nothingChosen(german, false) } },
        { "pinned and ready",
          LanguageSettings(LanguageSelection::fixed(british), { english }, {}, std::nullopt),
          english,
          {} },
        { "pinned, not here",
          LanguageSettings(LanguageSelection::fixed(german), { english }, {}, std::nullopt),
          english,
          { LanguageCopy::pinnedNotReady(german) } },
    };
    auto model = makeModel();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model->setSettings(c.settings);
        LanguagesSettingsView view(*model, c.system);
        EXPECT_EQ(texts(view.explanationLines()), c.lines);
    }
}

// Before the first probe only the checking line shows, and the lines that need to know what
// this computer has wait.
TEST_F(LanguagesPage, WhileCheckingOnlyTheCheckingLineShows)
{
    // Hold the probe on its worker until the view has been drawn.
    speech->mutex.lock();
    auto release = qScopeGuard([&] { speech->mutex.unlock(); });
    auto model = makeModel(false);
    LanguagesSettingsView view(*model, system);
    view.show();
    EXPECT_TRUE(model->isChecking());
    EXPECT_FALSE(view.checkingLabel()->isHidden());
    EXPECT_EQ(view.checkingLabel()->text(),
              u"Checking which languages this computer can hear\u2026"_s);
    // Auto with one ticked language still explains itself.
    EXPECT_EQ(view.explanationLines().size(), 2);
    LanguageSettings none = model->settings();
    none.remove(system);
    model->setSettings(none);
    EXPECT_TRUE(view.explanationLines().isEmpty());
    release.dismiss();
    speech->mutex.unlock();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !model->isChecking(); }));
    EXPECT_TRUE(view.checkingLabel()->isHidden());
    EXPECT_EQ(texts(view.explanationLines()),
              QStringList { LanguageCopy::nothingChosen(system, true) });
}

// The rows: ticked languages first, then those this computer has; a search reaches every
// supported one; a language that is not here cannot be ticked but can be fetched.
TEST_F(LanguagesPage, RowsFindFetchAndDividers)
{
    auto model = makeModel();
    LanguagesSettingsView view(*model, system);
    view.show();
    EXPECT_EQ(view.findField()->placeholderText(), u"Find one of 5 languages"_s);
    EXPECT_EQ(names(view), (QStringList { u"en-US"_s, u"en-GB"_s }));
    EXPECT_EQ(view.dividers().size(), 1);
    EXPECT_LE(view.findWell()->maximumWidth(), 260);
    EXPECT_EQ(view.findWell()->height(), 32);
    EXPECT_LE(view.rowsArea()->height(), 264);

    // Blanks alone are no search.
    view.findField()->setText(u"  \t"_s);
    EXPECT_EQ(names(view), (QStringList { u"en-US"_s, u"en-GB"_s }));
    view.findField()->setText(u" deutsch "_s);
    ASSERT_EQ(names(view), QStringList { u"de-DE"_s });
    EXPECT_TRUE(view.dividers().isEmpty());
    LanguageRowView *german = view.rows().first();
    EXPECT_EQ(german->facts().availability, LanguageAvailability::needsDownload);
    EXPECT_FALSE(german->checkBox()->isEnabled());
    EXPECT_EQ(german->nameLabel()->palette().color(QPalette::WindowText),
              Look::color(style::surface().textDisabled));
    EXPECT_EQ(german->detailLabel()->text(),
              LanguageCopy::detail(LanguageAvailability::needsDownload, SpokenLanguage(u"de-DE"_s),
                                   std::nullopt));
    EXPECT_EQ(german->stripeColor(), Look::color(style::surface().ruleActive));
    ASSERT_FALSE(german->actionButton()->isHidden());
    EXPECT_EQ(german->actionButton()->text(), u"Get it"_s);
    german->actionButton()->click();
    EXPECT_EQ(speech->downloads, QStringList { u"de-DE"_s });
    ASSERT_EQ(view.rows().size(), 1);
    EXPECT_EQ(view.rows().first()->stateLabel()->text(), u"GETTING IT"_s);
    EXPECT_TRUE(view.rows().first()->actionButton()->isHidden());
    // The model arrives: the row becomes ready without anything pressed.
    {
        QMutexLocker lock(&speech->mutex);
        speech->onDevice.insert(u"de-DE"_s);
    }
    clock->advance(LanguagesModel::pollSeconds);
    ASSERT_TRUE(Tests::processEventsUntil([&] {
        return view.rows().size() == 1
            && view.rows().first()->facts().availability == LanguageAvailability::ready;
    }));
    EXPECT_TRUE(view.rows().first()->checkBox()->isEnabled());
    EXPECT_EQ(view.rows().first()->detailLabel()->text(), SpokenLanguage(u"de-DE"_s).nativeName());

    // A listed tag without a recogniser can still be asked for; it stalls at once.
    view.findField()->setText(u"xx"_s);
    ASSERT_EQ(names(view), QStringList { u"xx-XX"_s });
    view.rows().first()->actionButton()->click();
    EXPECT_EQ(view.rows().first()->facts().availability, LanguageAvailability::downloadStalled);
    EXPECT_EQ(view.rows().first()->actionButton()->text(), u"Try again"_s);
    EXPECT_EQ(view.rows().first()->stripeColor(), Look::color(style::surface().fault));

    view.findField()->setText(u"  klingon\t"_s);
    EXPECT_TRUE(view.rows().isEmpty());
    ASSERT_NE(view.noMatchLabel(), nullptr);
    EXPECT_EQ(view.noMatchLabel()->text(), u"No language matches \u201Cklingon\u201D."_s);
}

// A ticked language that is no longer here stays ticked and can be unticked; one the recogniser
// cannot hear at all says so, and names a variant that is here.
TEST_F(LanguagesPage, ATickedLanguageThatIsGoneCanBeUnticked)
{
    auto model = makeModel();
    LanguageSettings settings = model->settings();
    settings.setCandidates({ SpokenLanguage(u"en-US"_s), SpokenLanguage(u"de-DE"_s),
                             SpokenLanguage(u"en-AU"_s), SpokenLanguage(u"ja-JP"_s) });
    model->setSettings(settings);
    LanguagesSettingsView view(*model, system);
    ASSERT_EQ(names(view),
              (QStringList { u"en-US"_s, u"de-DE"_s, u"en-AU"_s, u"ja-JP"_s, u"en-GB"_s }));
    EXPECT_EQ(view.dividers().size(), 4);
    LanguageRowView *australian = view.rows()[2];
    EXPECT_EQ(australian->facts().availability, LanguageAvailability::unsupported);
    EXPECT_EQ(australian->detailLabel()->text(),
              u"This computer cannot hear this language. "_s
                  + SpokenLanguage(u"en-GB"_s).displayName() + u" is ready."_s);
    EXPECT_EQ(australian->stateLabel()->text(), u"UNAVAILABLE"_s);
    EXPECT_EQ(australian->stripeColor(), Look::color(style::surface().fault));
    EXPECT_EQ(view.rows()[3]->detailLabel()->text(), u"This computer cannot hear this language."_s);
    settings.setCandidates({ SpokenLanguage(u"en-US"_s), SpokenLanguage(u"de-DE"_s) });
    model->setSettings(settings);
    ASSERT_EQ(names(view), (QStringList { u"en-US"_s, u"de-DE"_s, u"en-GB"_s }));
    LanguageRowView *german = view.rows()[1];
    EXPECT_TRUE(german->checkBox()->isChecked());
    EXPECT_TRUE(german->checkBox()->isEnabled());
    EXPECT_EQ(view.dividers().size(), 2);
    german->checkBox()->click();
    EXPECT_EQ(file().value(u"candidates"_s).toVariant().toStringList(), QStringList { u"en-US"_s });
    // Ticking it again is refused: it is not ready.
    EXPECT_EQ(names(view), (QStringList { u"en-US"_s, u"en-GB"_s }));
}

// The list-formatting switch shows the flag and saves it with the onboarding progress at once.
TEST_F(LanguagesPage, TheListsSwitchSavesAtOnce)
{
    auto model = makeModel();
    ReadinessStore readiness(FakeReadinessProbe::allGranted(), OnboardingProgressFile(directory()),
                             true, Clock::system());
    LanguagesSettingsPage page(*model, system, readiness);
    ASSERT_NE(page.listsSwitch(), nullptr);
    EXPECT_EQ(page.listsSwitch()->isChecked(), readiness.progress().formatsStructure);
    const bool before = page.listsSwitch()->isChecked();
    page.listsSwitch()->click();
    EXPECT_EQ(readiness.progress().formatsStructure, !before);
    QFile json(directory() + u"/onboarding.json"_s);
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(json.readAll()).object().value(u"formatsStructure"_s),
              QJsonValue(!before));
}

// The page shows the card and the list-formatting switch; showing it asks the model to look
// again at what this computer has.
TEST_F(LanguagesPage, ShowingThePageProbesAgain)
{
    auto model = makeModel();
    LanguagesSettingsPage page(*model, system);
    EXPECT_EQ(page.listsSwitch(), nullptr);
    // The pickers keep their items while what they offer stays the same, so a list the user has
    // open is not pulled away by a probe.
    QSignalSpy rebuilt(page.view()->listenInPicker()->model(), &QAbstractItemModel::rowsRemoved);
    {
        QMutexLocker lock(&speech->mutex);
        speech->onDevice.insert(u"fr-FR"_s);
    }
    page.show();
    ASSERT_TRUE(Tests::processEventsUntil([&] {
        return model->availability(SpokenLanguage(u"fr-FR"_s)) == LanguageAvailability::ready;
    }));
    EXPECT_TRUE(names(*page.view()).contains(u"fr-FR"_s));
    EXPECT_EQ(rebuilt.count(), 0);
}
