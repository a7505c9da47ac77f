#pragma once

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QHBoxLayout;
class QVariantAnimation;

namespace Quillora {

class Ground;

// The 16-point ring that fills while a held key confirms a recording.
class ConfirmRing final : public QWidget {
    Q_OBJECT
public:
    explicit ConfirmRing(QWidget *parent = nullptr);
    void setProgress(double progress);
    double progress() const { return m_progress; }
    QSize sizeHint() const override { return { 16, 16 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
};

// The 6-point dot that pulses while a row listens; steady under reduce motion.
class BreathingDot final : public QWidget {
    Q_OBJECT
public:
    explicit BreathingDot(QWidget *parent = nullptr);
    double opacity() const { return m_opacity; }
    bool isPulsing() const;
    QSize sizeHint() const override { return { 6, 6 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_opacity = 0.35;
    QVariantAnimation *m_pulse;
};

// The clickable well of a recorder row: the keys, or a text in their place, and the progress
// sign, on the recessed well.
class RecorderWell final : public QAbstractButton {
    Q_OBJECT
public:
    explicit RecorderWell(QWidget *parent = nullptr);
    Ground *ground() const { return m_ground; }
    QHBoxLayout *content() const { return m_content; }
    QSize sizeHint() const override;
    // The well's ring shows while it records, and while it has the keyboard's focus.
    void setCapturing(bool capturing);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void syncRing();

    Ground *m_ground;
    QHBoxLayout *m_content;
    bool m_capturing = false;
};

} // namespace Quillora
