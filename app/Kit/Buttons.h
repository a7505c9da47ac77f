#pragma once

#include "app/Kit/Style/Tokens.h"

#include <QtWidgets/QAbstractButton>

namespace Quillora {

class Fade;

namespace style {
// The three text-button looks. Metrics in points; colours are tokens per state.
struct TextButtonStyle {
    enum class Kind { Primary, Secondary, Quiet } kind;
    TypeStyle quietType = TypeStyle::Body;
    double height = 32;
    double padding = 18;
    double radius = 8;
    double pressedScale = 0.98;
    // Room kept around the body so the focus ring, 4 points outside it, can be drawn.
    double ringRoom = 4;
};
} // namespace style

QColor mix(const QColor &a, const QColor &b, double t);

// A text button in one of the three looks: primary (solid, marking ink), secondary (quiet fill,
// thin border) and quiet (a coloured label that underlines itself under the pointer).
class TextButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TextButton(const QString &text, style::TextButtonStyle look,
                        QWidget *parent = nullptr);

    static style::TextButtonStyle primary() { return { style::TextButtonStyle::Kind::Primary }; }
    static style::TextButtonStyle secondary()
    {
        return { style::TextButtonStyle::Kind::Secondary };
    }
    static style::TextButtonStyle quiet(style::TypeStyle type)
    {
        return { style::TextButtonStyle::Kind::Quiet, type };
    }

    const style::TextButtonStyle &look() const { return m_look; }
    // The drawn body, without the room kept for the focus ring.
    QRectF bodyRect() const;
    bool isHovering() const { return m_hovering; }
    // The state colour: fill of the primary and secondary looks, label of the quiet one.
    QColor stateColor() const;
    QFont labelFont() const;
    // Milliseconds of the last hover and press animations (0 before the first).
    int lastHoverMs() const;
    int lastPressMs() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QColor restColor() const;
    QColor hoverColor() const;
    void syncPress();

    style::TextButtonStyle m_look;
    bool m_hovering = false;
    Fade *m_hover;
    Fade *m_press;
    Fade *m_focus;
};

} // namespace Quillora
