#pragma once

#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QVariantAnimation;

namespace Quillora {

// The change of room as a picture over the host: the old room's picture fades out while the
// new room's fades in and rises 8 points into place, on the room curve over 0.22 s; with reduce
// motion it only fades, over 0.132 s. Two cached pictures blended per frame, never an opacity
// effect over live widgets, so no frame repaints a room.
//
// The widget is opaque (it paints the still ground itself), so a frame never asks the field or
// the rooms beneath it to paint; each picture is only as large as its room, and a frame repaints
// only the area the two rooms cover.
class RoomTransition final : public QWidget {
    Q_OBJECT
public:
    static constexpr double seconds = 0.22;
    static constexpr double rise = 8;

    // What stays still beneath the rooms: the page's colour with the field's picture over it.
    struct Ground {
        QColor page;
        QPixmap field;
    };
    // A room's picture and where it stands in this widget.
    struct Layer {
        QPixmap picture;
        QPoint at;
    };

    explicit RoomTransition(QWidget *parent);

    // A frame's worth of time, in milliseconds.
    static constexpr int frameMs = 16;

    // Runs over the parent's whole area from `from` to `to` over `ground` (the page and its
    // field, which stay still; the field's picture covers the whole area); a running change ends
    // first. `underWayMs`: how long ago the change was asked for (the time its pictures took).
    // The fade keeps its curve and its end from that moment, and its first frame stands at
    // least a frame along it: a frame at the very start would only paint again the room the
    // screen already shows, and keep the user waiting one frame more for the change. A change
    // whose pictures were slow still shows the second half of its fade: a room that only pops
    // in after a pause reads as a glitch, not as the move the user asked for.
    void run(const Ground &ground, const Layer &from, const Layer &to, bool reduceMotion,
             int underWayMs = 0);
    bool isRunning() const;
    // Ends a running change at once: the rooms beneath show as they are.
    void finish();
    // The duration of the last change, in milliseconds, and whether it moved.
    int lastDurationMs() const { return m_lastMs; }
    bool lastRose() const { return m_rises; }
    // The rise (in points) and the new picture's opacity at progress t in [0, 1].
    static double riseAt(double t, bool reduceMotion);
    QVariantAnimation *animation() const { return m_animation; }
    // Where the frame to paint stands, from 0 (the old room) to 1 (the new one).
    double progress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What a frame changes: both rooms' areas, the new one's with its rise.
    QRect movingArea() const;

    QVariantAnimation *m_animation;
    Ground m_ground;
    Layer m_from;
    Layer m_to;
    double m_progress = 1;
    bool m_rises = true;
    int m_lastMs = 0;
};

} // namespace Quillora
