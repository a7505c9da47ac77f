#include "app/AppContext.h"
#include "support/ScriptedWindowModels.h"
#include "app/Shell/TrayLanguageMenu.h"
#include "app/Shell/TrayMenu.h"
#include "fake/FakePlatform.h"
#include "support/RunTask.h"

#include "Language/LanguageCopy.h"
#include "Language/LanguagesModel.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/LanguagesSettingsPage.h"
#include "app/Shell/AppModels.h"
#include "app/Engines/Speech/BackEndLanguages.h"
#include "app/Shell/WindowModels.h"
#include "Storage/PreferenceFile.h"
#include "support/ScriptedSpeechModels.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCheckBox>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

QJsonObject readJson(const QString &path)
{
    QFile json(path);
    if (!json.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(json.readAll()).object();
}

// The items of a menu as a user reads them: "-" for a divider, "[x]" before a ticked item.
QStringList items(const QMenu &menu)
{
    QStringList out;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            out << u"-"_s;
        else
            out << (action->isChecked() ? u"[x] "_s : QString()) + action->text();
    }
    return out;
}

class TrayLanguageMenuTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Every tag of `tags` is heard at once, as with a transcribing service.
    std::unique_ptr<LanguagesModel> makeModel(const QStringList &tags)
    {
        auto heard = std::make_shared<BackEndLanguages>(tags);
        LanguagesModelEnvironment environment;
        environment.directory = folder.path();
        environment.system = system;
        environment.speech = heard;
        environment.supportedTags = [heard] { return heard->supportedTags(); };
        environment.clock = std::make_shared<ManualClock>();
        return Tests::makeLanguagesModel(std::move(environment));
    }
    QString filePath() const { return folder.path() + u"/language.json"_s; }

    QTemporaryDir folder;
    SpokenLanguage system { u"en-US"_s };
};

} // namespace

TEST_F(TrayLanguageMenuTest, WithNothingTickedItOffersAutoAndTheSettings)
{
    auto model = makeModel({ u"en-US"_s, u"de-DE"_s });
    LanguageSettings none = model->settings();
    none.remove(system);
    model->setSettings(none);
    TrayLanguageMenu menu(*model, system);
    const QString name = system.displayName();
    EXPECT_EQ(menu.title(), u"Language: "_s + name);
    EXPECT_EQ(items(menu),
              (QStringList { u"[x] Auto \u2014 "_s + name, u"-"_s, u"Languages\u2026"_s }));
    QSignalSpy settings(&menu, &TrayLanguageMenu::settingsRequested);
    menu.settingsAction()->trigger();
    EXPECT_EQ(settings.count(), 1);
}

TEST_F(TrayLanguageMenuTest, PinningFromTheMenuIsSavedAndTicked)
{
    auto model = makeModel({ u"en-US"_s, u"de-DE"_s, u"fr-FR"_s });
    model->setChosen(SpokenLanguage(u"de-DE"_s), true);
    TrayLanguageMenu menu(*model, system);
    const SpokenLanguage german(u"de-DE"_s);
    ASSERT_EQ(menu.languageActions().size(), 2);
    EXPECT_EQ(menu.languageActions()[1]->text(), german.displayName());

    menu.languageActions()[1]->trigger();
    EXPECT_EQ(readJson(filePath()).value(u"selection"_s).toObject().value(u"language"_s),
              QJsonValue(u"de-DE"_s));
    EXPECT_EQ(menu.title(), u"Language: "_s + german.displayName());
    EXPECT_TRUE(menu.languageActions()[1]->isChecked());
    EXPECT_FALSE(menu.autoAction()->isChecked());
    // What Auto would pick is still named beside it.
    EXPECT_EQ(menu.autoAction()->text(), u"Auto \u2014 "_s + system.displayName());

    // Choosing the ticked item again keeps it ticked and writes nothing.
    const QDateTime written = QFileInfo(filePath()).lastModified();
    QFile::remove(filePath());
    menu.languageActions()[1]->trigger();
    EXPECT_TRUE(menu.languageActions()[1]->isChecked());
    EXPECT_FALSE(QFile::exists(filePath()));
    Q_UNUSED(written);

    menu.autoAction()->trigger();
    EXPECT_EQ(readJson(filePath()).value(u"selection"_s).toObject().value(u"mode"_s),
              QJsonValue(u"auto"_s));
    EXPECT_TRUE(menu.autoAction()->isChecked());
}

// A pinned language that is not ticked comes last and is ticked; a tag without a name shows as
// itself. The menu follows changes made elsewhere, also one that removes its own item.
TEST_F(TrayLanguageMenuTest, APinnedLanguageThatIsNotTickedComesLast)
{
    auto model = makeModel({ u"en-US"_s, u"xx-XX"_s });
    TrayLanguageMenu menu(*model, system);
    LanguageSettings settings = model->settings();
    settings.setSelection(LanguageSelection::fixed(SpokenLanguage(u"xx-XX"_s)));
    model->setSettings(settings);
    EXPECT_EQ(items(menu),
              (QStringList { u"Auto \u2014 "_s + system.displayName(), u"-"_s, system.displayName(),
                             u"[x] xx-XX"_s, u"-"_s, u"Languages\u2026"_s }));
    EXPECT_EQ(menu.title(), u"Language: xx-XX"_s);
    // Back to Auto from the menu: the item it was chosen from goes, once its signal is over.
    menu.autoAction()->trigger();
    Tests::processPendingEvents();
    EXPECT_EQ(items(menu),
              (QStringList { u"[x] Auto \u2014 "_s + system.displayName(), u"-"_s,
                             system.displayName(), u"-"_s, u"Languages\u2026"_s }));
}

// The wired application with the service transcribing, on a German desktop: the tray holds the
// language submenu above "Settings…", and German, which the service hears, can be ticked on the
// languages page at once.
TEST_F(TrayLanguageMenuTest, TheTrayAndThePageOfTheWiredApplication)
{
    const QLocale before;
    QLocale::setDefault(QLocale(u"de_DE"_s));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    FakePlatform fake;
    AppContext::Options options;
    options.dataFolder = folder.path();
    options.platform = fake.platform();
    options.serviceURL = QUrl(u"http://127.0.0.1:9"_s);
    options.polishWithService = false;
    options.hasAccount = [] { return true; };
    auto context = std::make_unique<AppContext>(std::move(options));
    LanguagesModel &model = context->parts().languages;
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !model.isChecking(); }));
    const SpokenLanguage german(u"de-DE"_s);
    EXPECT_EQ(model.availability(german), LanguageAvailability::ready);

    TrayMenu tray;
    context->wireTray(tray);
    ASSERT_NE(tray.languageMenu(), nullptr);
    const QList<QAction *> entries = tray.menu().actions();
    qsizetype submenu = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i]->menu() == tray.languageMenu())
            submenu = i;
    }
    ASSERT_GE(submenu, 0);
    ASSERT_LT(submenu + 2, entries.size());
    EXPECT_TRUE(entries[submenu + 1]->isSeparator());
    EXPECT_TRUE(entries[submenu + 2]->text() == u"Settings\u2026"_s
                || entries[submenu + 2]->text() == u"Set up Quillora\u2026"_s);

    // The page the settings room makes for it.
    const std::optional<SettingsPageEntry> entry = SettingsPages::entry(SettingsPage::language);
    ASSERT_TRUE(entry);
    Tests::ScriptedWindowModels window(context->parts().preferences);
    std::unique_ptr<SettingsPageView> view(entry->make(context->models(), window, nullptr));
    auto *page = qobject_cast<LanguagesSettingsPage *>(view.get());
    ASSERT_NE(page, nullptr);
    const auto germanRow = [&]() -> LanguageRowView * {
        for (LanguageRowView *candidate : page->view()->rows()) {
            if (candidate->facts().language == german)
                return candidate;
        }
        return nullptr;
    };
    LanguageRowView *row = germanRow();
    ASSERT_NE(row, nullptr);
    // This computer's own language is ticked from the start; unticked, it can be ticked again.
    ASSERT_TRUE(row->checkBox()->isChecked());
    row->checkBox()->click();
    EXPECT_FALSE(readJson(filePath())
                     .value(u"candidates"_s)
                     .toVariant()
                     .toStringList()
                     .contains(u"de-DE"_s));
    row = germanRow();
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->checkBox()->isEnabled());
    row->checkBox()->click();
    EXPECT_TRUE(readJson(filePath())
                    .value(u"candidates"_s)
                    .toVariant()
                    .toStringList()
                    .contains(u"de-DE"_s));

    // Pinning it from the tray is in the file and on the page.
    auto *menu = qobject_cast<TrayLanguageMenu *>(tray.languageMenu());
    ASSERT_NE(menu, nullptr);
    QAction *pin = nullptr;
    for (QAction *item : menu->languageActions()) {
        if (item->data().toString() == u"de-DE"_s)
            pin = item;
    }
    ASSERT_NE(pin, nullptr);
    pin->trigger();
    EXPECT_EQ(readJson(filePath()).value(u"selection"_s).toObject().value(u"language"_s),
              QJsonValue(u"de-DE"_s));
    EXPECT_EQ(page->view()->listenInPicker()->currentData().toString(), u"de-DE"_s);
    EXPECT_EQ(SettingsPages::value(SettingsPage::language, context->models())->text,
              german.displayName());
}
