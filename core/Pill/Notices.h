#pragma once

#include "Pill/PillGeometry.h"
#include "Storage/JsonFileStore.h"

#include <QtCore/QHash>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <algorithm>
#include <optional>

namespace Quillora {

// How often one rationed notice was shown, against its lifetime limit.
class NoticeBudget final {
public:
    static constexpr int defaultLimit = 2;

    explicit NoticeBudget(int lifetimeLimit = defaultLimit, int shown = 0)
        : m_shown(shown)
        , m_limit(lifetimeLimit)
    {
    }

    int shown() const { return m_shown; }
    // Counts one showing and answers true while under the limit; otherwise changes nothing.
    bool shouldShow();
    void raiseLimit(int limit) { m_limit = std::max(m_limit, limit); }

private:
    int m_shown;
    int m_limit;
};

// The budgets of the rationed notice kinds, kept in "notice-budgets.json" across launches. The
// application makes one for the life of the process and hands it to every part that shows a
// rationed notice: two stores over the file would each count from what they read at start and
// write over each other.
class NoticeBudgetStore final {
public:
    static inline const QString fileName = QStringLiteral("notice-budgets.json");

    // Reads the file once; a missing or unusable file starts every budget at 0, and an unusable
    // one is kept aside before the first count is written.
    explicit NoticeBudgetStore(QString directory);

    // Counts and saves a showing when the key's budget allows one. A failed write is logged by
    // the file store and otherwise ignored: the counts in memory still hold for this run.
    bool shouldShow(const QString &key);

    int shown(const QString &key) const;
    QString filePath() const { return m_file.path(); }

    // The budgets in the file's form; throws Error when the document as a whole is unusable.
    static QHash<QString, NoticeBudget> decode(const QByteArray &bytes);

private:
    JsonFileStore m_file;
    QHash<QString, NoticeBudget> m_budgets;
};

// A refusal of the Quillora service, worded in the interface language.
struct RefusalNotice {
    QString text;

    static RefusalNotice forRefusal(const std::optional<QString> &code);

    bool operator==(const RefusalNotice &other) const = default;
};

// Where the notice slab stands beside the pill's panel (y-up screen coordinates), 8 points
// away on the side facing the screen's middle, kept inside the display's visible frame.
namespace NoticePlacement {

inline constexpr double width = 260;
inline constexpr double minimumHeight = 32;
inline constexpr double gap = 8;
inline constexpr int maximumLines = 3;

// The slab's height for a text `textHeight` high in lines `lineHeight` high.
double height(double textHeight, double lineHeight);
QRectF frame(const QRectF &pillFrame, PillEdge edge, double height, const QRectF &visibleFrame);

} // namespace NoticePlacement

} // namespace Quillora
