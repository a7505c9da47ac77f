#include "Kit/Appearance.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace Quillora {

namespace {
QPointer<Appearance> installed;
bool animations = true;

} // namespace

Appearance::Appearance(DesktopSettings &desktop, ThemeStore *themes, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_themes(themes)
{
    if (qGuiApp)
        m_desktopPaletteDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    installed = this;
    connect(&m_desktop, &DesktopSettings::changed, this, &Appearance::refresh);
    if (m_themes)
        connect(m_themes, &ThemeStore::themeChanged, this, &Appearance::refresh);
    m_paper = true;
    refresh();
}

Appearance::~Appearance()
{
    if (installed == this)
        installed = nullptr;
}

Appearance *Appearance::current()
{
    return installed;
}

void Appearance::refresh()
{
    bool paper = true;
    const AppTheme theme = m_themes ? m_themes->theme() : AppTheme::System;
    switch (theme) {
    case AppTheme::Light:
        paper = true;
        break;
    case AppTheme::Dark:
        paper = false;
        break;
    case AppTheme::System:
        switch (m_desktop.colorScheme()) {
        case DesktopColorScheme::Dark:
            paper = false;
            break;
        case DesktopColorScheme::Light:
            paper = true;
            break;
        case DesktopColorScheme::NoPreference:
            paper = !m_desktopPaletteDark;
            break;
        }
        break;
    }
    m_paper = paper;
    // Without an application object there is nothing to apply to yet.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setPalette(palette());
    Q_EMIT changed();
    Q_EMIT Look::notifier()->changed();
}

QPalette Appearance::palette() const
{
    const auto &s = style::surface();
    const bool p = m_paper;
    QPalette pal;
    pal.setColor(QPalette::Window, s.windowChrome.resolve(p));
    pal.setColor(QPalette::WindowText, s.textPrimary.resolve(p));
    pal.setColor(QPalette::Base, s.ink700.resolve(p));
    pal.setColor(QPalette::AlternateBase, s.ink600.resolve(p));
    pal.setColor(QPalette::Text, s.textPrimary.resolve(p));
    pal.setColor(QPalette::Button, s.ink500.resolve(p));
    pal.setColor(QPalette::ButtonText, s.textBody.resolve(p));
    pal.setColor(QPalette::Highlight, s.markInk.resolve(p));
    pal.setColor(QPalette::HighlightedText, s.markGround.resolve(p));
    pal.setColor(QPalette::PlaceholderText, s.textQuiet.resolve(p));
    pal.setColor(QPalette::ToolTipBase, s.ink700.resolve(p));
    pal.setColor(QPalette::ToolTipText, s.textPrimary.resolve(p));
    pal.setColor(QPalette::Disabled, QPalette::Text, s.textDisabled.resolve(p));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, s.textDisabled.resolve(p));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, s.textDisabled.resolve(p));
    return pal;
}

namespace Look {

LookNotifier *notifier()
{
    static auto *instance = new LookNotifier;
    return instance;
}

bool isPaper()
{
    return installed ? installed->isPaper() : true;
}

DisplayOptions options()
{
    return installed ? installed->displayOptions() : DisplayOptions {};
}

QColor color(const style::Pair &token)
{
    return token.resolve(isPaper());
}

void setAnimationsEnabled(bool enabled)
{
    animations = enabled;
}

bool animationsEnabled()
{
    return animations;
}

} // namespace Look

} // namespace Quillora
