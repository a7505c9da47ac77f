/*
 * Holds two panels and shows one of them: the instructions for the requirement the store is
 * guiding, or a short confirmation once the store reports it met. The store keeps the guide's
 * state; its two signals run refresh(), which rewrites the texts, rebuilds the numbered steps,
 * switches the panels and starts or stops the pause timer. When the pause runs out,
 * finishConfirmation() leaves the guide as confirmed and advances the onboarding. The Back button
 * and Escape leave it as unconfirmed and do not advance.
 */
#include "app/Onboarding/GuideCardView.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Rules.h"
#include "Onboarding/ReadinessStore.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtGui/QShortcut>

using namespace Qt::StringLiterals;

namespace Quillora {

GuideCardView::GuideCardView(ReadinessStore &store, const SettingsWords &words, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_words(words)
{
    const auto &s = style::surface();
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);

    // Both panels are built once and stay in the outer layout; refresh() shows one and hides the
    // other, so the shown one gets the room.
    m_instructions = new QWidget(this);
    auto *column = new QVBoxLayout(m_instructions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new LeadingRule(12, s.ruleIdle, m_instructions));
    header->addWidget(
        new TokenLabel(u"WAITING"_s, style::TypeStyle::Caption, s.textQuiet, m_instructions));
    header->addStretch(1);
    m_title = new TokenLabel(QString(), style::TypeStyle::Caption, s.textQuiet, m_instructions);
    header->addWidget(m_title);
    auto *back
        = new TextButton(u"Back"_s, TextButton::quiet(style::TypeStyle::Caption), m_instructions);
    back->setAccessibleName(u"Back to the full window"_s);
    back->setToolTip(u"Back to the full window"_s);
    m_return = back;
    header->addWidget(back);
    column->addLayout(header);
    m_steps = new QWidget(m_instructions);
    auto *steps = new QVBoxLayout(m_steps);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(8);
    column->addWidget(m_steps);
    m_command = new TokenLabel(QString(), style::TypeStyle::Mono, s.textPrimary, m_instructions);
    // The command can be selected with the mouse, so the user can copy it from the card into a
    // terminal.
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_command);
    column->addStretch(1);
    outer->addWidget(m_instructions);

    m_confirmed = new QWidget(this);
    auto *confirmed = new QHBoxLayout(m_confirmed);
    confirmed->setContentsMargins(0, 0, 0, 0);
    confirmed->setSpacing(12);
    confirmed->addWidget(new LeadingRule(26, s.ruleActive, m_confirmed), 0, Qt::AlignTop);
    auto *words2 = new QVBoxLayout;
    words2->setSpacing(4);
    words2->addWidget(
        new TokenLabel(u"Got it."_s, style::TypeStyle::Title, s.textPrimary, m_confirmed));
    m_confirmedTitle
        = new TokenLabel(QString(), style::TypeStyle::Secondary, s.textQuiet, m_confirmed);
    words2->addWidget(m_confirmedTitle);
    words2->addStretch(1);
    confirmed->addLayout(words2);
    confirmed->addStretch(1);
    outer->addWidget(m_confirmed);

    m_confirmation = new QTimer(this);
    m_confirmation->setSingleShot(true);
    m_confirmation->setInterval(confirmationMs);
    connect(m_confirmation, &QTimer::timeout, this, &GuideCardView::finishConfirmation);
    connect(back, &QAbstractButton::clicked, this, [this] { m_store.exitGuideMode(false); });
    // Escape leaves the guide wherever the focus is in the card's window.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The default context would need the focus on the card or one of its children to be exactly
    // where the shortcut looks; the window context works from anywhere in the active window.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { m_store.exitGuideMode(false); });
    connect(&m_store, &ReadinessStore::guideConfirmedChanged, this, &GuideCardView::refresh);
    connect(&m_store, &ReadinessStore::guideRequirementChanged, this, &GuideCardView::refresh);
    // Fills the empty labels, and starts the pause at once if the store is already confirmed when
    // the card is made.
    refresh();
}

void GuideCardView::finishConfirmation()
{
    // Escape during the pause ended the guide unconfirmed: then nothing more happens.
    if (!m_store.guideConfirmed() || !m_store.guideRequirement())
        return;
    // The guide is left before the onboarding advances, so the step change does not happen while
    // the store is still guiding the old requirement.
    m_store.exitGuideMode(true);
    m_store.advance();
}

QLabel *GuideCardView::titleLabel() const
{
    return m_title;
}

QLabel *GuideCardView::commandLabel() const
{
    return m_command;
}

// Asks about visibility relative to the card, so the answer is right even while the card itself is
// not on screen.
bool GuideCardView::showsConfirmation() const
{
    return m_confirmed->isVisibleTo(this);
}

QStringList GuideCardView::steps() const
{
    const std::optional<Requirement> requirement = m_store.guideRequirement();
    if (!requirement)
        return {};
    return RequirementCopy::guideSteps(*requirement, false, m_words);
}

// Can run at any time and any number of times: everything shown is derived from the store again.
// Without a requirement the titles are empty, the command is hidden and no steps are listed.
void GuideCardView::refresh()
{
    const auto &s = style::surface();
    const std::optional<Requirement> requirement = m_store.guideRequirement();
    const QString title = requirement ? requirementTitle(*requirement) : QString();
    m_title->setText(title);
    m_confirmedTitle->setText(title);
    const QString command = requirement ? LinuxReadiness::installCommand(*requirement) : QString();
    m_command->setText(command);
    m_command->setVisible(!command.isEmpty());
    QLayout *layout = m_steps->layout();
    // takeAt() hands over the item but not the widgets in it, so both are deleted here. Each step
    // is a nested row: its labels belong to the steps widget, not to the row, and would stay on
    // the card if only the layout were deleted. For a row item->widget() is null, and deleting
    // null does nothing.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *inner = item->layout())
            while (QLayoutItem *child = inner->takeAt(0)) {
                delete child->widget();
                delete child;
            }
        delete item->widget();
        delete item;
    }
    const QStringList list = steps();
    for (int i = 0; i < list.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        // Body ink: the quiet ink is too faint for the small digits on the card's ground.
        auto *number
            = new TokenLabel(QString::number(i + 1), style::TypeStyle::Mono, s.textBody, m_steps);
        number->setFixedWidth(16);
        row->addWidget(number, 0, Qt::AlignTop);
        auto *text = new TokenLabel(list[i], style::TypeStyle::Secondary, s.textBody, m_steps);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        static_cast<QVBoxLayout *>(layout)->addLayout(row);
    }
    const bool confirmed = m_store.guideConfirmed();
    m_instructions->setVisible(!confirmed);
    m_confirmed->setVisible(confirmed);
    // A running pause is not restarted. If a second signal arrives 800 ms into the 1200, the
    // window still returns at 1200 and not at 2000.
    if (confirmed && !m_confirmation->isActive())
        m_confirmation->start();
    // Stopped when the confirmation is withdrawn, so an old pause cannot end a guide that is
    // waiting again.
    if (!confirmed)
        m_confirmation->stop();
}

void GuideCardView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto &s = style::surface();
    // Inset by half a pixel so that the 1-pixel pen, centred on the path, covers one whole pixel:
    // a left edge at 0.5 is drawn from 0 to 1.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(Paint::rounded(frame, 12), Look::color(s.railGround));
    // The paper grain over the ground, inside the card's corners.
    p.save();
    p.setClipPath(Paint::rounded(frame, 12));
    Paint::grain(p, frame);
    // The clip ends before the edge is stroked; it runs along the middle of that stroke and would
    // cut off its outer half.
    p.restore();
    QLinearGradient edge(frame.topLeft(), frame.bottomLeft());
    edge.setColorAt(0, Look::color(s.edgeTop));
    edge.setColorAt(1, Look::color(s.edgeMid));
    p.setPen(QPen(QBrush(edge), 1));
    p.drawPath(Paint::rounded(frame, 12));
}

// Leaves the guide just as the shortcut does when Escape reaches the card as a key event; other
// keys go on to the base class.
void GuideCardView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_store.exitGuideMode(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace Quillora

#include "moc_GuideCardView.cpp"
