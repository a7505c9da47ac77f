#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QVariantAnimation;

namespace Quillora {

// The change of room as a picture over the host: the old room's picture fades out while the
// new room's fades in and rises 8 points into place, on the room curve over 0.22 s; with reduce
// motion it only fades, over 0.132 s. Two cached pictures blended per frame, never an opacity
// effect over live widgets, so no frame repaints a room.
class RoomTransition final : public QWidget {
    Q_OBJECT
public:
    static constexpr double seconds = 0.22;
    static constexpr double rise = 8;

    explicit RoomTransition(QWidget *parent);

    // Runs over the parent's whole area from `from` to `to`, both pictures of the rooms alone,
    // over `ground` (the page and its field, which stay still); a running change ends first.
    void run(const QPixmap &ground, const QPixmap &from, const QPixmap &to, bool reduceMotion);
    bool isRunning() const;
    // The duration of the last change, in milliseconds, and whether it moved.
    int lastDurationMs() const { return m_lastMs; }
    bool lastRose() const { return m_rises; }
    // The rise (in points) and the new picture's opacity at progress t in [0, 1].
    static double riseAt(double t, bool reduceMotion);
    QVariantAnimation *animation() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_animation;
    QPixmap m_ground;
    QPixmap m_from;
    QPixmap m_to;
    double m_progress = 1;
    bool m_rises = true;
    int m_lastMs = 0;
};

} // namespace Quillora
