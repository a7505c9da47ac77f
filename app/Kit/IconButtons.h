#pragma once

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

namespace Quillora {

class Fade;

namespace style {
struct IconButtonStyle {
    double side = 28;
    double symbolSize = 13;
    double clusterRadius = 8;
};
} // namespace style

// A square button carrying one symbol. Inside an IconCluster it draws a hairline at its leading
// edge; a destructive one turns to the fault colour under the pointer.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    IconButton(const QString &symbol, const QString &label, bool isDestructive = false,
               QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    // Swaps the symbol and the label (tooltip and accessible name) in place, keeping the focus;
    // with `crossfadeMs`, the old symbol fades out under the new one on the quick curve.
    void setSymbol(const QString &symbol, const QString &label, int crossfadeMs = 0);
    // The swap of symbols: 1 once the new symbol shows alone.
    Fade *symbolFade() const;
    bool isDestructive() const { return m_destructive; }
    bool inCluster() const { return m_inCluster; }
    void setInCluster(bool inCluster);
    // The symbol's colour now.
    QColor ink() const;
    int lastHoverMs() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_symbol;
    QString m_previousSymbol;
    bool m_destructive;
    bool m_inCluster = false;
    Fade *m_hover;
    Fade *m_swap = nullptr;
};

// Several icon buttons joined into one block: 28 high, no spacing, on a card ground of radius 8
// clipped to its shape (fill and border, no shadow).
class IconCluster final : public QWidget {
    Q_OBJECT
public:
    explicit IconCluster(QWidget *parent = nullptr);
    void addButton(QAbstractButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace Quillora
