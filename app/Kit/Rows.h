#pragma once

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QMenu;
class QVariantAnimation;

namespace Quillora {

class Fade;
class IconCluster;

enum class RowDensity { Dense, TwoLine };
enum class RowMark { None, Here, Quiet, Dormant };

namespace style {
struct RowMetrics {
    double minHeight;
    double markHeight;
    double bottomPadding;
};
RowMetrics rowMetrics(RowDensity density);
inline constexpr double rowTopPadding = 8;
inline constexpr double rowGutter = 2;
inline constexpr double rowGutterSpacing = 10;
inline constexpr double rowMetaWidth = 56;
inline constexpr double rowSlotWidth = 80;
inline constexpr double rowButtonWidth = 24;
} // namespace style

// The one list row of the rooms: a mark at the leading edge, an optional meta column, the
// caller's content and a trailing slot that shows a quiet resting text until the pointer or the
// keyboard reaches the row, when it swaps to the row's action buttons.
class Row final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        RowDensity density = RowDensity::Dense;
        QString meta;
        QString restingMeta;
        RowMark mark = RowMark::None;
        bool wraps = false;
        double inset = 16;
    };

    // A row that nothing activates: it takes no focus of its own.
    Row(const Options &options, QWidget *content, const QList<QAbstractButton *> &trailing = {},
        QWidget *parent = nullptr);
    // A row that a click, Space and a screen reader's default action activate.
    Row(const Options &options, std::function<void()> activate, QWidget *content,
        const QList<QAbstractButton *> &trailing = {}, QWidget *parent = nullptr);

    bool isRevealed() const { return m_hovering || hasFocus(); }
    double markOpacity() const;
    double markWidth() const;
    QColor fill() const;
    QWidget *content() const { return m_content; }
    QWidget *trailingSlot() const { return m_slot; }
    IconCluster *cluster() const { return m_cluster; }
    int lastRevealMs() const;
    // The trailing buttons' share of the slot's cross-fade (the resting text has the rest).
    double clusterOpacity() const;
    // The running or last reveal animation; none before the first eased change.
    QVariantAnimation *revealAnimation() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setRevealed();
    void showReveal(double t);

    Options m_options;
    std::function<void()> m_activate;
    QWidget *m_content;
    QWidget *m_slot;
    IconCluster *m_cluster = nullptr;
    QGraphicsOpacityEffect *m_clusterFade = nullptr;
    Fade *m_reveal;
    bool m_hovering = false;
};

// A symbol button of a row's trailing cluster, 24 points wide, with its leading separator.
class RowAction : public QAbstractButton {
    Q_OBJECT
public:
    RowAction(const QString &symbol, const QString &title, QWidget *parent = nullptr);
    QColor ink() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_symbol;
    Fade *m_hover;
};

// The row's "ellipsis" menu: drawn like a RowAction, no menu arrow; a click opens the menu.
class RowMenu final : public RowAction {
    Q_OBJECT
public:
    RowMenu(const QString &title, QMenu *menu, QWidget *parent = nullptr);
    QMenu *menu() const { return m_menu; }

private:
    QMenu *m_menu;
};

} // namespace Quillora
