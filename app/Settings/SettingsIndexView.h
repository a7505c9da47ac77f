#pragma once

#include "Shell/SettingsPage.h"
#include "Shell/SettingsValue.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <optional>

class QLabel;

namespace Quillora {

class Fade;
class Ground;

namespace style {
// The settings room's measures, in points.
namespace SettingsIndex {
inline constexpr double signatureSeed = 37.1;
inline constexpr int sidePadding = 48;
inline constexpr int columnWidth = 680;
inline constexpr int cardSpacing = 32;
inline constexpr int headingSpacing = 12;
inline constexpr double cardRadius = 12;
inline constexpr int rowSpacing = 12;
inline constexpr int rowMinHeight = 56;
inline constexpr int rowSide = 16;
inline constexpr int rowTop = 8;
inline constexpr int rowBottom = 7;
inline constexpr int markHeight = 32;
inline constexpr int chevronWidth = 16;
inline constexpr int hairlineInset = 16;
} // namespace SettingsIndex
} // namespace style

// The small upper-case heading of a section, marked as a heading for assistive technology.
QLabel *makeSectionHeading(const QString &text, QWidget *parent = nullptr);

// One row of the index: the mark, the page's title and summary, its value, a chevron. One
// element for assistive technology, read as "title, summary, value", with the hint "Needs
// attention" when the value is a fault.
class SettingsRouteRow final : public QAbstractButton {
    Q_OBJECT
public:
    SettingsRouteRow(SettingsPage page, QWidget *parent = nullptr);

    SettingsPage page() const { return m_page; }
    const std::optional<SettingsValue> &value() const { return m_value; }
    void setValue(const std::optional<SettingsValue> &value);
    // Which of the card's corners the row's highlight rounds.
    void setEnds(bool first, bool last);

    bool isHighlighted() const { return m_hovering || hasFocus(); }
    double markWidth() const;
    // The mark's colour as painted now (transparent when it does not show).
    QColor markColor() const;
    QColor valueColor() const;
    QColor chevronColor() const;
    QRectF markRect() const;
    QRect valueRect() const;
    // The title and the summary as drawn, line by line: each wraps within the text column, and
    // only a row given less than its height for its width loses the end of its summary.
    QStringList shownTitle() const;
    QStringList shownSummary() const;
    int lastHighlightMs() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void syncHighlight();
    void syncAccessibility();
    int valueWidth() const;
    QRect textRect(int width) const;
    int textBlockHeight(int width) const;

    SettingsPage m_page;
    std::optional<SettingsValue> m_value;
    Fade *m_highlight;
    bool m_hovering = false;
    bool m_first = false;
    bool m_last = false;
};

// One group's card: its heading, then one row per page with a hairline between rows.
class SettingsGroupCard final : public QWidget {
    Q_OBJECT
public:
    SettingsGroupCard(SettingsGroup group, std::function<void(SettingsPage)> open,
                      QWidget *parent = nullptr);
    SettingsGroup group() const { return m_group; }
    Ground *card() const { return m_card; }
    QList<SettingsRouteRow *> rows() const { return m_rows; }

private:
    SettingsGroup m_group;
    Ground *m_card;
    QList<SettingsRouteRow *> m_rows;
};

// The index of the settings room: the header, one card per group, and the build's version at
// the foot. Each row's value comes from `value`, asked again by refreshValues().
class SettingsIndexView final : public QWidget {
    Q_OBJECT
public:
    using ValueSource = std::function<std::optional<SettingsValue>(SettingsPage)>;

    SettingsIndexView(ValueSource value, const QString &version,
                      std::function<void(SettingsPage)> open, QWidget *parent = nullptr);

    void refreshValues();
    SettingsRouteRow *row(SettingsPage page) const;
    QList<SettingsGroupCard *> cards() const { return m_cards; }
    QLabel *footer() const { return m_footer; }

private:
    ValueSource m_value;
    QList<SettingsGroupCard *> m_cards;
    std::map<SettingsPage, SettingsRouteRow *> m_rows;
    QLabel *m_footer;
};

} // namespace Quillora
