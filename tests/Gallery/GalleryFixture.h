#pragma once

#include "Interface/Strings.h"
#include "Interface/ThemeStore.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Style/KitStyle.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Kit/fake/FakeDesktopSettings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QEnterEvent>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace Quillora::Gallery {

// A flat ground to stand a control on, so renders show it as it sits on a page.
class Stage final : public QWidget {
public:
    explicit Stage(QWidget *control, int margin = 16)
        : m_control(control)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(margin, margin, margin, margin);
        layout->addWidget(control);
        setAttribute(Qt::WA_DontShowOnScreen);
    }
    QWidget *control() const { return m_control; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Look::color(style::surface().pageGround));
    }

private:
    QWidget *m_control;
};

// Each fault one of the gallery's checks found is a failure of its own.
inline void expectNoFaults(const QStringList &faults)
{
    for (const QString &fault : faults)
        ADD_FAILURE() << fault.toStdString();
}

inline QString outputFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/gallery");
    QDir().mkpath(folder);
    return folder;
}

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(13);
        QApplication::setFont(font);
        // As the application paints its standard controls.
        QApplication::setStyle(new KitStyle);
        Look::setAnimationsEnabled(false);
        Strings::use(InterfaceLocale::English);
        themes = std::make_unique<ThemeStore>(preferences);
        appearance = std::make_unique<Appearance>(desktop, themes.get());
    }
    void TearDown() override
    {
        appearance.reset();
        Strings::use(InterfaceLocale::English);
        Look::setAnimationsEnabled(true);
    }

    void setPaper(bool paper) { themes->setTheme(paper ? AppTheme::Light : AppTheme::Dark); }
    static const char *lookName(bool paper) { return paper ? "light" : "dark"; }

    // Lays the stage out at its size hint (or a given width) and renders it at 1×.
    static QImage render(QWidget *widget, int width = 0)
    {
        widget->ensurePolished();
        if (widget->layout())
            widget->layout()->activate();
        QSize size = widget->sizeHint().expandedTo(widget->minimumSizeHint());
        if (width > 0) {
            size.setWidth(width);
            if (widget->hasHeightForWidth())
                size.setHeight(std::max(size.height(), widget->heightForWidth(width)));
        }
        widget->resize(size);
        if (widget->layout())
            widget->layout()->activate();
        return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    static void save(const QImage &image, const QString &name)
    {
        image.save(outputFolder() + u'/' + name + QStringLiteral(".png"));
    }

    static void hover(QWidget *widget, bool on)
    {
        if (on) {
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QApplication::sendEvent(widget, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(widget, &leave);
        }
    }

    // `top` at its alpha over an opaque ground.
    static QColor over(const QColor &top, const QColor &ground)
    {
        const double a = top.alphaF();
        return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)),
                                float(top.greenF() * a + ground.greenF() * (1 - a)),
                                float(top.blueF() * a + ground.blueF() * (1 - a)));
    }

    static ::testing::AssertionResult near(const QColor &actual, const QColor &expected,
                                           int tolerance = 3)
    {
        const int d = std::max({ std::abs(actual.red() - expected.red()),
                                 std::abs(actual.green() - expected.green()),
                                 std::abs(actual.blue() - expected.blue()) });
        if (d <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got " << actual.name().toStdString()
                                             << " expected " << expected.name().toStdString();
    }

    QColor ground() const { return Look::color(style::surface().pageGround); }

    MemoryPreferenceStore preferences;
    FakeDesktopSettings desktop;
    std::unique_ptr<ThemeStore> themes;
    std::unique_ptr<Appearance> appearance;
};

} // namespace Quillora::Gallery
