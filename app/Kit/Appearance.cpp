/*
 * Settles whether the interface shows paper or ink and spreads that look to the widgets. The look
 * is kept as dynamic properties on the application object, so the Look functions need no
 * Appearance to read it. A change of theme or desktop settings leads to refresh, which works out
 * the half and hands it to Look::apply; that stores the properties, sets the palette and only then
 * tells the widgets of a change. A widget can thus read the new state from inside its reaction.
 */
#include "app/Kit/Appearance.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace Quillora {

namespace {

// The look as the application object carries it.
constexpr const char *paperProperty = "quilloraLookPaper";
constexpr const char *optionsProperty = "quilloraLookOptions";
constexpr const char *animationsProperty = "quilloraLookAnimations";

// Calls its reaction at every event of one type the widget it watches receives, for as long as
// the widget lives.
class EventWatcher final : public QObject {
public:
    EventWatcher(QWidget *widget, QEvent::Type type, std::function<void()> react)
        : QObject(widget)
        , m_type(type)
        , m_react(std::move(react))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The watcher's parent is the widget itself, so only events sent to that widget pass the
        // test. The reaction runs before the widget handles the event, as filters come first.
        if (event->type() == m_type && watched == parent())
            m_react();
        // False passes the event on, so the widget and its other watchers still receive it.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_react;
};

} // namespace

Appearance::Appearance(DesktopSettings &desktop, ThemeStore &themes, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_themes(&themes)
{
    // Sampled before the first refresh, because Look::apply replaces the application's palette and
    // a later reading would return the kit's own colours. Lightness runs from 0 to 255: a window
    // colour of 40 counts as dark, 200 as light.
    if (qGuiApp)
        m_desktopPaletteDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    connect(&m_desktop, &DesktopSettings::changed, this, &Appearance::refresh);
    connect(&themes, &ThemeStore::themeChanged, this, &Appearance::refresh);
    m_paper = true;
    refresh();
}

Appearance::~Appearance()
{
    // The application no longer wears this look.
    Look::apply(true, DisplayOptions {});
}

void Appearance::refresh()
{
    bool paper = true;
    // Once the theme store is gone the choice reads as System, so a later desktop change still
    // gives a result.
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
    // Set before apply and changed(), whose receivers may ask isPaper(). The signal follows every
    // refresh, even one that ends in the same look.
    m_paper = paper;
    Look::apply(m_paper, displayOptions());
    Q_EMIT changed();
}

namespace Look {

void apply(bool paper, DisplayOptions options)
{
    // Without an application object there is nothing to dress yet.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    // Compared before the properties are written, since both getters read those same properties.
    // On an undressed application, paper with default options counts as no change: the palette is
    // set but no widget gets the event.
    const bool changed = isPaper() != paper || Look::options() != options;
    application->setProperty(paperProperty, paper);
    application->setProperty(optionsProperty, QVariant::fromValue(options));
    if (!qobject_cast<QApplication *>(application))
        return;
    QApplication::setPalette(palette(paper));
    // Qt hands the palette to the windows in a posted event: every widget has its new palette
    // before it hears of the change.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
    if (!changed)
        return;
    // A reaction may delete other widgets, so the list holds guarded pointers and those that
    // became null are skipped. Widgets created meanwhile are not in it.
    QList<QPointer<QWidget>> widgets;
    for (QWidget *widget : QApplication::allWidgets())
        widgets.append(widget);
    for (const QPointer<QWidget> &widget : std::as_const(widgets)) {
        if (!widget)
            continue;
        QEvent event(changeEvent);
        QCoreApplication::sendEvent(widget, &event);
    }
}

bool isPaper()
{
    const QCoreApplication *application = QCoreApplication::instance();
    const QVariant paper = application ? application->property(paperProperty) : QVariant();
    return !paper.isValid() || paper.toBool();
}

DisplayOptions options()
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return {};
    return application->property(optionsProperty).value<DisplayOptions>();
}

QColor color(const style::Pair &token)
{
    return token.resolve(isPaper());
}

QPalette palette(bool paper)
{
    const auto &s = style::surface();
    const bool p = paper;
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
    // The calls above set a role for all three colour groups, so the disabled colours have to come
    // after them or they would be overwritten.
    pal.setColor(QPalette::Disabled, QPalette::Text, s.textDisabled.resolve(p));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, s.textDisabled.resolve(p));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, s.textDisabled.resolve(p));
    return pal;
}

void setAnimationsEnabled(bool enabled)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->setProperty(animationsProperty, enabled);
}

bool animationsEnabled()
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return true;
    const QVariant enabled = application->property(animationsProperty);
    return !enabled.isValid() || enabled.toBool();
}

void onChange(QWidget *widget, std::function<void()> react)
{
    // The widget owns the watcher as its child. Each call adds one more and replaces none.
    new EventWatcher(widget, changeEvent, std::move(react));
}

void onLanguageChange(QWidget *widget, std::function<void()> react)
{
    new EventWatcher(widget, QEvent::LanguageChange, std::move(react));
}

} // namespace Look

} // namespace Quillora

#include "moc_Appearance.cpp"
