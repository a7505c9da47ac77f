/*
 * Builds the About page: build facts with an update action, a theme choice, a launch-at-login
 * switch, and buttons that copy diagnostics or reset onboarding. The constructor lays the sections
 * out once; afterwards the refresh methods rewrite only the part whose source changed, driven by
 * signals from the update, readiness and theme objects. User input runs the other way: a click
 * changes a store or the desktop, and the widgets take their state back from there. The login
 * switch is also reread when the page is shown or its window activated.
 */
#include "app/Settings/Pages/AboutSettingsPage.h"

#include "app/Shell/DesktopActions.h"
#include "app/Shell/WindowDialogs.h"

#include "Interface/ThemeStore.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/KitStyle.h"
#include "Onboarding/PermissionReport.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Settings/SettingsFactCard.h"
#include "app/Settings/SettingsIndexView.h"
#include "app/Settings/SettingsSegment.h"
#include "SettingsRoom/AboutRules.h"
#include "Updates/UpdateController.h"
#include "Updates/UpdateCopy.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>

#include <algorithm>

namespace Quillora {

namespace {

// The column joins the page's layout before its caller fills it, so widgets made without a parent
// become children of the page as soon as they are added.
QVBoxLayout *aboutSection(QVBoxLayout *page, const QString &title)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    column->addWidget(makeSectionHeading(title));
    page->addLayout(column);
    return column;
}

// A quiet note of at most 520 wide. In a row with a stretch, so its wrapped height is measured
// at the width it gets rather than at the page's.
QHBoxLayout *note(const QString &text)
{
    auto *label = new TokenLabel(text, style::TypeStyle::Secondary, style::surface().textQuiet);
    label->setWordWrap(true);
    label->setMaximumWidth(520);
    auto *row = new QHBoxLayout;
    row->addWidget(label, 1);
    // Takes the width the label cannot use: on a page 600 wide the label stops at 520 and 80 are
    // left here.
    row->addStretch(0);
    return row;
}

} // namespace

AboutSettingsPage::AboutSettingsPage(Models models, QWidget *parent)
    : SettingsPageView(SettingsPage::about, parent)
    , m_models(std::move(models))
{
    setMaximumWidth(600);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(32);

    // This build.
    QVBoxLayout *build = aboutSection(page, QStringLiteral("This build"));
    // Four empty rows, one for each row refreshBuild() sets by index; the two counts have to
    // agree.
    m_build = new SettingsFactCard({ {}, {}, {}, {} });
    build->addWidget(m_build);
    refreshBuild();
    connect(&m_models.updates, &UpdateController::statusChanged, this, [this] { refreshBuild(); });
    connect(&m_models.readiness, &ReadinessStore::readinessChanged, this, [this] {
        refreshBuild();
        refreshLogin();
    });
    // Onboarding's finish and the desktop's own settings change the login item too: the switch
    // reads it whenever the page redraws and whenever the window comes back to the front.
    connect(&m_models.readiness, &ReadinessStore::progressChanged, this,
            [this] { refreshLogin(); });

    // Appearance.
    QVBoxLayout *appearance = aboutSection(page, QStringLiteral("Appearance"));
    QList<SettingsSegment *> segments;
    for (const AppTheme theme : AboutRules::themes) {
        // Segments are made in the order of AboutRules::themes, which refreshAppearance() relies
        // on to match them by index. They start as not current, and the refresh below marks the
        // right one.
        auto *segment = new SettingsSegment(AboutRules::themeTitle(theme), false);
        connect(segment, &QAbstractButton::clicked, this,
                [this, theme] { m_models.themes.setTheme(theme); });
        segments << segment;
    }
    m_appearance = new SettingsSegmentTrack(QStringLiteral("Appearance"), segments);
    connect(m_appearance, &SettingsSegmentTrack::stepped, this,
            [this](int delta) { stepTheme(delta); });
    appearance->addWidget(m_appearance, 0, Qt::AlignLeading);
    appearance->addLayout(note(QStringLiteral(
        "System follows the desktop, including the switch it makes at sunset. Light is white; "
        "Dark is near-black.")));
    refreshAppearance();
    connect(&m_models.themes, &ThemeStore::themeChanged, this, [this] { refreshAppearance(); });

    // At login.
    QVBoxLayout *login = aboutSection(page, QStringLiteral("At login"));
    m_login = new QCheckBox(QStringLiteral("Launch Quillora at login"));
    KitStyle::makeSwitch(*m_login);
    m_login->setAccessibleName(m_login->text());
    m_login->setEnabled(m_models.desktop.hasLoginItem());
    // Runs before the toggled connection is made, so setting the first state cannot reach
    // loginToggled() and write to the desktop.
    refreshLogin();
    connect(m_login, &QCheckBox::toggled, this, [this](bool on) { loginToggled(on); });
    login->addWidget(m_login);

    // Starting over.
    QVBoxLayout *over = aboutSection(page, QStringLiteral("Starting over"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_copy = new TextButton(QStringLiteral("Copy diagnostics"), TextButton::secondary());
    m_copy->setAccessibleName(m_copy->text());
    connect(m_copy, &QAbstractButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(diagnostics()); });
    m_reset = new TextButton(QStringLiteral("Reset onboarding"),
                             TextButton::quiet(style::TypeStyle::Secondary));
    m_reset->setAccessibleName(m_reset->text());
    connect(m_reset, &QAbstractButton::clicked, this, [this] { confirmResetOnboarding(); });
    buttons->addWidget(m_copy);
    buttons->addWidget(m_reset);
    buttons->addStretch(1);
    over->addLayout(buttons);
    over->addLayout(note(QStringLiteral(
        "Diagnostics go to the clipboard and nowhere else — the four lines above, plus whichever "
        "permission is unhappy. Resetting runs the first-run flow again; no permission changes "
        "and no note is deleted, ever.")));
    page->addStretch(1);
}

// Rebuilds all four rows from the current models at every call, so it can be called for any change
// without knowing which row it affects.
void AboutSettingsPage::refreshBuild()
{
    const QString version = m_models.version;
    SettingsFactRow versionRow { QStringLiteral("Version"), version, std::nullopt, true,
                                 std::nullopt };
    UpdateController &updates = m_models.updates;
    versionRow.detail = UpdateCopy::settingsSummary(updates.status(), version);
    // While a check runs there is nothing to press, so a second check cannot start here.
    if (const std::optional<QString> action = UpdateCopy::settingsAction(updates.status());
        action && updates.isAvailable()) {
        // The row keeps this action for later, so it holds a guarded pointer: a press after the
        // controller is gone does nothing.
        QPointer<UpdateController> target(&updates);
        versionRow.action = SettingsFactRow::Action { *action, [target] {
                                                         if (target)
                                                             target->checkForUpdates();
                                                     } };
    }
    const QList<SettingsFactRow> rows {
        versionRow,
        { QStringLiteral("Path"),
          AboutRules::homeAbbreviated(m_models.executablePath, m_models.homeFolder), std::nullopt,
          true, std::nullopt },
        { QStringLiteral("System"), m_models.system, std::nullopt, true, std::nullopt },
        { QStringLiteral("Stale grants repaired"),
          QString::number(m_models.readiness.progress().staleGrantCount), std::nullopt, true,
          std::nullopt },
    };
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_build->setRow(i, rows[i]);
}

void AboutSettingsPage::refreshAppearance()
{
    const AppTheme current = m_models.themes.theme();
    const QList<SettingsSegment *> segments = m_appearance->segments();
    // The i-th segment stands for the i-th theme, so exactly the one matching the stored theme is
    // marked, and a change made elsewhere shows here as well.
    for (qsizetype i = 0; i < segments.size(); ++i)
        segments[i]->setCurrent(AboutRules::themes[size_t(i)] == current);
}

void AboutSettingsPage::stepTheme(int delta)
{
    // Only the store is changed; the segments follow through themeChanged.
    m_models.themes.setTheme(AboutRules::stepTheme(m_models.themes.theme(), delta));
}

void AboutSettingsPage::refreshLogin()
{
    // The constructor connects the readiness signals before it creates the switch.
    if (!m_login)
        return;
    // A desktop without a login item counts as off, and its enabled state is not asked for.
    const bool live = m_models.desktop.hasLoginItem() && m_models.desktop.loginItemEnabled();
    if (live == m_login->isChecked())
        return;
    // Without the blocker, setChecked() would emit toggled, and loginToggled() would write back to
    // the desktop a state that was only being read from it.
    const QSignalBlocker quiet(m_login);
    m_login->setChecked(live);
}

void AboutSettingsPage::showEvent(QShowEvent *event)
{
    SettingsPageView::showEvent(event);
    // The window coming back to the front is when a change made in the desktop's own settings
    // shows; the page hears of it from its window.
    if (QWidget *top = window(); top && top != m_watchedWindow) {
        // The page can be shown in a different window than before, so the filter moves along: it
        // comes off the old window first, or activating that one would still call eventFilter().
        // Showing again in the same window skips this.
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
    refreshLogin();
}

bool AboutSettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowActivate)
        refreshLogin();
    // The event is only observed: the base class decides whether it goes on to the window.
    return SettingsPageView::eventFilter(watched, event);
}

void AboutSettingsPage::loginToggled(bool on)
{
    if (!m_models.desktop.hasLoginItem())
        return;
    // The request and the state are asked for separately, because the request may fail. Switching
    // on with a live state of off, for example, records what launchAtLoginAfter() makes of the
    // three values, and the switch then goes back to off.
    const bool took = m_models.desktop.setLoginItem(on);
    const bool live = m_models.desktop.loginItemEnabled();
    m_models.readiness.progress().launchAtLogin = AboutRules::launchAtLoginAfter(on, took, live);
    m_models.readiness.save();
    // The switch shows what the desktop has, not what was asked for.
    if (live != m_login->isChecked()) {
        // Blocked so that the correction does not come back here as a second request.
        const QSignalBlocker quiet(m_login);
        m_login->setChecked(live);
    }
}

QString AboutSettingsPage::diagnostics() const
{
    const Requirement requirement
        = AboutRules::diagnosticsRequirement(m_models.readiness.readiness());
    // The facts are given by position: version, desktop identifier, executable path, system.
    return PermissionReport::diagnostics(
        requirement,
        { m_models.version, m_models.desktopIdentifier, m_models.executablePath, m_models.system });
}

void AboutSettingsPage::confirmResetOnboarding()
{
    // Nothing is reset unless the dialog returns true.
    if (m_models.dialogs.confirmResetOnboarding(this))
        m_models.readiness.resetOnboarding();
}

} // namespace Quillora

#include "moc_AboutSettingsPage.cpp"
