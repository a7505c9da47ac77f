// The cost of painting a settings-page-sized column of list rows (24 dense rows, 720 points wide),
// light and dark, and of a static control asked to paint again with nothing changed. Drawing
// must not cost when nothing changes: no timers, grain from one shared tile. A card with its
// shadow, and a hero card on its ribbon field, painted again at the same size, beside a plain
// widget filling the same rounded card; a frame of the drifting ribbons beside the same picture
// drawn plainly.

#include "Interface/ThemeStore.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Rows.h"
#include "app/Kit/Rules.h"
#include "app/Kit/fake/FakeDesktopSettings.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QMenu>

#include <cmath>
#include <numbers>

using namespace Quillora;

namespace {

std::unique_ptr<QWidget> makeColumn()
{
    auto column = std::make_unique<QWidget>();
    auto *box = new QVBoxLayout(column.get());
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    for (int i = 0; i < 24; ++i) {
        Row::Options options;
        options.meta = QStringLiteral("09:%1").arg(i, 2, 10, QLatin1Char('0'));
        options.restingMeta = QStringLiteral("%1 words").arg(i * 7);
        options.mark = i == 3 ? RowMark::Here : RowMark::None;
        auto *menu = new QMenu;
        menu->addAction(QStringLiteral("Copy"));
        box->addWidget(new Row(
            options, [] {},
            new TokenLabel(QStringLiteral("A sentence of the history, long enough to fill a row"),
                           style::TypeStyle::Body, style::surface().textBody),
            { new RowAction(QStringLiteral("pencil"), QStringLiteral("Edit")),
              new RowMenu(QStringLiteral("More"), menu) }));
    }
    column->resize(720, column->sizeHint().height());
    column->layout()->activate();
    return column;
}

void paintColumn(benchmark::State &state)
{
    FakeDesktopSettings desktop;
    MemoryPreferenceStore preferences;
    ThemeStore themes(preferences);
    themes.setTheme(state.range(0) ? AppTheme::Light : AppTheme::Dark);
    Appearance appearance(desktop, themes);
    auto column = makeColumn();
    QImage target(column->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        column->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(state.range(0) ? "light" : "dark");
}
BENCHMARK(paintColumn)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The reference: a stock widget filling a rounded card, no shadow, no ribbons.
class PlainCard final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Look::color(style::surface().card));
        p.drawPath(Paint::rounded(QRectF(rect()).adjusted(10, 8, -10, -13), 12));
    }
};

const QSize cardSize(720, 260);

template<typename Widget> void repaint(benchmark::State &state, Widget &widget)
{
    FakeDesktopSettings desktop;
    MemoryPreferenceStore preferences;
    ThemeStore themes(preferences);
    Appearance appearance(desktop, themes);
    Look::setAnimationsEnabled(false);
    widget.resize(cardSize);
    if (widget.layout())
        widget.layout()->activate();
    QImage target(widget.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        widget.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void plainCardRepaint(benchmark::State &state)
{
    PlainCard card;
    repaint(state, card);
}
BENCHMARK(plainCardRepaint)->Unit(benchmark::kMicrosecond);

// A card ground painted again at the same size: its shadow and its fill.
void cardRepaint(benchmark::State &state)
{
    Ground card(Ground::Kind::Card, 12);
    repaint(state, card);
}
BENCHMARK(cardRepaint)->Unit(benchmark::kMicrosecond);

// A hero card painted again at the same size and wave time (what stands on it repainting, the
// room shown again): its shadow, its ribbon field and its text.
void heroRepaint(benchmark::State &state)
{
    HeroCard hero(QStringLiteral("Overline"), QStringLiteral("A headline of the room"), {},
                  QStringLiteral("A line of the card's message, long enough to wrap once."));
    repaint(state, hero);
}
BENCHMARK(heroRepaint)->Unit(benchmark::kMicrosecond);

// A frame of a hero card's drifting ribbons, four a second while the room shows: the field drawn
// anew at the next wave time, at the size of an empty room's card. Beside the same picture drawn
// plainly: a new picture, each ribbon a path through its points worked out with two sines and
// stroked a point wide, the grain laid over the whole card.
const QSize ribbonCard(800, 420);

void ribbonFramePlainly(benchmark::State &state)
{
    FakeDesktopSettings desktop;
    MemoryPreferenceStore preferences;
    ThemeStore themes(preferences);
    Appearance appearance(desktop, themes);
    const QColor card = Look::color(style::surface().card);
    const QColor stroke = Look::color(style::surface().strokeQuiet);
    const QSizeF size(ribbonCard);
    double t = 0;
    for (auto _ : state) {
        t += 0.25;
        QImage frame(ribbonCard, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&frame);
        p.fillRect(QRectF(QPointF(), size), card);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(Paint::rounded(QRectF(QPointF(), size), 12));
        for (const int i : RibbonField::ribbonIndices(size.height())) {
            const double phi = 0.55 * i + t;
            QPainterPath path;
            bool first = true;
            for (const double x : RibbonField::samples(size.width())) {
                const double u = x / 6;
                const double y = 12.0 * i
                    + 18
                        * (0.8 * std::sin(2 * std::numbers::pi * u / 84 + 0.55 * phi)
                           + 0.45 * std::sin(2 * std::numbers::pi * u / 39 - 0.31 * phi));
                if (first)
                    path.moveTo(x, y);
                else
                    path.lineTo(x, y);
                first = false;
            }
            QColor c = stroke;
            c.setAlphaF(c.alphaF() * float(RibbonField::ribbonOpacity(i, size.height())));
            p.setPen(QPen(c, 1));
            p.drawPath(path);
        }
        Paint::grain(p, QRectF(QPointF(), size));
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(ribbonFramePlainly)->Unit(benchmark::kMicrosecond);

void ribbonFrame(benchmark::State &state)
{
    FakeDesktopSettings desktop;
    MemoryPreferenceStore preferences;
    ThemeStore themes(preferences);
    Appearance appearance(desktop, themes);
    const QSize size = ribbonCard;
    QImage ground(size, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&ground);
        RibbonField::paintGround(p, QSizeF(size), Look::color(style::surface().card), true);
    }
    const QColor stroke = Look::color(style::surface().strokeQuiet);
    QImage frame;
    double t = 0;
    for (auto _ : state) {
        RibbonField::frame(frame, ground, t += 0.25, stroke);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(ribbonFrame)->Unit(benchmark::kMicrosecond);

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    return {
        .application = Bench::Program::Application::widgets,
    };
}
