#include "app/Kit/Icons.h"

#include <QtCore/QCache>
#include <QtCore/QFile>
#include <QtSvg/QSvgRenderer>

#include <cmath>

// The symbols are compiled into this static library; its resources must be registered once.
static void registerKitResources()
{
    Q_INIT_RESOURCE(kit);
}

namespace Quillora::Icons {

namespace {
QString resourcePath(const QString &symbol)
{
    static const bool registered = [] {
        registerKitResources();
        return true;
    }();
    Q_UNUSED(registered);
    return QStringLiteral(":/kit/icons/") + symbol + QStringLiteral(".svg");
}
} // namespace

bool has(const QString &symbol)
{
    return !symbol.isEmpty() && QFile::exists(resourcePath(symbol));
}

QPixmap pixmap(const QString &symbol, double size, const QColor &color, double devicePixelRatio)
{
    const int side = std::max(1, int(std::lround(size * devicePixelRatio)));
    const QString key
        = symbol + u'|' + QString::number(side) + u'|' + QString::number(color.rgba(), 16);
    static QCache<QString, QPixmap> cache(256);
    if (QPixmap *cached = cache.object(key))
        return *cached;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (has(symbol)) {
        QSvgRenderer renderer(resourcePath(symbol));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, side, side));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, new QPixmap(result));
    return result;
}

void draw(QPainter &p, const QRectF &rect, const QString &symbol, double size, const QColor &color)
{
    // Straight to the drawn symbols: asking the resources whether the symbol exists costs more
    // than the drawing, on every paint of every button. One that does not is drawn empty, once.
    if (symbol.isEmpty())
        return;
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = pixmap(symbol, size, color, ratio);
    const QPointF topLeft(rect.center().x() - size / 2, rect.center().y() - size / 2);
    p.drawPixmap(topLeft, pm);
}

} // namespace Quillora::Icons
