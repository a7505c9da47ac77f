/*
 * Carries a text to another application through a chain of single timers: send() types at once or
 * requests activation, then check() reschedules itself until the application is in front or the
 * attempts run out. A send that runs to its end emits one signal, sent or gaveUp; a replaced or
 * empty one emits neither.
 */
#include "app/Engines/Insertion/SelectionSender.h"

#include "Workspace.h"

#include "Base/Assert.h"

using namespace Qt::StringLiterals;

namespace Quillora {

SelectionSender::SelectionSender(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
}

SelectionSender::~SelectionSender()
{
    m_wait.cancel();
}

void SelectionSender::send(const QString &bundleID, const QString &text)
{
    // Cancelled before the empty check, so sending an empty text also drops a send still waiting.
    m_wait.cancel();
    if (text.isEmpty())
        return;
    if (isInFront(bundleID)) {
        type(bundleID, text);
        return;
    }
    if (m_parts.workspace->activate(bundleID) != ActionResult::ok) {
        giveUp(bundleID, u"the application has no window to bring forward"_s);
        return;
    }
    m_wait = m_parts.clock->schedule(checkInterval, this,
                                     [this, bundleID, text] { check(bundleID, text, 0); });
}

bool SelectionSender::isInFront(const QString &bundleID) const
{
    // With no front application known, the answer is false and the wait goes on.
    const auto front = m_parts.workspace->frontApplication();
    return front && front->bundleID == bundleID;
}

void SelectionSender::check(const QString &bundleID, const QString &text, int attempt)
{
    if (isInFront(bundleID)) {
        type(bundleID, text);
        return;
    }
    // Attempts run from 0 to 19; the last check comes about 20 × 0.05 = 1 second after activation.
    if (attempt >= lastAttempt) {
        giveUp(bundleID, u"the application did not come to the front"_s);
        return;
    }
    m_wait = m_parts.clock->schedule(checkInterval, this, [this, bundleID, text, attempt] {
        check(bundleID, text, attempt + 1);
    });
}

void SelectionSender::type(const QString &bundleID, const QString &text)
{
    // Both callers have just seen the application in front, within the same call.
    if (!m_parts.insert(text)) {
        giveUp(bundleID, u"the application took no text"_s);
        return;
    }
    Q_EMIT sent(bundleID);
}

void SelectionSender::giveUp(const QString &bundleID, const QString &reason)
{
    qCInfo(lcQuillora).noquote() << "Nothing was sent to" << bundleID << "because" << reason;
    Q_EMIT gaveUp(bundleID, reason);
}

} // namespace Quillora

#include "moc_SelectionSender.cpp"
