// The application as the desktop knows it: named at start with the desktop entry its link
// handler writes, so the desktop matches its windows to that entry and the diagnostics a user
// copies name it.

#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/AboutSettingsPage.h"
#include "app/Kit/Buttons.h"
#include "app/Wiring/Launch.h"
#include "SchemeHandler.h"
#include "support/SeededModels.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(ApplicationName, TheDesktopEntryNamesTheWindowsAndTheDiagnostics)
{
    const QString name = QGuiApplication::applicationName();
    const QString domain = QGuiApplication::organizationDomain();
    const QString desktop = QGuiApplication::desktopFileName();
    const auto restore = qScopeGuard([&] {
        QGuiApplication::setApplicationName(name);
        QGuiApplication::setOrganizationDomain(domain);
        QGuiApplication::setDesktopFileName(desktop);
    });
    QGuiApplication::setDesktopFileName(QString());

    Wiring::nameApplication();
    EXPECT_EQ(QGuiApplication::applicationName(), u"Quillora"_s);
    EXPECT_EQ(QGuiApplication::organizationDomain(), u"brackwater.dev"_s);
    // The entry the link handler writes, without its ".desktop".
    EXPECT_EQ(QGuiApplication::desktopFileName() + u".desktop"_s,
              SchemeHandler::desktopFileName.toString());

    // The About page the registry makes copies the diagnostics with it.
    Tests::SeededModels seeded;
    const AppModels models = seeded.models();
    const std::optional<SettingsPageEntry> about = SettingsPages::entry(SettingsPage::about);
    ASSERT_TRUE(about);
    std::unique_ptr<SettingsPageView> view(about->make(models, seeded.window, nullptr));
    auto *page = qobject_cast<AboutSettingsPage *>(view.get());
    ASSERT_NE(page, nullptr);
    page->show();
    QTest::mouseClick(page->copyDiagnosticsButton(), Qt::LeftButton);
    const QString copied = QGuiApplication::clipboard()->text();
    const QStringList lines = copied.split(u'\n');
    ASSERT_EQ(lines.size(), 5) << copied.toStdString();
    EXPECT_EQ(lines[2], u"Bundle: quillora"_s);
}
