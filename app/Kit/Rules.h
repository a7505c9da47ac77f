#pragma once

#include "app/Kit/Style/Tokens.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QTimer;

namespace Quillora {

class Fade;

// A rule one device pixel thick, as long as it is laid out, in the kit's hairline colour unless
// given another.
class Hairline final : public QWidget {
    Q_OBJECT
public:
    explicit Hairline(Qt::Orientation axis = Qt::Horizontal, QWidget *parent = nullptr,
                      std::optional<style::Pair> color = std::nullopt);
    QSize sizeHint() const override;
    double thickness() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_axis;
    style::Pair m_color;
};

// The short upright bar that leads a heading or marks the current rail row: 1.5 points wide on
// paper, 2 on ink, corner radius 1, centred in its frame.
class LeadingRule final : public QWidget {
    Q_OBJECT
public:
    LeadingRule(double height, const style::Pair &color, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    static double width();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_height;
    const style::Pair &m_color;
};

// The wavy rule under page headers: two sines around the middle of a 3-point strip. A live rule
// drifts with the wall clock, unless reduce motion is on; a static one is drawn once per paint.
class SignatureRule final : public QWidget {
    Q_OBJECT
public:
    SignatureRule(double seed, bool live = false, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(100, 3); }
    // The wave's points for a width and height at a phase.
    static QList<QPointF> wave(double width, double height, double phase);
    bool isRunning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static void drawWave(QPainter &p, QSize size, double phase, const QColor &colour);

    double m_seed;
    bool m_live;
    QTimer *m_timer = nullptr;
    // A still rule's wave as last drawn, with the colour it was drawn in: a line of sines, worked
    // out and antialiased point by point, costs more than the rest of a room's header.
    QPixmap m_drawn;
    QColor m_drawnColour;
};

// The empty strip of the rail: pressing there moves the window.
class WindowDragArea final : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragArea(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The content column as a page card bound to the rail: rounded 12 on its trailing side only,
// on `pageGround` (with grain when asked), inside 12 points of `ink900` on the top, trailing side
// and bottom. Put the page's content into contentArea().
class PageCard final : public QWidget {
    Q_OBJECT
public:
    explicit PageCard(bool grained, QWidget *parent = nullptr);
    QWidget *contentArea() const { return m_content; }
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_grained;
    QWidget *m_content;
};

// The back link above a sub-page's title: a chevron and the upper-cased word, quiet until the
// pointer or the keyboard reaches it.
class BackOverline final : public QAbstractButton {
    Q_OBJECT
public:
    BackOverline(const QString &word, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QColor ink() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_word;
    Fade *m_hover;
    bool m_hovering = false;
};

// A page's header: overline (or back link), masthead title with emphasis in italics, an optional
// meta line and a trailing action.
class PageHeader final : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString &overline, const QString &title, const QString &meta,
               std::function<void()> back = {}, QWidget *action = nullptr,
               QWidget *parent = nullptr);
    QLabel *titleLabel() const { return m_title; }
    QLabel *metaLabel() const { return m_meta; }
    BackOverline *backLink() const { return m_back; }
    // The title as rich text: *emphasis* in italics; anything else verbatim.
    static QString styledTitle(const QString &title);
    // The title's words as a screen reader speaks them: the emphasis markers left out.
    static QString plainTitle(const QString &title);

private:
    QLabel *m_title = nullptr;
    QLabel *m_meta = nullptr;
    BackOverline *m_back = nullptr;
};

// A text in a type style and a token colour that follows the appearance.
class TokenLabel final : public QLabel {
    Q_OBJECT
public:
    TokenLabel(const QString &text, style::TypeStyle type, const style::Pair &color,
               QWidget *parent = nullptr);
    void setToken(const style::Pair &color);
    void setTokenFont(const QFont &font);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    const style::Pair *m_color;
};

} // namespace Quillora
