#pragma once

#include "app/Kit/Paint.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QVariantAnimation;

namespace Quillora {

class Fade;

// Whether the dictation key is held now: from the start of a dictation until it ends or is
// cancelled. The application owns one and the dictation coordinator sets it; key caps without
// their own pressed flag follow the one they are given.
class DictationKeyState final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isKeyDown() const { return m_down; }
    void setKeyDown(bool down);

Q_SIGNALS:
    void keyDownChanged(bool down);

private:
    bool m_down = false;
};

// A keyboard key cap with a legend; it sinks by 3 points when pressed.
class KeyChip final : public QWidget {
    Q_OBJECT
public:
    // A cap pressed or up as its own flag says; up without one (the pictures of a key).
    KeyChip(const QString &glyph, bool emphasised = false,
            std::optional<bool> isPressed = std::nullopt, QWidget *parent = nullptr);
    // A cap that follows the dictation key: down while the key is held.
    KeyChip(const QString &glyph, bool emphasised, const DictationKeyState &keyState,
            QWidget *parent = nullptr);

    bool pressed() const;
    // The face in widget coordinates, at rest (before sinking).
    QRectF faceRect() const;
    double sink() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void syncPressed();
    QSizeF faceSize() const;

    QString m_glyph;
    bool m_emphasised;
    std::optional<bool> m_isPressed;
    QPointer<const DictationKeyState> m_keyState;
    Fade *m_sink;
    Paint::ShadowCache m_shadow;
};

// A small monochrome mark for a requirement's state.
class StatusGlyph final : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Granted, Probing, Off, Broken };

    StatusGlyph(Shape shape, double size, QWidget *parent = nullptr);
    void setShape(Shape shape);
    Shape shape() const { return m_shape; }
    double breath() const { return m_breath; }
    // The drawing rectangle: the square inset by 1.5 with contrast, 1.3 without.
    QRectF drawingRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Shape m_shape;
    double m_size;
    double m_breath = 0.3;
    bool m_shown = false;
    QVariantAnimation *m_breathing = nullptr;
};

} // namespace Quillora
