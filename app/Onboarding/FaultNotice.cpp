/*
 * Lays out a wrapping sentence with an optional button below it on a raised ground, and paints a
 * fault-coloured bar down the left edge.
 */
#include "app/Onboarding/FaultNotice.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

namespace Quillora {

FaultNotice::FaultNotice(const QString &text, const QString &actionLabel,
                         std::function<void()> action, QWidget *parent)
    : Ground(Ground::Kind::Raised, 12, parent)
{
    setMaximumWidth(600);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    // The left margin of 2 keeps the contents clear of the bar, which is at most 2 wide.
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto *label = new TokenLabel(text, style::TypeStyle::Body, style::surface().textBody, this);
    label->setWordWrap(true);
    label->setMaximumWidth(496);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    m_text = label;
    column->addWidget(label);
    // Both a label and a callable action are needed; with either missing no button is made and
    // actionButton() stays null.
    if (!actionLabel.isEmpty() && action) {
        m_button = new TextButton(actionLabel, TextButton::secondary(), this);
        m_button->setAccessibleName(actionLabel);
        connect(m_button, &QAbstractButton::clicked, this, [action] { action(); });
        column->addWidget(m_button, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);
}

void FaultNotice::paintEvent(QPaintEvent *event)
{
    // The ground is painted first, since it would otherwise cover the bar.
    Ground::paintEvent(event);
    QPainter p(this);
    const double bar = Look::isPaper() ? 1.5 : 2.0;
    p.fillRect(QRectF(0, 0, bar, height()), Look::color(style::surface().fault));
}

} // namespace Quillora

#include "moc_FaultNotice.cpp"
