/*
 * Shows one practice dictation as the bridge reports it: a pill, a well with the spoken text, a
 * receipt of figures, and a hint or a note beneath. The bridge's changed signal and a half-second
 * timer both lead to refresh, which reads the bridge afresh and updates the widgets from it. Of
 * its own the view keeps the time waited, which feeds the hint, and the hint text on show, which
 * spares rebuilding the notice. The receipt runs its own fade: refresh hands it seven texts or
 * none, and it works out whether to appear, swap its texts or fade away.
 */
#include "app/Onboarding/PracticeView.h"

#include "app/Kit/Buttons.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Fade.h"
#include "app/Kit/Rules.h"
#include "app/Onboarding/FaultNotice.h"
#include "Onboarding/PracticeBridge.h"
#include "Onboarding/ReadinessStore.h"

#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// A fade of the receipt, shortened under reduced motion.
int fadeMs()
{
    constexpr int receiptFadeMs = 200;
    // Multiplying before dividing keeps this in whole numbers: 200 * 3 / 5 gives 120 ms, whereas 3
    // / 5 on its own would be 0.
    return Look::options().reduceMotion ? receiptFadeMs * 3 / 5 : receiptFadeMs;
}

} // namespace

PracticeReceipt::PracticeReceipt(QWidget *parent)
    : QWidget(parent)
    , m_fade(new Fade(this, 0))
{
    const auto &s = style::surface();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The figures stand out; what they count stays quiet. The monospaced face keeps the digits
    // of one width.
    for (int i = 0; i < 7; ++i) {
        // Places 0 and 3 hold the word count and the latency, 2 and 5 the dots; receiptParts must
        // keep this order.
        const bool figure = i == 0 || i == 3;
        auto *part = new TokenLabel(QString(), style::TypeStyle::Mono,
                                    figure ? s.textPrimary : s.textQuiet, this);
        // A mid-dot is a speck at the text's weight: in bold its core takes the full colour.
        if (i == 2 || i == 5) {
            QFont heavier = part->font();
            heavier.setBold(true);
            part->setTokenFont(heavier);
        }
        row->addWidget(part, 0, Qt::AlignVCenter);
        m_parts.append(part);
    }
    row->addStretch(1);
    auto *opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(0);
    setGraphicsEffect(opacity);
    // A fade-in also starts from 0, so the value alone can't decide on hiding. The target tells a
    // finished fade-out from a fade-in that has just begun.
    connect(m_fade, &Fade::valueChanged, this, [this, opacity](double value) {
        opacity->setOpacity(value);
        if (value <= 0 && m_fade->target() <= 0)
            hide();
    });
    hide();
}

void PracticeReceipt::showParts(const QStringList &parts)
{
    // Any list that isn't exactly seven long counts as no receipt, which also keeps the fixed
    // indices below within range.
    const QString text = parts.size() == 7 ? parts.mid(0, 2).join(u' ') + u' ' + parts.at(2) + u' '
            + parts.mid(3, 2).join(u' ') + u' ' + parts.at(5) + u' ' + parts.at(6)
                                           : QString();
    // The labels are left alone when the receipt goes, so the old figures stay readable while they
    // fade out; only m_text and the accessible name empty at once.
    if (!text.isEmpty()) {
        for (qsizetype i = 0; i < m_parts.size(); ++i)
            m_parts[i]->setText(parts.at(i));
    }
    setAccessibleName(text);
    const bool appearing = !text.isEmpty() && m_text.isEmpty();
    m_text = text;
    if (text.isEmpty()) {
        if (isVisibleTo(parentWidget()))
            m_fade->setTarget(0, fadeMs());
        return;
    }
    setVisible(true);
    // New figures on a receipt already shown replace the old ones without a fade. A result that
    // comes during a fade-out finds m_text empty, so it turns the fade back towards 1.
    if (appearing || m_fade->target() < 1)
        m_fade->setTarget(1, fadeMs());
}

QString PracticeReceipt::text() const
{
    return m_text;
}

PracticeView::PracticeView(const OnboardingEnvironment &environment, QWidget *parent)
    : OnboardingScreen(environment, OnboardingStep::tryIt, parent)
{
    const auto &s = style::surface();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    m_stage = makeStage(m_env, 200, this);
    column->addWidget(m_stage);

    m_well = new Ground(Ground::Kind::Well, 12, this);
    m_well->setMaximumWidth(600);
    m_well->setMinimumHeight(120);
    auto *inside = new QVBoxLayout(m_well);
    inside->setContentsMargins(16, 16, 16, 16);
    m_text = new TokenLabel(QString(), style::TypeStyle::Body, s.textQuiet, m_well);
    m_text->setWordWrap(true);
    m_text->setMaximumWidth(496);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    inside->addWidget(m_text);
    inside->addStretch(1);
    column->addWidget(m_well);

    m_receipt = new PracticeReceipt(this);
    column->addWidget(m_receipt);
    m_hintSlot = new QWidget(this);
    auto *slot = new QVBoxLayout(m_hintSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_hintSlot);
    m_detached = makeQuiet(u"The live pipeline isn't attached to this screen yet — dictate in "
                           "any app to try it, or continue."_s);
    column->addWidget(m_detached);
    makePrimary(u"Continue"_s);
    column->addWidget(m_primary, 0, Qt::AlignLeft);
    column->addStretch(1);
    connect(m_primary, &QAbstractButton::clicked, this, [this] { m_env.store.advance(); });

    // Every entry into the step starts a new run: nothing of an earlier one carries over.
    m_env.bridge.reset();
    // Connected after the reset, so the reset itself doesn't call refresh on this view; the call
    // at the end of the constructor does the first fill.
    connect(&m_env.bridge, &PracticeBridge::changed, this, &PracticeView::refresh);
    m_wait = new QTimer(this);
    m_wait->setInterval(int(waitStep * 1000));
    connect(m_wait, &QTimer::timeout, this, &PracticeView::tick);
    m_wait->start();
    refresh();
}

QLabel *PracticeView::transcript() const
{
    return m_text;
}

QLabel *PracticeView::detachedNote() const
{
    return m_detached;
}

void PracticeView::tick()
{
    // Once there is a result the wait is over: the timer stops before another step is added, so
    // m_waited keeps its last value. Without one, three ticks make it 1.5 seconds.
    if (m_env.bridge.lastResult()) {
        m_wait->stop();
        return;
    }
    m_waited += waitStep;
    refresh();
}

PillState PracticeView::pillState() const
{
    const PracticeBridge &bridge = m_env.bridge;
    // Held in practice, the pill shows its hands-free look.
    if (bridge.isConnected() && bridge.isKeyDown())
        return PillState::locked();
    return PillState::idle();
}

QString PracticeView::displayText() const
{
    // A result wins over the preview even when it is empty; refresh then shows the placeholder.
    return m_env.bridge.lastResult().value_or(m_env.bridge.preview());
}

int PracticeView::wordCount(const QString &text)
{
    // Only the space character separates words, and a run of spaces counts once: "send  it now"
    // gives 3.
    return int(text.split(u' ', Qt::SkipEmptyParts).size());
}

QStringList PracticeView::receiptParts() const
{
    const PracticeBridge &bridge = m_env.bridge;
    // An empty result is still a result for tick and hint, but it earns no receipt.
    if (!bridge.lastResult() || bridge.lastResult()->isEmpty())
        return {};
    const std::optional<int> latency = bridge.lastLatencyMilliseconds();
    // A missing latency becomes a dash rather than a shorter list, because showParts accepts seven
    // texts or nothing.
    return { QString::number(wordCount(*bridge.lastResult())), u"words"_s, u"·"_s,
             latency ? QString::number(*latency) : u"—"_s,     u"ms"_s,    u"·"_s,
             bridge.wasPolished() ? u"polished"_s : u"raw"_s };
}

QString PracticeView::receiptText() const
{
    const QStringList parts = receiptParts();
    if (parts.isEmpty())
        return {};
    return parts.mid(0, 2).join(u' ') + u' ' + parts.at(2) + u' ' + parts.mid(3, 2).join(u' ')
        + u' ' + parts.at(5) + u' ' + parts.at(6);
}

std::optional<QString> PracticeView::hint() const
{
    const PracticeBridge &bridge = m_env.bridge;
    return OnboardingCopy::practiceHint(bridge.failedAttempts(), m_waited, bridge.diagnosis(),
                                        bridge.lastResult().has_value());
}

void PracticeView::refresh()
{
    const auto &s = style::surface();
    const PracticeBridge &bridge = m_env.bridge;
    const bool connected = bridge.isConnected();
    // The stage callback is optional. Without a connection it gets no level at all, which is
    // distinct from a level of 0.
    if (m_env.pillStage.show)
        m_env.pillStage.show(m_stage, pillState(),
                             connected ? std::optional<float>(bridge.inputLevel()) : std::nullopt);
    m_well->setFocused(bridge.isKeyDown());
    const QString text = displayText();
    if (text.isEmpty()) {
        m_text->setText(u"Your words land here."_s);
        // Quiet rather than disabled: the placeholder must still be read.
        m_text->setToken(s.textQuiet);
    } else {
        m_text->setText(text);
        m_text->setToken(bridge.lastResult() ? s.textPrimary : s.textQuiet);
    }
    m_receipt->showParts(receiptParts());

    const std::optional<QString> shownHint = hint();
    // The notice is rebuilt only when its text changes, since refresh runs on every tick and
    // bridge change and would otherwise replace the button while the user reaches for it. The
    // second test covers a hint with empty text, which equals the initial m_hintShown although no
    // notice exists yet.
    if (shownHint.value_or(QString()) != m_hintShown || (shownHint && !m_hintNotice)) {
        delete m_hintNotice;
        m_hintNotice = nullptr;
        m_hintShown = shownHint.value_or(QString());
        if (shownHint) {
            m_hintNotice = new FaultNotice(
                *shownHint, u"Back to key setup"_s, [this] { m_env.store.goBack(); }, m_hintSlot);
            m_hintSlot->layout()->addWidget(m_hintNotice);
        }
    }
    // A hint takes precedence: the note appears only while the bridge is disconnected and no hint
    // is on show.
    m_detached->setVisible(!shownHint && !connected);
}

} // namespace Quillora

#include "moc_PracticeView.cpp"
