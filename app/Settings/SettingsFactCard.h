#pragma once

#include "app/Kit/Cards.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace Quillora {

class TextButton;

// One labelled fact of a settings page: the label in a column 180 wide, the value on one line
// (cut in the middle when it does not fit, so its start and end stay), an optional sentence
// under it that wraps, and an optional quiet button at the end.
struct SettingsFactRow {
    struct Action {
        QString label;
        std::function<void()> perform;
    };
    QString label;
    QString value;
    std::optional<QString> detail;
    bool isMono = false;
    std::optional<Action> action;
};

namespace style::SettingsFacts {
inline constexpr int labelWidth = 180;
inline constexpr int spacing = 16;
inline constexpr int minimumGap = 12;
inline constexpr int side = 16;
inline constexpr int vertical = 12;
} // namespace style::SettingsFacts

// A fact row as a widget. One element for assistive technology: "label, value".
class SettingsFactRowView final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsFactRowView(const SettingsFactRow &row, QWidget *parent = nullptr);

    QLabel *labelLabel() const { return m_label; }
    QLabel *valueLabel() const { return m_value; }
    QLabel *detailLabel() const { return m_detail; }
    TextButton *actionButton() const { return m_action; }
    // The value as shown at the current width.
    QString shownValue() const;
    // The label column's width; a label longer than it wraps inside it.
    void setLabelWidth(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_fullValue;
    QLabel *m_label;
    QLabel *m_value;
    QLabel *m_detail = nullptr;
    TextButton *m_action = nullptr;
};

// Facts on a card, a hairline inset 16 on its leading side between rows.
class SettingsFactCard final : public Ground {
    Q_OBJECT
public:
    explicit SettingsFactCard(const QList<SettingsFactRow> &rows, QWidget *parent = nullptr);
    QList<SettingsFactRowView *> rows() const { return m_rows; }
    // Replaces one row's facts in place (a fact that follows a model).
    void setRow(qsizetype index, const SettingsFactRow &row);

private:
    // Every row's label column as wide as the card's widest label needs, within bounds.
    void fitLabels();

    QList<SettingsFactRowView *> m_rows;
};

} // namespace Quillora
