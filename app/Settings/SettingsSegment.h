#pragma once

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

namespace Quillora {

class Fade;

// One choice of a segmented control: its title over an underline; the current one sits on the
// accent's quiet fill. A fault underlines a choice that is not current in the fault colour.
class SettingsSegment final : public QAbstractButton {
    Q_OBJECT
public:
    SettingsSegment(const QString &title, bool isCurrent, bool hasFault = false,
                    QWidget *parent = nullptr);

    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);
    bool hasFault() const { return m_fault; }
    QColor underlineColor() const;
    double underlineOpacity() const;
    QColor backgroundColor() const;
    int lastHoverMs() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // A click asks the owner for the choice; the owner ticks the segment (setCurrent), so a
    // click never ticks one by itself.
    void nextCheckState() override { }

private:
    void syncAccessibility();

    bool m_current;
    bool m_fault;
    Fade *m_hover;
};

// The segments side by side on a recessed track that never stretches. It takes the keyboard
// focus; Left and Right step by −1 and +1 (mirrored right to left), Up and Down do nothing.
class SettingsSegmentTrack final : public QWidget {
    Q_OBJECT
public:
    SettingsSegmentTrack(const QString &label, const QList<SettingsSegment *> &segments,
                         QWidget *parent = nullptr);
    QList<SettingsSegment *> segments() const { return m_segments; }

Q_SIGNALS:
    // The keyboard asks for the segment `delta` places after the chosen one.
    void stepped(int delta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QList<SettingsSegment *> m_segments;
};

} // namespace Quillora
