/*
 * Supplies the pieces settings pages are put together from: titled groups, wrapped text of limited
 * width, a card of ruled rows and a thin painted mark. The text helper relies on an event filter
 * that keeps each label as tall as its wrapped text. The card keeps its layout and its list of
 * rows in step, since the list decides where rules go.
 */
#include "app/Settings/Pages/PageBlocks.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Rules.h"
#include "app/Settings/SettingsIndexView.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtCore/QEvent>
#include <QtWidgets/QLabel>

namespace Quillora {

namespace PageBlocks {

QVBoxLayout *block(QVBoxLayout *page, const QString &title)
{
    auto *group = new QWidget;
    group->setAccessibleName(title);
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(makeSectionHeading(title));
    page->addWidget(group);
    return column;
}

// The returned row has no parent yet; the caller must add it to a layout, which then gives the
// label its parent widget.
QHBoxLayout *note(const QString &text, style::TypeStyle type, const style::Pair &color, int measure,
                  QLabel **label)
{
    auto *view = new TokenLabel(text, type, color);
    view->setWordWrap(true);
    view->setMaximumWidth(measure);
    view->setTextInteractionFlags(Qt::NoTextInteraction);
    keepWrappedHeight(view);
    if (label)
        *label = view;
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(view, 1);
    row->addStretch(0);
    return row;
}

namespace {

class WrappedHeight final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            auto *label = static_cast<QLabel *>(watched);
            const int needed = label->heightForWidth(label->width());
            // heightForWidth() is negative for a label without height for width, which is left
            // alone. The minimum is set anew at each width, so it also shrinks when a wider label
            // needs fewer lines.
            if (needed > 0 && needed != label->minimumHeight())
                label->setMinimumHeight(needed);
        }
        return false;
    }
};

} // namespace

void keepWrappedHeight(QLabel *label)
{
    // The filter is a child of the label and is deleted with it.
    label->installEventFilter(new WrappedHeight(label));
}

} // namespace PageBlocks

RowCard::RowCard(QWidget *parent)
    : Ground(Ground::Kind::Card, 12, parent)
    , m_stack(new QVBoxLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
}

void RowCard::addRow(QWidget *row)
{
    // Each row but the first brings the rule above it, so three rows have two rules.
    if (!m_rows.isEmpty()) {
        auto *rule = new QWidget(this);
        rule->setObjectName(QStringLiteral("rowRule"));
        auto *inset = new QHBoxLayout(rule);
        inset->setContentsMargins(16, 0, 0, 0);
        inset->addWidget(new Hairline(Qt::Horizontal, rule));
        m_stack->addWidget(rule);
    }
    row->setParent(this);
    m_stack->addWidget(row);
    m_rows << row;
}

void RowCard::clear()
{
    while (QLayoutItem *item = m_stack->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the card at once (a row's own button may be what asked for the clearing).
            widget->hide();
            // Detaching also keeps ruleCount() from finding rules that still wait for deletion.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_rows.clear();
}

int RowCard::ruleCount() const
{
    int count = 0;
    for (QWidget *child :
         findChildren<QWidget *>(QStringLiteral("rowRule"), Qt::FindDirectChildrenOnly))
        count += child->isHidden() ? 0 : 1;
    return count;
}

MarkBar::MarkBar(const style::Pair &color, double opacity, QWidget *parent)
    : QWidget(parent)
    , m_color(&color)
    , m_opacity(opacity)
{
    setFixedSize(2, 32);
}

QSize MarkBar::sizeHint() const
{
    return QSize(2, 32);
}

void MarkBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor ink = Look::color(*m_color);
    // Scales the colour's own alpha: 0.8 at an opacity of 0.5 is drawn at 0.4.
    ink.setAlphaF(ink.alphaF() * m_opacity);
    p.setBrush(ink);
    const double w = LeadingRule::width();
    p.drawRect(QRectF((width() - w) / 2, 0, w, height()));
}

} // namespace Quillora

#include "moc_PageBlocks.cpp"
