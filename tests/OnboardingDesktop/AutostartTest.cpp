// The finish screen's "Launch Quillora at login" in the wired application, with the real XDG
// autostart entry under a temporary home folder: the switch writes and removes
// ~/.config/autostart/quillora.desktop, and says why when the folder cannot be written.

#include "support/WiredWindow.h"

#include "app/Kit/KeyCaps.h"
#include "app/Kit/Rules.h"
#include "app/Onboarding/OnboardingScreens.h"
#include "fake/FakePlatform.h"
#include "linux/LoginItem/XdgLoginItem.h"
#include "support/Files.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <climits>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(Autostart, TheFinishScreensSwitchWritesAndRemovesTheAutostartEntry)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        if (hadConfig)
            qputenv("XDG_CONFIG_HOME", savedConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    const QString entry = home.path() + u"/.config/autostart/quillora.desktop"_s;
    const QString program = u"/opt/Quillora $ Apps/quillora"_s;

    FakePlatform fakes;
    Platform platform = fakes.platform();
    platform.loginItem = std::make_shared<XdgLoginItem>(program);
    Tests::WiredWindow app(platform);
    FinishScreen *finish = app.presentAt<FinishScreen>(OnboardingStep::allSet);
    ASSERT_NE(finish, nullptr);
    // Each line of the receipt sits beside its mark, however wide the window.
    const QList<StatusGlyph *> marks = finish->findChildren<StatusGlyph *>();
    ASSERT_FALSE(marks.isEmpty());
    for (StatusGlyph *mark : marks) {
        const QRect at(mark->mapTo(finish, QPoint()), mark->size());
        int nearest = INT_MAX;
        for (TokenLabel *line : finish->findChildren<TokenLabel *>()) {
            const QRect text(line->mapTo(finish, QPoint()), line->size());
            if (line->isVisible() && text.left() > at.right()
                && std::abs(text.center().y() - at.center().y()) < text.height())
                nearest = std::min(nearest, text.left() - at.right());
        }
        EXPECT_LE(nearest, 24) << "a receipt line stands " << nearest << " px from its mark";
    }

    QCheckBox *login = finish->loginSwitch();
    EXPECT_TRUE(login->isEnabled());
    EXPECT_FALSE(login->isChecked()) << "a fresh home folder has no entry";

    login->click();
    EXPECT_TRUE(login->isChecked());
    EXPECT_TRUE(app.context->parts().readiness.progress().launchAtLogin);
    const QByteArray text = Tests::readFile(entry);
    ASSERT_FALSE(text.isEmpty()) << "no entry at " << entry.toStdString();
    const QList<QByteArray> lines = text.split('\n');
    EXPECT_EQ(lines.value(0), "[Desktop Entry]");
    EXPECT_TRUE(lines.contains("Type=Application"));
    EXPECT_TRUE(lines.contains("Name=Quillora"));
    // The program's path quoted as the desktop entry format wants, "$" escaped.
    EXPECT_TRUE(lines.contains("Exec=\"/opt/Quillora \\$ Apps/quillora\"")) << text.constData();
    EXPECT_TRUE(lines.contains("Terminal=false"));
    EXPECT_FALSE(lines.contains("Hidden=true"));
    EXPECT_FALSE(finish->loginReason()->isVisibleTo(finish));

    // The switch reads the desktop, not a remembered answer: a screen made afresh sees it on.
    FinishScreen again(app.onboarding->environment(*app.shell));
    EXPECT_TRUE(again.loginSwitch()->isChecked());

    login->click();
    EXPECT_FALSE(login->isChecked());
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(app.context->parts().readiness.progress().launchAtLogin);

    // An autostart "folder" that is a file: the entry cannot be written; the switch shows the
    // real state, off, and says why.
    ASSERT_TRUE(QFile::remove(home.path() + u"/.config/autostart"_s)
                || QDir(home.path() + u"/.config/autostart"_s).removeRecursively());
    {
        QFile blocker(home.path() + u"/.config/autostart"_s);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    login->click();
    EXPECT_FALSE(login->isChecked());
    EXPECT_FALSE(app.context->parts().readiness.progress().launchAtLogin);
    EXPECT_TRUE(finish->loginReason()->isVisibleTo(finish));
    EXPECT_TRUE(finish->loginReason()->text().contains(u"~/.config/autostart"_s))
        << finish->loginReason()->text().toStdString();
}
