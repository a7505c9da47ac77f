/*
 * Limits how often a notice appears, words refusals and places the notice slab beside the pill.
 * The budget store reads its counts once at construction, then answers from memory and saves after
 * each showing it grants. The placement functions are pure; frame() needs the slab's height
 * beforehand, because it centres or offsets by it.
 */
#include "Pill/Notices.h"

#include "Base/Json.h"
#include "Interface/Strings.h"

#include <QtCore/QJsonDocument>

#include <algorithm>
#include <cmath>

namespace Quillora {

// Asking uses up a showing, so call it only when a yes will be acted on.
bool NoticeBudget::shouldShow()
{
    if (m_shown >= m_limit)
        return false;
    ++m_shown;
    return true;
}

QHash<QString, NoticeBudget> NoticeBudgetStore::decode(const QByteArray &bytes)
{
    const QJsonObject root = Json::parseObject(bytes);
    QHash<QString, NoticeBudget> budgets;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QJsonObject member = Json::toObject(it.value());
        const QJsonValue shown = member.value(QStringLiteral("shown"));
        // A missing or null count means never shown. The limit is not read from the file; each
        // entry gets the default.
        const int count = shown.isUndefined() || shown.isNull() ? 0 : Json::toInt(shown);
        budgets.insert(it.key(), NoticeBudget(NoticeBudget::defaultLimit, count));
    }
    return budgets;
}

NoticeBudgetStore::NoticeBudgetStore(QString directory)
    : m_file(std::move(directory), fileName, {},
             [](const QByteArray &bytes) { (void)decode(bytes); })
{
    m_budgets = m_file.load(&NoticeBudgetStore::decode, QHash<QString, NoticeBudget>()).value;
}

int NoticeBudgetStore::shown(const QString &key) const
{
    const auto it = m_budgets.constFind(key);
    return it == m_budgets.cend() ? 0 : it->shown();
}

bool NoticeBudgetStore::shouldShow(const QString &key)
{
    auto it = m_budgets.find(key);
    if (it == m_budgets.end())
        it = m_budgets.insert(key, NoticeBudget());
    // A spent budget returns before the save, so refusals do not touch the file.
    if (!it->shouldShow())
        return false;
    QJsonObject root;
    // Writes the counts of all keys, not only the one that changed.
    for (auto b = m_budgets.cbegin(); b != m_budgets.cend(); ++b)
        root.insert(b.key(), QJsonObject { { QStringLiteral("shown"), b->shown() } });
    try {
        m_file.save(Json::serializeCompact(root));
    } catch (const Error &) {
        // Logged by the file store; the counts in memory still limit this run.
    }
    return true;
}

RefusalNotice RefusalNotice::forRefusal(const std::optional<QString> &code)
{
    return { Strings::forErrorCode(code) };
}

namespace NoticePlacement {

double height(double textHeight, double lineHeight)
{
    // Rounds the line height up before multiplying, so the cap holds whole lines; a height of 14.2
    // counts as 15 per line. The 16 is added after the cap, so it does not eat into the text.
    return std::max(minimumHeight,
                    std::min(std::ceil(textHeight), maximumLines * std::ceil(lineHeight)) + 16);
}

QRectF frame(const QRectF &pill, PillEdge edge, double h, const QRectF &visible)
{
    // y upward: top() is the lowest y, bottom() the highest.
    double x = 0;
    double y = 0;
    switch (edge) {
    case PillEdge::bottom:
        x = pill.center().x() - width / 2;
        y = pill.bottom() + gap;
        break;
    case PillEdge::top:
        x = pill.center().x() - width / 2;
        // The slab's origin is its lowest y, so its own height comes off as well as the gap.
        y = pill.top() - h - gap;
        break;
    case PillEdge::left:
        x = pill.right() + gap;
        y = pill.center().y() - h / 2;
        break;
    case PillEdge::right:
        x = pill.left() - width - gap;
        y = pill.center().y() - h / 2;
        break;
    }
    // A pill near a corner would push the slab off its display: keep it on the visible frame.
    if (visible.width() > 0 && visible.height() > 0) {
        // The inner max keeps the clamp's upper bound from falling below its lower one, which
        // std::clamp does not allow. A slab wider than the visible frame is thus aligned to its
        // left side.
        x = std::clamp(x, visible.left(), std::max(visible.left(), visible.right() - width));
        y = std::clamp(y, visible.top(), std::max(visible.top(), visible.bottom() - h));
    }
    return { x, y, width, h };
}

} // namespace NoticePlacement

} // namespace Quillora
