/*
 * Places the pill's panel along a screen edge and remembers that place per screen. A drop is
 * resolved to the nearest edge and a fraction of the free travel along it, and frame turns the
 * pair back into a rectangle, so a place survives a change of screen size. DockLayout holds one
 * placement per screen ID and the active screen, and DockPlacementStore reads and writes it as
 * JSON. In these coordinates y grows upwards: a QRectF's top() is the lower side on screen and
 * bottom() the upper one.
 */
#include "Pill/DockPlacement.h"

#include "Base/Json.h"

#include <QtCore/QJsonDocument>

#include <algorithm>
#include <cmath>

namespace Quillora {

namespace {

double clampedFraction(double value)
{
    // This must come first: comparisons with NaN are false, so NaN would pass through the tests
    // below unchanged. Infinity also lands in the middle, not at an end.
    if (!std::isfinite(value))
        return 0.5;
    if (value <= 0)
        return 0;
    if (value > 1)
        return 1;
    return value;
}

bool frameContains(const QRectF &r, QPointF p)
{
    // The right and bottom() sides are excluded, so a point on a shared border belongs to one
    // screen: with screens spanning 0 to 1920 and 1920 to 3840, x = 1920 is in the second.
    return r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom();
}

} // namespace

std::optional<DockScreen> DockScreen::screenContaining(QPointF point,
                                                       const QList<DockScreen> &screens)
{
    if (screens.isEmpty())
        return std::nullopt;
    for (const DockScreen &screen : screens) {
        if (frameContains(screen.frame, point))
            return screen;
    }
    // Squared distance to the nearest point of the frame, enough for comparing without a square
    // root. For a frame of 1920 by 1080 at the origin, the point (2000, 500) gives dx = 80, dy = 0
    // and so 6400.
    const auto distance = [&](const DockScreen &screen) {
        const QRectF &f = screen.frame;
        const double dx = std::max({ f.left() - point.x(), point.x() - f.right(), 0.0 });
        const double dy = std::max({ f.top() - point.y(), point.y() - f.bottom(), 0.0 });
        return dx * dx + dy * dy;
    };
    const DockScreen *best = &screens.front();
    double bestDistance = distance(*best);
    for (const DockScreen &screen : screens) {
        const double d = distance(screen);
        // Strictly less, so on a tie the earlier screen in the list is kept.
        if (d < bestDistance) {
            best = &screen;
            bestDistance = d;
        }
    }
    return *best;
}

QSizeF DockPanelSize::size(PillEdge edge) const
{
    return isHorizontal(edge) ? QSizeF(alongEdge, depth) : QSizeF(depth, alongEdge);
}

// The constructor and setFraction both pass through clampedFraction, so a fraction from a file or
// a calculation ends up between 0 and 1.
DockPlacement::DockPlacement(PillEdge edge, double fraction, QString screenID)
    : edge(edge)
    , screenID(std::move(screenID))
    , m_fraction(clampedFraction(fraction))
{
}

void DockPlacement::setFraction(double fraction)
{
    m_fraction = clampedFraction(fraction);
}

// The inverse of frame along the edge: it finds how far the panel's near end has moved, as a share
// of the room it has. With a visible width of 1920 from x = 0 and a panel 200 long, travel is
// 1720, and a centre at x = 960 gives (960 - 100) / 1720 = 0.5.
double DockPlacement::fractionForCentre(QPointF centre, PillEdge edge, const DockScreen &screen,
                                        DockPanelSize panel)
{
    const QRectF &vf = screen.visibleFrame;
    const double a = panel.alongEdge;
    double f = 0;
    if (isHorizontal(edge)) {
        const double travel = vf.width() - a;
        // A panel as long as the visible area or longer has no room to move, and dividing by that
        // travel would be meaningless. The negated test also catches NaN.
        if (!(travel > 0))
            return 0.5;
        f = (centre.x() - a / 2 - vf.left()) / travel;
    } else {
        const double travel = vf.height() - a;
        if (!(travel > 0))
            return 0.5;
        // Vertical edges are measured from the upper side downwards, so 0 is the top of the
        // screen. With bottom() at 1000, a visible height of 1000 and a panel of 200, a centre at
        // y = 700 gives (1000 - 100 - 700) / 800 = 0.25.
        f = (vf.bottom() - a / 2 - centre.y()) / travel;
    }
    return clampedFraction(f);
}

DockPlacement DockPlacement::resolve(QPointF dropCentre, const DockScreen &screen,
                                     DockPanelSize panel)
{
    // The edge is judged against the full frame, but the fraction against the visible one, the
    // area in which frame lays the panel out.
    const PillEdge edge = PillGeometry::nearestEdge(dropCentre, screen.frame);
    return DockPlacement(edge, fractionForCentre(dropCentre, edge, screen, panel), screen.id);
}

QRectF DockPlacement::frame(const DockScreen &screen, DockPanelSize panel, bool dockAutoHides) const
{
    const QRectF &vf = screen.visibleFrame;
    const QRectF &f = screen.frame;
    const double a = panel.alongEdge;
    const double d = panel.depth;
    const double extent = isHorizontal(edge) ? vf.width() : vf.height();
    // A panel longer than the visible area gets no travel and is pinned to the start of the edge,
    // where a negative travel would push it out past that start.
    const double travel = extent - a >= 0 ? (extent - a) * m_fraction : 0;
    const double inset = dockAutoHides ? PillGeometry::autoHidingDockInset : 0;
    double x = 0;
    double y = 0;
    switch (edge) {
    case PillEdge::bottom:
        x = vf.left() + travel;
        // The inset applies only where the visible frame reaches the screen's own edge. If
        // something already reserves space there, the visible frame starts further in and the
        // panel needs no extra gap. The left and right edges follow the same rule; the top never
        // gets an inset.
        y = vf.top() + (vf.top() <= f.top() ? inset : 0);
        break;
    case PillEdge::top:
        x = vf.left() + travel;
        y = vf.bottom() - d;
        break;
    case PillEdge::left:
        x = vf.left() + (vf.left() <= f.left() ? inset : 0);
        // Subtracts the panel's length because y names its lower side. Fraction 0.25 with bottom()
        // at 1000, length 200 and travel 200 gives y = 600, a centre at 700, matching
        // fractionForCentre.
        y = vf.bottom() - a - travel;
        break;
    case PillEdge::right:
        x = vf.right() - d - (vf.right() >= f.right() ? inset : 0);
        y = vf.bottom() - a - travel;
        break;
    }
    return { QPointF(x, y), panel.size(edge) };
}

DockLayout::DockLayout(QMap<QString, DockPlacement> placements, QString activeScreenID)
    : m_activeScreenID(std::move(activeScreenID))
{
    for (auto it = placements.cbegin(); it != placements.cend(); ++it) {
        // Keeps the rule that a placement is stored under its own screen ID; entries that break
        // it, possible in a file edited by hand, are dropped.
        if (it.key() == it.value().screenID)
            m_placements.insert(it.key(), it.value());
    }
}

void DockLayout::record(const DockPlacement &placement)
{
    // Replaces an earlier placement for the same screen, and makes that screen the active one, so
    // the last recorded screen is where resolved looks first.
    m_placements.insert(placement.screenID, placement);
    m_activeScreenID = placement.screenID;
}

void DockLayout::forget(const QString &screenID)
{
    m_placements.remove(screenID);
    if (m_activeScreenID == screenID)
        m_activeScreenID.clear();
}

// Moves placements stored under a screen's former ID to its present one and tells the caller
// whether the layout changed. Screens with no former ID, or with the same one, are passed over.
bool DockLayout::carryOverFormerIDs(const QList<DockScreen> &screens)
{
    bool moved = false;
    for (const DockScreen &screen : screens) {
        if (screen.formerID.isEmpty() || screen.formerID == screen.id)
            continue;
        const auto former = m_placements.constFind(screen.formerID);
        if (former == m_placements.cend())
            continue;
        // A placement already stored under the present ID wins; the former entry is removed either
        // way, so a second call with the same screens finds nothing left to move.
        if (!m_placements.contains(screen.id)) {
            DockPlacement placement = *former;
            placement.screenID = screen.id;
            m_placements.insert(screen.id, placement);
        }
        m_placements.remove(screen.formerID);
        if (m_activeScreenID == screen.formerID)
            m_activeScreenID = screen.id;
        moved = true;
    }
    return moved;
}

DockPlacement DockLayout::placement(const DockScreen &screen) const
{
    const auto it = m_placements.constFind(screen.id);
    return it != m_placements.cend() ? *it : DockPlacement::defaultFor(screen.id);
}

// Picks the screen in order of preference: the active one if connected, then the primary, then the
// first in the list. The active ID is not changed, so a disconnected screen is chosen again once
// it returns.
std::optional<std::pair<DockScreen, DockPlacement>>
DockLayout::resolved(const QList<DockScreen> &screens) const
{
    if (screens.isEmpty())
        return std::nullopt;
    const DockScreen *home = nullptr;
    if (!m_activeScreenID.isEmpty()) {
        for (const DockScreen &screen : screens) {
            if (screen.id == m_activeScreenID) {
                home = &screen;
                break;
            }
        }
    }
    if (!home) {
        for (const DockScreen &screen : screens) {
            if (screen.isPrimary) {
                home = &screen;
                break;
            }
        }
    }
    if (!home)
        home = &screens.front();
    return std::make_pair(*home, placement(*home));
}

DockPlacementStore::DockPlacementStore(QString directory)
    : m_file(std::move(directory), fileName)
{
}

std::optional<DockLayout> DockPlacementStore::decode(const QByteArray &bytes)
{
    const QJsonObject root = Json::parseObject(bytes);
    const QJsonValue version = root.value(QStringLiteral("version"));
    // Returning nullopt marks a version this code does not read, which load takes as a newer file.
    // A missing or null version is read as the present format.
    if (!version.isUndefined() && !version.isNull() && Json::toInt64(version) >= 2)
        return std::nullopt;
    QMap<QString, DockPlacement> placements;
    const QJsonValue list = root.value(QStringLiteral("placements"));
    if (!list.isUndefined() && !list.isNull()) {
        const QJsonObject members = Json::toObject(list);
        for (auto it = members.begin(); it != members.end(); ++it) {
            const QJsonObject item = Json::toObject(it.value());
            PillEdge edge = PillEdge::bottom;
            const QJsonValue edgeValue = item.value(QStringLiteral("edge"));
            // An unknown edge name falls back to bottom, as a missing one does, so one odd value
            // does not cost the user the rest of the layout.
            if (!edgeValue.isUndefined() && !edgeValue.isNull())
                edge = pillEdgeFromName(Json::toString(edgeValue)).value_or(PillEdge::bottom);
            double fraction = 0.5;
            const QJsonValue fractionValue = item.value(QStringLiteral("fraction"));
            if (!fractionValue.isUndefined() && !fractionValue.isNull())
                fraction = Json::toDouble(fractionValue);
            const QString screenID = Json::requireString(item, QStringLiteral("screenID"));
            // The key is kept as it stands in the file; the DockLayout constructor below compares
            // it with screenID and drops a mismatch.
            placements.insert(it.key(), DockPlacement(edge, fraction, screenID));
        }
    }
    QString active;
    const QJsonValue activeValue = root.value(QStringLiteral("activeScreenID"));
    if (!activeValue.isUndefined() && !activeValue.isNull())
        active = Json::toString(activeValue);
    return DockLayout(std::move(placements), std::move(active));
}

DockLayout DockPlacementStore::load()
{
    // A newer application wrote the file: run on the empty layout and keep what it wrote.
    const Loaded<std::optional<DockLayout>> loaded
        = m_file.load(&DockPlacementStore::decode, std::optional<DockLayout>(DockLayout()));
    // The fallback handed to load holds a layout, so a missing value after a good read comes from
    // the version check in decode. The flag is set anew on each load and makes save refuse to
    // write.
    m_fileIsNewer = loaded.state == LoadState::ok && !loaded.value;
    return loaded.value.value_or(DockLayout());
}

bool DockPlacementStore::save(const DockLayout &layout)
{
    // What is on disk decides whether it may be written over, also before any load.
    if (!m_file.hasRead())
        load();
    // A newer application wrote this file: run on defaults, and keep what it wrote.
    if (m_fileIsNewer)
        return false;
    QJsonObject placements;
    for (const DockPlacement &placement : layout.placements()) {
        // Keyed by the placement's own screen ID, so the entries pass the constructor's key check
        // when read back.
        placements.insert(placement.screenID,
                          QJsonObject { { QStringLiteral("edge"), pillEdgeName(placement.edge) },
                                        { QStringLiteral("fraction"), placement.fraction() },
                                        { QStringLiteral("screenID"), placement.screenID } });
    }
    QJsonObject root { { QStringLiteral("placements"), placements },
                       { QStringLiteral("version"), DockLayout::schemaVersion } };
    // Left out when there is no active screen; decode reads the absence as an empty ID.
    if (!layout.activeScreenID().isEmpty())
        root.insert(QStringLiteral("activeScreenID"), layout.activeScreenID());
    m_file.save(Json::serialize(root));
    return true;
}

} // namespace Quillora
