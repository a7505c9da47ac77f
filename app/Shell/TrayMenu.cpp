/*
 * Builds the tray icon's menu, turns its entries into signals and draws the glyph. Readiness and
 * the update state choose the glyph's variant, and the pulse animation drives its opacity. Both
 * meet in showGlyph(double), which hands the tray a new icon only when the variant or the rounded
 * opacity differs from what was last shown. Entries are made from top to bottom, and the language
 * submenu is later placed relative to m_settings.
 */
#include "app/Shell/TrayMenu.h"

#include "app/Kit/MenuBarGlyph.h"
#include "Menus/MainMenuSpec.h"
#include "Onboarding/Readiness.h"
#include "Onboarding/RequirementCopy.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEasingCurve>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace Quillora {

TrayMenu::TrayMenu()
{
    connect(m_menu.addAction(MenuBarCopy::openApp.toString()), &QAction::triggered, this,
            &TrayMenu::openAppRequested);
    connect(m_menu.addAction(MenuBarCopy::newNote.toString()), &QAction::triggered, this,
            &TrayMenu::newNoteRequested);
    m_menu.addSeparator();
    m_repair = m_menu.addAction(QString());
    connect(m_repair, &QAction::triggered, this, &TrayMenu::repairRequested);
    m_repairSeparator = m_menu.addSeparator();
    // Hides the entry and its separator until a requirement needs repair; both must exist by now.
    setRepairTitle(std::nullopt);
    m_settings = m_menu.addAction(QString());
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // The flag is read at the click, not captured here, so the signal carries the state of that
    // moment.
    connect(m_settings, &QAction::triggered, this,
            [this] { Q_EMIT settingsRequested(m_onboardingComplete); });
    setOnboardingComplete(false);
    m_menu.addSeparator();
    m_update = m_menu.addAction(QStringLiteral("Check for Updates…"));
    m_update->setEnabled(false);
    connect(m_update, &QAction::triggered, this, &TrayMenu::checkForUpdatesRequested);
    const QString version = QCoreApplication::applicationVersion();
    m_menu
        .addAction(QStringLiteral("Quillora ")
                   + (version.isEmpty() ? QStringLiteral("1.0.0") : version))
        ->setEnabled(false);
    QAction *quit = m_menu.addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, QCoreApplication::instance(), &QCoreApplication::quit);

    // Until the first probe answers, nothing is known to be ready.
    showGlyph();
    // The animated value is the time into the pulse in seconds: it runs evenly from 0 to 1.84 (1.0
    // + 3 × 0.28) in about 1840 ms, and pulseOpacity() turns it into an opacity.
    m_pulse = new QVariantAnimation(this);
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(pulseSeconds);
    m_pulse->setDuration(int(pulseSeconds * 1000));
    connect(m_pulse, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &seconds) { showGlyph(pulseOpacity(seconds.toDouble())); });
    connect(m_pulse, &QVariantAnimation::finished, this, [this] { showGlyph(1); });
    m_tray.setToolTip(QStringLiteral("Quillora"));
    m_tray.setContextMenu(&m_menu);
    connect(&m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    Q_EMIT openAppRequested();
            });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray.show();
}

void TrayMenu::setLanguageMenu(QMenu *languages)
{
    // The first submenu stays; a later one, or null, is ignored.
    if (m_languages || !languages)
        return;
    m_languages = languages;
    // setParent() without flags would clear the window type and the submenu would stop being a
    // popup, so its own flags are passed back in.
    languages->setParent(&m_menu, languages->windowFlags());
    m_menu.insertMenu(m_settings, languages);
    m_menu.insertSeparator(m_settings);
}

void TrayMenu::setOnboardingComplete(bool complete)
{
    m_onboardingComplete = complete;
    m_settings->setText(complete ? QStringLiteral("Settings…")
                                 : QStringLiteral("Set up Quillora…"));
}

void TrayMenu::showReadiness(const Readiness &readiness)
{
    const bool ready = readiness.isFullyReady();
    // The glyph depends only on ready or not, but the repair title is set on each call, since the
    // most urgent requirement can change while readiness stays false.
    if (ready != m_fullyReady) {
        m_fullyReady = ready;
        showGlyph();
    }
    const std::optional<Requirement> urgent = readiness.mostUrgent();
    setRepairTitle(
        urgent ? std::optional(RequirementCopy::repairMenuTitle(*urgent, readiness[*urgent]))
               : std::nullopt);
}

void TrayMenu::setRepairTitle(const std::optional<QString> &title)
{
    m_repair->setText(title.value_or(QString()));
    m_repair->setVisible(title.has_value());
    m_repairSeparator->setVisible(title.has_value());
}

// Redraws at the current opacity, so a change of variant during a pulse does not break the fade.
void TrayMenu::showGlyph()
{
    showGlyph(m_glyphOpacity);
}

// Opacity is rounded to steps of 0.02: 0.713 becomes 0.72, and 0.995 becomes 1, which uses the
// plain icon.
void TrayMenu::showGlyph(double opacity)
{
    // The panel is handed a new picture for each step a person could tell apart, not for every
    // frame of the animation.
    const double step = std::round(opacity * 50) / 50;
    using V = MenuBarGlyph::Variant;
    const V variant = m_fullyReady ? (m_updateAvailable ? V::ReadyWithUpdate : V::Ready)
                                   : (m_updateAvailable ? V::UnreadyWithUpdate : V::Unready);
    // Kept unrounded, and stored before the early return so that glyphOpacity() is right even when
    // no new icon is drawn.
    m_glyphOpacity = opacity;
    // The first call gets past this test because m_shownVariant is still empty.
    if (step == m_shownStep && variant == m_shownVariant)
        return;
    m_shownStep = step;
    m_shownVariant = variant;
    const QIcon glyph = MenuBarGlyph::icon(variant);
    if (step >= 1) {
        m_tray.setIcon(glyph);
        return;
    }
    QIcon faint;
    for (const QSize &size : glyph.availableSizes()) {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setOpacity(step);
        p.drawPixmap(0, 0, glyph.pixmap(size));
        p.end();
        faint.addPixmap(pixmap);
    }
    // An icon that lists no sizes leaves the loop above with nothing to draw; one picture at the
    // glyph's own side stands in.
    if (faint.isNull()) {
        const int side = int(MenuBarGlyph::side);
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setOpacity(step);
        p.drawPixmap(0, 0, glyph.pixmap(side, side));
        p.end();
        faint.addPixmap(pixmap);
    }
    m_tray.setIcon(faint);
}

// At 0.42 s, t / pulseLeg is 1.5: leg 1, half done. That leg runs back from 0.35 to 1, and the
// symmetric curve gives 0.5 at its middle, so the opacity is 0.675.
double TrayMenu::pulseOpacity(double seconds)
{
    // An ease in and out, (0.42, 0), (0.58, 1), between the full glyph and the faint one.
    static const QEasingCurve ease = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return curve;
    }();
    // Three legs, starting from `from`, each reversing the last.
    const auto legs = [](double t, double from, double to) {
        // The cap keeps a quotient that reaches 3, at the end or by rounding, on the last leg, and
        // the clamp holds its progress at 1.
        const int leg = std::min(2, int(t / pulseLeg));
        const double progress = ease.valueForProgress(std::clamp(t / pulseLeg - leg, 0.0, 1.0));
        const bool forward = leg % 2 == 0;
        const double a = forward ? from : to;
        const double b = forward ? to : from;
        return a + (b - a) * progress;
    };
    if (seconds <= 0 || seconds >= pulseSeconds)
        return 1;
    if (seconds < 3 * pulseLeg)
        return legs(seconds, 1, pulseFaint);
    if (seconds < pulseHold)
        return pulseFaint;
    // Starting from the faint glyph, three legs end at full opacity.
    return legs(seconds - pulseHold, pulseFaint, 1);
}

void TrayMenu::setUpdateEntry(const QString &title, bool enabled)
{
    m_update->setText(title);
    m_update->setEnabled(enabled);
}

void TrayMenu::setUpdateAvailable(bool available)
{
    if (available == m_updateAvailable)
        return;
    m_updateAvailable = available;
    // During a pulse the next frame reads m_updateAvailable itself and draws the new variant.
    if (!isPulsing())
        showGlyph();
}

bool TrayMenu::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

void TrayMenu::pulse()
{
    if (isPulsing())
        return;
    // Counts pulses started; a request made during a pulse is not counted.
    ++m_pulses;
    m_pulse->start();
}

} // namespace Quillora

#include "moc_TrayMenu.cpp"
