#pragma once

#include "Shell/Room.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace Quillora {

// The names of the notices the application posts to itself: a pulse of the status item, and
// requests to focus the notes-wide or the history search.
namespace AppNotifications {
inline constexpr QStringView menuBarPulse = u"dev.brackwater.quillora.menuBarPulse";
inline constexpr QStringView searchAllNotes = u"dev.brackwater.quillora.searchAllNotes";
inline constexpr QStringView searchHistory = u"dev.brackwater.quillora.searchHistory";
} // namespace AppNotifications

class LeadingRule;
class PageCard;

// One row of the rail.
struct RailItem {
    enum class Progress { Current, Completed, Pending, Available };

    QString id;
    QString title;
    QString icon; // a symbol name; empty means none
    Progress progress = Progress::Available;
    friend bool operator==(const RailItem &, const RailItem &) = default;
};

namespace style {
struct RailMetrics {
    double contentWidth = 208;
    double sidePadding = 24;
    double topPadding = 40;
    double bottomPadding = 24;
    double rowHeight = 36;
    double rowSpacing = 2;
    double rowRadius = 8;
    double iconSlot = 24;
    double wordmarkGap = 32;
    double columnPaddingX = 48;
    double columnPaddingY = 40;
};
} // namespace style

// One rail row: a button when the shell has an action, an inert labelled row otherwise.
class RailRow final : public QAbstractButton {
    Q_OBJECT
public:
    RailRow(const RailItem &item, bool reservesIcon, bool selectable, QWidget *parent = nullptr);
    const RailItem &item() const { return m_item; }
    // Another state of the same row (current or not): the widget stays, with its focus.
    void setProgress(RailItem::Progress progress);
    QColor rowColor() const;
    QSize sizeHint() const override;
    // Where the accent rule stands in this row.
    QRect ruleSlot() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void nameForAccessibility();

    RailItem m_item;
    bool m_reservesIcon;
    bool m_selectable;
};

// The frame of the main window and onboarding: a rail on the leading side (wordmark, rows with
// a sliding accent rule, optional footer rows and view) beside a content area that is a padded
// scrolling column or a full-bleed surface, bound to the rail as a page card.
class WindowShell final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<RailItem> items;
        // Whether the rail's rows are buttons that say selected(); a window whose rail only
        // shows where it is (onboarding's steps) has none.
        bool selectable = false;
        QList<RailItem> footerItems;
        // A widget under the rail's footer items, taken over by the shell; a kit widget, so a
        // window without one (the gallery's, a bench's) passes none.
        QWidget *railFooter = nullptr;
        RoomContentMode contentMode = RoomContentMode::Column;
        // The backdrop behind the page, taken over by the shell; none paints the plain page.
        QWidget *field = nullptr;
    };

    WindowShell(const Options &options, QWidget *content, QWidget *parent = nullptr);

    // Replaces the rail's items (the caller marks the current one); the accent rule slides from
    // the old current row to the new one.
    void setItems(const QList<RailItem> &items, const QList<RailItem> &footerItems);
    bool reservesIconSlot() const;
    QWidget *rail() const { return m_rail; }
    QList<RailRow *> rows() const { return m_rows; }
    LeadingRule *accentRule() const { return m_rule; }
    // The rule's slide between rows (stopped when it last jumped).
    QVariantAnimation *ruleMotion() const { return m_ruleMotion; }
    PageCard *page() const { return m_page; }
    bool hasFooterHairline() const { return m_footerHairline != nullptr; }

Q_SIGNALS:
    // A selectable rail's row was pressed: its item's id.
    void selected(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRows();
    // True when only the rows' states changed, and the rows took them in place.
    bool restateRows();
    void placeRule(bool animated);

    Options m_options;
    QWidget *m_rail;
    QVBoxLayout *m_rowsBox;
    QVBoxLayout *m_footerBox;
    QWidget *m_footerHairline = nullptr;
    QList<RailRow *> m_rows;
    LeadingRule *m_rule;
    QVariantAnimation *m_ruleMotion;
    PageCard *m_page;
};

// The title, optional subtitle and content of an onboarding screen.
class ScreenLayout final : public QWidget {
    Q_OBJECT
public:
    ScreenLayout(const QString &title, const QString &subtitle, QWidget *content,
                 QWidget *parent = nullptr);
};

// The small upper-case heading above a group of settings.
class SectionHeading final : public QWidget {
    Q_OBJECT
public:
    explicit SectionHeading(const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// The wordmark at the top of the rail: the mark and "Quillora".
class Wordmark final : public QWidget {
    Q_OBJECT
public:
    explicit Wordmark(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Quillora
