#pragma once

#include "app/Kit/Fade.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QVariantAnimation;

namespace Quillora {

// A cross-fade without an opacity effect over live widgets: a picture of what a widget showed
// just before it changed, laid over it and fading out while the widget beneath already shows
// the change. Each frame paints one cached picture; the widgets beneath paint only their area,
// as they would under any translucent child. Over a widget that paints every pixel of itself
// (a list whose rows fill it), each frame draws that widget's live content beneath the picture
// itself, so nothing behind the two is painted again frame after frame. Nothing runs once the
// picture is gone.
class FadingPicture final : public QWidget {
    Q_OBJECT
public:
    // Lives in `stage` (the source's parent, usually), so it scrolls and moves with it.
    explicit FadingPicture(QWidget *stage);

    // Takes the picture of `source` as it is now and fades it out over `ms` milliseconds along
    // `curve`. Without animations, or for 0 ms, nothing shows. A fade that runs ends first.
    void fadeOut(QWidget *source, int ms, Fade::Curve curve = Fade::Curve::quick);
    // Ends a running fade at once.
    void finish();
    bool isRunning() const;
    // The picture's opacity: 1 at the start of a fade, 0 at its end.
    double opacity() const { return m_opacity; }
    int lastDurationMs() const { return m_lastMs; }
    QVariantAnimation *animation() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Whether the frame draws the source beneath the picture: while the source is opaque and
    // lies outside the picture.
    bool drawsSource() const;

    QVariantAnimation *m_animation;
    QPointer<QWidget> m_source;
    // The source as the last frame drew it beneath the picture.
    QPixmap m_live;
    QPixmap m_picture;
    double m_opacity = 0;
    int m_lastMs = 0;
};

} // namespace Quillora
