#pragma once

#include "Interface/InterfaceLocale.h"
#include "Interface/Strings.h"
#include "Interface/ThemeStore.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/FieldView.h"
#include "app/Kit/Style/KitStyle.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Kit/fake/FakeDesktopSettings.h"
#include "Shell/Room.h"

#include "ViewChecks.h"
#include "support/RunTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QEnterEvent>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QListView>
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
        appearance = std::make_unique<Appearance>(desktop, *themes);
    }
    void TearDown() override
    {
        appearance.reset();
        Strings::use(InterfaceLocale::English);
        Look::setAnimationsEnabled(true);
    }

    void setPaper(bool paper) { themes->setTheme(paper ? AppTheme::Light : AppTheme::Dark); }
    static const char *lookName(bool paper) { return paper ? "light" : "dark"; }

    // Runs `each(locale, paper)` in English and German, light and dark, with the interface in
    // that language and the theme in that look, under a trace that names both. A fatal failure
    // ends the round there, as it would end the test.
    template<typename Each> void forEachLanguageAndLook(Each each)
    {
        for (const InterfaceLocale locale : { InterfaceLocale::English, InterfaceLocale::German }) {
            Strings::use(locale);
            for (const bool paper : { true, false }) {
                setPaper(paper);
                SCOPED_TRACE(std::string(lookName(paper)) + " "
                             + InterfaceLocales::rawValue(locale).toStdString());
                each(locale, paper);
                if (HasFatalFailure())
                    return;
            }
        }
    }

    // "<what>-<look>-<language>", the name a render of `what` is saved under.
    static QString shotName(const QString &what, InterfaceLocale locale, bool paper)
    {
        return what + u'-' + QLatin1String(lookName(paper)) + u'-'
            + InterfaceLocales::rawValue(locale);
    }

    // The size of a room in the window at its default size: the window less its rail.
    static QSize roomSize()
    {
        return QSize(int(WindowGeometry::defaultSize.width() - WindowGeometry::railTotal),
                     int(WindowGeometry::defaultSize.height()));
    }

    // Shows `stage` with it and every widget on it in `style`, as the settings window shows its
    // pages.
    static void showStyled(QWidget &stage, KitStyle &style)
    {
        stage.setStyle(&style);
        for (QWidget *child : stage.findChildren<QWidget *>())
            child->setStyle(&style);
        stage.show();
    }

    // Shows `stage` styled as above once its events are handled, renders it `width` wide and
    // keeps the render as `name`.
    static QImage shootStyled(QWidget &stage, KitStyle &style, const QString &name, int width)
    {
        showStyled(stage, style);
        Tests::processPendingEvents();
        const QImage image = render(&stage, width);
        keepShot(stage, image, name);
        return image;
    }

    // Saves `image`, a render of `stage`, as `name`, and fails on each generic fault the views'
    // checks find in it.
    static void keepShot(QWidget &stage, const QImage &image, const QString &name)
    {
        save(image, name);
        expectNoFaults(viewFaults(&stage, image));
    }

    // Renders `stage` as it is laid out now, at 1×, and keeps the render as `name`.
    static QImage shoot(QWidget &stage, const QString &name)
    {
        if (stage.layout())
            stage.layout()->activate();
        const QImage image = stage.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        keepShot(stage, image, name);
        return image;
    }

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

    // The window's decorative field behind everything on `stage`, its grid over the whole area
    // (the rooms' grades only fade it), so that a view letting it through shows it.
    static FieldView *fieldBehind(QWidget &stage)
    {
        auto *field = new FieldView(FieldGrade::Full, &stage);
        field->setGeometry(stage.rect());
        field->lower();
        field->show();
        return field;
    }

    // The pixels of the line `y` (viewport coordinates) across `list` that differ from the page's
    // ground in `image`, a picture of `stage`; and, as a check that the line would cross the
    // field's grid, how many do in a picture of the field alone on that ground.
    struct LineThroughRows {
        int throughRow = 0;
        int onFieldAlone = 0;
    };
    // The window's field shows around `list`, never through a row: a line across row `row`,
    // just above its words, is the page's own ground from side to side, while the same line
    // over the field alone crosses its grid.
    void expectNoFieldThroughRow(QListView &list, int row, QWidget &stage, FieldView &field,
                                 const QImage &image) const
    {
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        const LineThroughRows line = lineAcrossRow(list, rect.top() + 2, stage, field, image);
        EXPECT_GT(line.onFieldAlone, 0);
        EXPECT_EQ(line.throughRow, 0);
    }
    LineThroughRows lineAcrossRow(QListView &list, int y, QWidget &stage, FieldView &field,
                                  const QImage &image) const
    {
        QImage bare(stage.size(), QImage::Format_ARGB32);
        bare.fill(ground());
        field.render(&bare, field.pos());
        LineThroughRows line;
        for (int x = 0; x < list.viewport()->width(); ++x) {
            const QPoint at = list.viewport()->mapTo(&stage, QPoint(x, y));
            if (!near(image.pixelColor(at), ground(), 2))
                ++line.throughRow;
            if (!near(bare.pixelColor(at), ground(), 2))
                ++line.onFieldAlone;
        }
        return line;
    }

    MemoryPreferenceStore preferences;
    FakeDesktopSettings desktop;
    std::unique_ptr<ThemeStore> themes;
    std::unique_ptr<Appearance> appearance;
};

} // namespace Quillora::Gallery
