#pragma once

#include "Polish/PolishContext.h"
#include "Polish/PolishGuard.h"
#include "Dictation/PolishPreview.h"
#include "Polish/PolishService.h"
#include "Dictation/TranscriptModels.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

// Polishes a dictation while the user is still speaking: every final transcript segment is sent
// to the polisher at once, in its own task, and vetted by the guard when its output is complete.
// Publishes a preview after every change (the deltas that arrive together are one change) and,
// at the end, joins the polished segments. A segment
// whose rewrite is rejected or whose polish fails keeps its raw words; when translating, such a
// segment triggers one re-polish of the whole transcript.
//
// One per dictation, main thread only, never reused. It never throws to its caller. The polish
// tasks keep the coordinator's state alive, so dropping the coordinator before finish() is safe
// (the tasks run to their end and their results are discarded).
class LivePolishCoordinator final {
public:
    using PreviewCallback = std::function<void(const PolishPreview &)>;
    using DiagnosticCallback = std::function<void(const QString &)>;
    // The service's refusal code, or nullopt for a failure without one.
    using RefusalCallback = std::function<void(const std::optional<QString> &)>;

    LivePolishCoordinator(std::shared_ptr<PolishService> polisher, PolishContext context,
                          PreviewCallback onPreview, DiagnosticCallback onDiagnostic,
                          RefusalCallback onRefusal);
    ~LivePolishCoordinator();

    LivePolishCoordinator(const LivePolishCoordinator &) = delete;
    LivePolishCoordinator &operator=(const LivePolishCoordinator &) = delete;

    // Takes one transcript update and returns at once; a final one starts its polish.
    void apply(const TranscriptUpdate &update);

    // Every rejection so far, in order.
    QList<PolishRejection> refusals() const;

    // Waits for every polish (also those started while it waits), joins, repairs a translation
    // when needed, and returns the text to insert (possibly empty).
    QCoro::Task<QString> finish();

    // Joins polished parts: a newline where either side of the seam is a list line or already a
    // line break, a single space otherwise.
    static QString join(const QStringList &parts);
    // A bulleted ("- x", "• x", …) or numbered ("1. x", "2) x") line, after trimming horizontal
    // white space.
    static bool isListLine(QStringView line);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace Quillora
