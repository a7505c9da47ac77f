#pragma once

#include "Base/Clock.h"
#include "Base/NotNull.h"
#include "Base/NotNullFunction.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace Quillora {

class Workspace;

// Types a text into another running application: asks the desktop to bring it forward, then
// checks every 50 ms whether it is in front and types the text there through `insert` once it is.
// When it has gone, or is still not in front after 20 checks (about a second), nothing is typed:
// typing into whatever else is in front would put the words where the user never meant them.
// A new send replaces one still waiting. Main thread only.
class SelectionSender final : public QObject {
    Q_OBJECT
public:
    static constexpr double checkInterval = 0.05;
    static constexpr int lastAttempt = 19;

    struct Parts {
        SharedNotNull<Workspace> workspace;
        SharedNotNull<Clock> clock;
        // The dictation's own way of typing at the caret of the front application; true when the
        // text went in.
        NotNullFunction<bool(const QString &text)> insert;
    };

    explicit SelectionSender(Parts parts, QObject *parent = nullptr);
    ~SelectionSender() override;

    void send(const QString &bundleID, const QString &text);

Q_SIGNALS:
    // The text was typed into the application.
    void sent(const QString &bundleID);
    // Nothing was typed; why, in words for the log.
    void gaveUp(const QString &bundleID, const QString &reason);

private:
    bool isInFront(const QString &bundleID) const;
    void check(const QString &bundleID, const QString &text, int attempt);
    void type(const QString &bundleID, const QString &text);
    void giveUp(const QString &bundleID, const QString &reason);

    Parts m_parts;
    ClockTimer m_wait;
};

} // namespace Quillora
