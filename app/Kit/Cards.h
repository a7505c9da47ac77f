#pragma once

#include "app/Kit/Paint.h"
#include "app/Kit/Style/Tokens.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QTimer;
class QBoxLayout;

namespace Quillora {

class Fade;
class IconButton;
class TextButton;

// A container on one of the three grounds: the card ground (fill, hairline border, soft
// shadow), the recessed well (sunken, inner shadow, gradient or focus edge, clips) and the raised
// card (lifted, gradient edge, no shadow, clips). The card ground keeps room for its shadow
// around the card; cardRect() is the card itself.
class Ground : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Card, Well, Raised };

    Ground(Kind kind, double radius, QWidget *parent = nullptr);
    Kind kind() const { return m_kind; }
    double radius() const { return m_radius; }
    void setFocused(bool focused);
    bool isFocused() const { return m_focused; }
    QRectF cardRect() const;
    // Room kept on each side for the card ground's shadow (0 for the other grounds).
    QMargins shadowRoom() const;
    // How many times the card's shadow was blurred: once per size and look, not once a paint.
    int shadowBlurs() const { return m_shadow.blurs(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Kind m_kind;
    double m_radius;
    bool m_focused = false;
    Paint::ShadowCache m_shadow;
};

// Inline Markdown of a notice message as rich text, read as CommonMark reads inlines: **strong**,
// *emphasis*, `code`, links and backslash escapes take effect, an underscore inside a word (a
// path such as jo_ann/my_notes) stays a letter; block syntax, raw HTML, spaces and line breaks
// stay as written.
QString inlineMarkdown(const QString &text, const QColor &tint);

// A titled message with an optional action and an optional dismiss button.
class NoticeCard final : public Ground {
    Q_OBJECT
public:
    NoticeCard(const QString &title, const QString &message, const QString &actionLabel = {},
               std::function<void()> action = {}, std::function<void()> onDismiss = {},
               QWidget *parent = nullptr);
    IconButton *dismissButton() const { return m_dismiss; }
    TextButton *actionButton() const { return m_action; }
    QLabel *messageLabel() const { return m_message; }
    double dismissOpacity() const;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    IconButton *m_dismiss = nullptr;
    TextButton *m_action = nullptr;
    QLabel *m_message = nullptr;
    Fade *m_hover;
};

// The quiet background of hero cards: thin wavy lines 12 points apart, drifting four frames a
// second while the window is active and visible, still under reduce motion, blank under
// increase contrast.
class RibbonField final : public QWidget {
    Q_OBJECT
public:
    explicit RibbonField(QWidget *parent = nullptr);

    bool animates() const;
    double waveTime() const;
    // Draws the field at wave time t into a rect of the given size.
    static void paintField(QPainter &p, const QSizeF &size, double t, const QColor &stroke);
    // What the ribbons lie on: the card's fill, with the paper grain within the card's rounded
    // shape when `grained` (not under increase contrast).
    static void paintGround(QPainter &p, const QSizeF &size, const QColor &card, bool grained);
    // A frame of the field into `picture`: `ground` with the ribbons at wave time t drawn over
    // it within the card's rounded shape.
    static void frame(QImage &picture, const QImage &ground, double t, const QColor &stroke);
    // The opacity of ribbon i in a field of height h.
    static double ribbonOpacity(int i, double h);
    // Baselines of the ribbons for a height: i from −2 to n + 2.
    static QList<int> ribbonIndices(double h);
    // The x samples for a width.
    static QList<double> samples(double w);
    // How many times the field's picture was drawn: once per wave frame, size and look; a paint
    // for anything else (what stands on the field repainting, the window exposed) shows the
    // picture already drawn.
    int pictures() const { return m_pictures; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void sync();
    void nextFrame();

    // What the picture depends on.
    struct PictureKey {
        QSize size;
        qreal ratio = 0;
        double waveTime = 0;
        QColor card;
        QColor stroke;
        bool paper = true;
        bool increaseContrast = false;
        friend bool operator==(const PictureKey &, const PictureKey &) = default;
    };

    QTimer *m_timer;
    double m_phase = 0;
    double m_resumedAt;
    bool m_animating = false;
    // The wave time shown until the next frame: every paint between two frames shows the same
    // ribbons.
    double m_frameTime = 0;
    QImage m_ground;
    QImage m_picture;
    PictureKey m_pictureKey;
    int m_pictures = 0;
};

// The large introductory card of a room, on a ribbon field with paper grain.
class HeroCard final : public Ground {
    Q_OBJECT
public:
    HeroCard(const QString &overline, const QString &headline, const QString &italicWord,
             const QString &message, QWidget *samples = nullptr, const QString &actionLabel = {},
             std::function<void()> action = {}, QWidget *parent = nullptr);
    static QString styledHeadline(const QString &headline, const QString &italicWord);
    QLabel *headlineLabel() const { return m_headline; }
    RibbonField *field() const { return m_field; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_headline = nullptr;
    RibbonField *m_field;
};

// A before-and-after pair: the leading word on a quiet capsule, an arrow, the trailing word in a
// capsule outline. Read by assistive technology as "leading becomes trailing".
class PairPill final : public QWidget {
    Q_OBJECT
public:
    PairPill(const QString &leading, const QString &trailing, QWidget *parent = nullptr);
    QRectF leadingCapsule() const;
    QRectF trailingCapsule() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_leading;
    QString m_trailing;
};

// A section's title row with accessories and an optional primary action; at least 44 high.
class SectionHeaderRow final : public QWidget {
    Q_OBJECT
public:
    SectionHeaderRow(const QString &title, const QList<QWidget *> &accessories = {},
                     const QString &actionLabel = {}, std::function<void()> action = {},
                     QWidget *parent = nullptr);
};

} // namespace Quillora
