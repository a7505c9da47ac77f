#include "app/Settings/SettingsFactCard.h"

#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QBoxLayout>

#include <algorithm>

namespace Quillora {

namespace F = style::SettingsFacts;

SettingsFactRowView::SettingsFactRowView(const SettingsFactRow &row, QWidget *parent)
    : QWidget(parent)
    , m_fullValue(row.value)
{
    const auto &s = style::surface();
    setObjectName(row.label);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(F::side, F::vertical, F::side, F::vertical);
    line->setSpacing(0);

    m_label = new TokenLabel(row.label, style::TypeStyle::Body, s.textQuiet, this);
    m_label->setFixedWidth(F::labelWidth);
    // A label longer than its column wraps inside it, so the values keep their line.
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    line->addWidget(m_label, 0, Qt::AlignTop);
    line->addSpacing(F::spacing);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    m_value
        = new TokenLabel(row.value, row.isMono ? style::TypeStyle::Mono : style::TypeStyle::Body,
                         s.textPrimary, this);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_value->setMinimumWidth(40);
    column->addWidget(m_value);
    if (row.detail) {
        m_detail = new TokenLabel(*row.detail, style::TypeStyle::Secondary, s.textQuiet, this);
        m_detail->setWordWrap(true);
        column->addWidget(m_detail);
    }
    line->addLayout(column, 1);
    // The value column keeps at least 12 clear after it, with or without an action.
    line->addSpacing(F::minimumGap);
    if (row.action) {
        m_action = new TextButton(row.action->label, TextButton::quiet(style::TypeStyle::Secondary),
                                  this);
        m_action->setAccessibleName(row.action->label);
        connect(m_action, &QAbstractButton::clicked, this, [perform = row.action->perform] {
            if (perform)
                perform();
        });
        line->addWidget(m_action, 0, Qt::AlignTop);
    }
    // One element for assistive technology: "Version, 2.4.1".
    setAccessibleName(row.label + QStringLiteral(", ") + row.value);
    m_label->setAccessibleName(QString());
    m_value->setAccessibleName(row.value);
}

QString SettingsFactRowView::shownValue() const
{
    return m_value->text();
}

void SettingsFactRowView::setLabelWidth(int width)
{
    m_label->setFixedWidth(width);
}

void SettingsFactRowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elide();
}

void SettingsFactRowView::elide()
{
    const QFontMetrics metrics(m_value->font());
    m_value->setText(metrics.elidedText(m_fullValue, Qt::ElideMiddle, m_value->width()));
}

SettingsFactCard::SettingsFactCard(const QList<SettingsFactRow> &rows, QWidget *parent)
    : Ground(Ground::Kind::Card, 12, parent)
{
    setObjectName(QStringLiteral("factCard"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            auto *rule = new QHBoxLayout;
            rule->setContentsMargins(F::side, 0, 0, 0);
            rule->addWidget(new Hairline(Qt::Horizontal, this));
            stack->addLayout(rule);
        }
        auto *view = new SettingsFactRowView(rows[i], this);
        stack->addWidget(view);
        m_rows << view;
    }
    fitLabels();
}

void SettingsFactCard::fitLabels()
{
    // A label a little longer than the column ("What Quillora knows about you") would leave
    // its last word alone on a second line: the column widens for it, up to 240 of the card's
    // 600, so the values keep most of the row. Only a longer one wraps.
    constexpr int widest = 240;
    int width = F::labelWidth;
    for (const SettingsFactRowView *row : std::as_const(m_rows)) {
        const QLabel *label = row->labelLabel();
        width = std::max(width, label->fontMetrics().horizontalAdvance(label->text()) + 1);
    }
    width = std::min(width, widest);
    for (SettingsFactRowView *row : std::as_const(m_rows))
        row->setLabelWidth(width);
}

void SettingsFactCard::setRow(qsizetype index, const SettingsFactRow &row)
{
    if (index < 0 || index >= m_rows.size())
        return;
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    SettingsFactRowView *old = m_rows[index];
    auto *fresh = new SettingsFactRowView(row, this);
    // The layout hands back the old row's item; it is ours to delete.
    delete layout->replaceWidget(old, fresh);
    old->deleteLater();
    old->hide();
    m_rows[index] = fresh;
    fitLabels();
    fresh->show();
}

} // namespace Quillora

#include "moc_SettingsFactCard.cpp"
