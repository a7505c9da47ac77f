// The Style room speaks the interface language: the account's language read at launch, and one
// picked on the account page, reach its sample sentence, its cards and the language its previews
// are polished in at once, whether the room is on screen, made and left, or not made yet. The
// window is the wired application's, driven through the display.

#include "support/AtRest.h"
#include "support/DesktopDriving.h"
#include "support/FakeHttpServer.h"
#include "support/HomeOnTheDisplay.h"
#include "support/WiredWindow.h"

#include "fake/FakePlatform.h"

#include "Account/AccountStore.h"
#include "InstanceGate.h"
#include "Interface/InterfaceLanguage.h"
#include "Interface/Strings.h"
#include "Style/StyleCategory.h"
#include "StyleRoom/StyleModel.h"
#include "StyleRoom/StylePreviewEngine.h"
#include "app/Kit/WindowShell.h"
#include "app/Settings/Pages/AccountSettingsPage.h"
#include "app/Settings/SettingsIndexView.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Style/StyleRoom.h"
#include "app/Wiring/AppDelegate.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

QByteArray summary(const QString &locale)
{
    return R"({"account":{"email":"sam@example.com","emailVerified":true,"locale":")"
        + locale.toUtf8() + R"(","displayName":"Sam"}})";
}

void clickAt(const QPoint &global)
{
    ASSERT_TRUE(
        xdotool({ u"mousemove"_s, QString::number(global.x()), QString::number(global.y()) }));
    ASSERT_TRUE(xdotool({ u"click"_s, u"1"_s }));
}

void clickOn(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    clickAt(widget->mapToGlobal(widget->rect().center()));
}

class StyleLanguage : public HomeOnTheDisplay {
protected:
    void SetUp() override
    {
        HomeOnTheDisplay::SetUp();
        if (HasFatalFailure())
            return;
        // The service keeps the language it is sent, as the account's.
        service.respond("PATCH", u"/v1/me"_s, [this](const RecordedRequest &request) {
            const QString locale
                = QJsonDocument::fromJson(request.body).object().value(u"locale"_s).toString();
            service.replace("GET", u"/v1/me"_s, ScriptedReply::json(200, summary(locale)));
            return ScriptedReply::json(200, "{}");
        });
        app = std::make_unique<WiredWindow>(
            fakes.platform(), [this](AppContext::Options &o) { o.serviceURL = service.baseURL(); });
        ASSERT_EQ(Strings::current(), InterfaceLocale::English);
    }
    void TearDown() override
    {
        delegate.reset();
        gate.reset();
        app.reset();
        // The next test starts in English, as the application does on an English desktop.
        Strings::use(InterfaceLocale::English);
        HomeOnTheDisplay::TearDown();
    }

    static void waitFor(const std::function<bool()> &done, const char *what)
    {
        ASSERT_TRUE(processEventsUntil(done, std::chrono::seconds(10))) << what;
    }

    // Launches as the application does: the delegate reads the account, and its language.
    void launch()
    {
        gate = std::make_unique<InstanceGate>(app->folder.path());
        delegate = std::make_unique<AppDelegate>(app->folder.path(), *gate);
        ASSERT_TRUE(delegate->finishLaunching({ u"quillora"_s }));
        delegate->start(app->context->parts().account, app->context->parts().session,
                        Environment());
    }

    MainWindow *window() const { return app->shell->window(); }

    void clickRail(Room room)
    {
        for (RailRow *row : window()->findChildren<RailRow *>()) {
            if (row->isVisible() && row->item().title == Rooms::title(room))
                return clickOn(row);
        }
        FAIL() << "no rail row for " << Rooms::rawValue(room).toStdString();
    }

    StyleRoom *showStyle()
    {
        clickRail(Room::style);
        StyleRoom *style = nullptr;
        const StyleModel &model = app->context->parts().styleModel;
        processEventsUntil(
            [&] {
                style = window()->findChild<StyleRoom *>();
                return style && style->isVisible() && model.isIdle() && !model.isSurveying();
            },
            std::chrono::seconds(10));
        EXPECT_TRUE(style && style->isVisible()) << "the Style room on screen";
        return style;
    }

    // The room's cards show the sample sentence of the tab on show in the language `code`, and
    // the previews of that sentence are asked for in it.
    void speaks(StyleRoom *style, const char *code)
    {
        ASSERT_NE(style, nullptr);
        const QString sentence = previewSentence(style->tab(), QString::fromLatin1(code));
        const StyleModel &model = app->context->parts().styleModel;
        EXPECT_EQ(model.specimen(style->tab()).text, sentence);
        EXPECT_EQ(model.specimen(style->tab()).language->languageCode(), QLatin1String(code));
        for (RegisterCard *card : style->cards())
            EXPECT_EQ(card->textLabel()->text(), sentence)
                << "the card " << int(card->style()) << " in " << code;
        // Every preview the engine holds or is making for the sentence is in its language.
        const StylePreviewEngine &previews = app->context->parts().stylePreviews;
        waitFor(
            [&] {
                for (const auto &[slot, cell] : previews.cells()) {
                    if (slot.transcript == sentence)
                        return true;
                }
                return false;
            },
            "previews of the sentence");
        for (const auto &[slot, cell] : previews.cells()) {
            if (slot.transcript == sentence) {
                EXPECT_EQ(slot.language.languageCode(), QLatin1String(code));
            }
        }
        // For a person looking on: the room as the display shows it in that language.
        if (style->isVisible()) {
            EXPECT_TRUE(waitForRest()) << "a motion of the window that never ends";
            const QString folder = QCoreApplication::applicationDirPath() + u"/gallery"_s;
            QDir().mkpath(folder);
            QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u"/x11-style-"_s
                                                                 + QLatin1String(code) + u".png"_s);
        }
    }

    AccountSettingsPage *showAccountPage()
    {
        clickRail(Room::settings);
        SettingsRoomView *settings = nullptr;
        const auto accountPage = [&]() -> AccountSettingsPage * {
            auto *page
                = settings ? qobject_cast<AccountSettingsPage *>(settings->pageView()) : nullptr;
            return page && page->isVisible() && page->languagePicker()
                    && page->languagePicker()->isVisible() && page->languagePicker()->isEnabled()
                ? page
                : nullptr;
        };
        // The room shows its index, or the page it was left on.
        processEventsUntil(
            [&] {
                settings = window()->findChild<SettingsRoomView *>();
                return settings && settings->isVisible()
                    && ((settings->index() && settings->index()->isVisible()) || accountPage());
            },
            std::chrono::seconds(10));
        if (!settings)
            return nullptr;
        if (!accountPage()) {
            SettingsRouteRow *row
                = settings->index() ? settings->index()->row(SettingsPage::account) : nullptr;
            if (!row)
                return nullptr;
            // Scrolled to, as the wheel would, then clicked where it shows.
            for (QWidget *up = row->parentWidget(); up; up = up->parentWidget()) {
                if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                    scroll->ensureWidgetVisible(row);
                    break;
                }
            }
            processEventsUntil([&] { return row->visibleRegion().contains(row->rect().center()); },
                               std::chrono::seconds(10));
            clickOn(row);
        }
        AccountSettingsPage *page = nullptr;
        processEventsUntil([&] { return (page = accountPage()) != nullptr; },
                           std::chrono::seconds(10));
        return page;
    }

    // Opens the page's language picker with the pointer and clicks `name` in its list.
    void pick(AccountSettingsPage *page, const QString &name)
    {
        ASSERT_NE(page, nullptr);
        QComboBox *picker = page->languagePicker();
        clickOn(picker);
        waitFor([&] { return picker->view()->isVisible(); }, "the picker's list open");
        const int row = picker->findText(name);
        ASSERT_GE(row, 0);
        QAbstractItemView *list = picker->view();
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        waitFor([&] { return list->viewport()->rect().intersects(list->visualRect(index)); },
                "the language in the list");
        clickAt(list->viewport()->mapToGlobal(list->visualRect(index).center()));
        waitFor([&] { return !list->isVisible(); }, "the picker's list closed");
    }

    FakePlatform fakes;
    FakeHttpServer service;
    std::unique_ptr<WiredWindow> app;
    std::unique_ptr<InstanceGate> gate;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

// The account's German arrives from the launch read while the Style room is on screen in English.
TEST_F(StyleLanguage, TheAccountsLanguageAtLaunchReachesTheRoomOnScreen)
{
    ScriptedReply held = ScriptedReply::json(200, summary(u"de-AT"_s));
    held.held = true;
    service.replace("GET", u"/v1/me"_s, held);
    app->presentPastOnboarding(Room::home);
    launch();
    StyleRoom *style = showStyle();
    ASSERT_NE(style, nullptr);
    speaks(style, "en");

    service.release();
    waitFor([&] { return Strings::current() == InterfaceLocale::German; }, "German in force");
    speaks(style, "de");
}

// German picked on the account page before the Style room was ever made, then English picked
// while it is made but not on screen: each time the room shows the language picked.
TEST_F(StyleLanguage, ALanguagePickedOnTheAccountPageReachesTheRoomMadeOrNot)
{
    service.replace("GET", u"/v1/me"_s, ScriptedReply::json(200, summary(u"en"_s)));
    app->presentPastOnboarding(Room::home);
    launch();
    waitFor([&] { return app->context->parts().account.summary().has_value(); },
            "the account read");

    pick(showAccountPage(), u"Deutsch"_s);
    waitFor([&] { return Strings::current() == InterfaceLocale::German; }, "German in force");
    StyleRoom *style = showStyle();
    speaks(style, "de");

    pick(showAccountPage(), u"English"_s);
    waitFor([&] { return Strings::current() == InterfaceLocale::English; }, "English in force");
    ASSERT_FALSE(style->isVisible());
    // At once, not at the next showing: the room's cards already read English behind the page.
    for (RegisterCard *card : style->cards())
        EXPECT_EQ(card->textLabel()->text(), previewSentence(style->tab(), u"en"));
    ASSERT_EQ(showStyle(), style);
    speaks(style, "en");
}
