#pragma once

#include "Dictation/TranscriptModels.h"

#include <QtCore/QStringList>

#include <optional>
#include <vector>

namespace Quillora {

// Turns a recogniser's ever-revised cumulative hypothesis into settled segments that are never
// taken back and one pending tail. It remembers the words already settled, finds where they end
// in each new hypothesis even when the recogniser changed them slightly, and settles the tail once
// it stays unchanged for the quiet interval, or at the end of the session.
class PartialStabilizer final {
public:
    explicit PartialStabilizer(double quietInterval = 0.9)
        : m_quietInterval(quietInterval)
    {
    }

    // A new cumulative transcript, or a tick with the last one; `time` in the caller's seconds.
    std::vector<TranscriptUpdate> ingest(const QString &cumulative, double time);
    // The session ends: settles what is pending, or clears a tail that is no longer there.
    std::vector<TranscriptUpdate> flush(const QString &cumulative);

    // How many leading words of `cumulative` stand for `finalized` (both normalised).
    static int alignmentBoundary(const QStringList &finalized, const QStringList &cumulative);
    static bool differsByAtMostOneCharacterEdit(const QString &a, const QString &b);
    static int substitutionCost(const QString &finalized, const QString &current);
    static QString normalized(const QString &word);

    QString pendingText(const QString &cumulative) const;

private:
    std::vector<TranscriptUpdate> finalize(const QString &cumulative);

    double m_quietInterval;
    QString m_lastEmittedPending;
    std::optional<double> m_pendingChangedAt;
    QStringList m_finalizedWords;
};

} // namespace Quillora
