#pragma once

#include "Pill/PillGeometry.h"
#include "Storage/JsonFileStore.h"

#include <QtCore/QMap>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>
#include <utility>

// Docking in global screen coordinates with y upward (origin at the primary display's
// bottom-left): a QRectF's top() is its lowest y and bottom() its highest.
namespace Quillora {

// A snapshot of one attached display.
struct DockScreen {
    QString id;
    QRectF frame;
    QRectF visibleFrame; // without panels and docks
    bool isPrimary = false;
    // The name earlier versions gave the display (its connector, model and serial number and its
    // place in the list of displays), under which "dock.json" may still hold its placement; empty
    // when there is none.
    QString formerID {};

    bool operator==(const DockScreen &other) const = default;

    // The first display whose frame holds the point, else the nearest (earlier wins ties).
    static std::optional<DockScreen> screenContaining(QPointF point,
                                                      const QList<DockScreen> &screens);
};

struct DockPanelSize {
    double alongEdge = 0;
    double depth = 0;

    bool operator==(const DockPanelSize &other) const = default;
    QSizeF size(PillEdge edge) const;

    static DockPanelSize pill() { return { PillGeometry::panelLength, PillGeometry::panelDepth }; }
};

// An edge, a position along it (0 to 1; downward on vertical edges) and a display.
class DockPlacement final {
public:
    DockPlacement(PillEdge edge, double fraction, QString screenID);

    static DockPlacement defaultFor(const QString &screenID)
    {
        return DockPlacement(PillEdge::bottom, 0.5, screenID);
    }
    static DockPlacement resolve(QPointF dropCentre, const DockScreen &screen, DockPanelSize panel);
    static double fractionForCentre(QPointF centre, PillEdge edge, const DockScreen &screen,
                                    DockPanelSize panel);

    QRectF frame(const DockScreen &screen, DockPanelSize panel, bool dockAutoHides) const;

    PillEdge edge;
    QString screenID;
    double fraction() const { return m_fraction; }
    // Non-finite values become 0.5; the rest is clamped to 0…1.
    void setFraction(double fraction);

    bool operator==(const DockPlacement &other) const = default;

private:
    double m_fraction = 0.5;
};

// The placement of every display seen, and the one used last.
class DockLayout final {
public:
    static constexpr int schemaVersion = 1;

    DockLayout() = default;
    // Drops entries whose key differs from their placement's display.
    DockLayout(QMap<QString, DockPlacement> placements, QString activeScreenID);

    const QMap<QString, DockPlacement> &placements() const { return m_placements; }
    const QString &activeScreenID() const { return m_activeScreenID; }

    void record(const DockPlacement &placement);
    void forget(const QString &screenID);
    // Moves each placement kept under a display's former name to its name, unless one is kept
    // under that name already, and drops the former name; the display used last follows. Whether
    // anything moved (the layout is then to be saved, so that it moves once).
    bool carryOverFormerIDs(const QList<DockScreen> &screens);
    DockPlacement placement(const DockScreen &screen) const;
    std::optional<std::pair<DockScreen, DockPlacement>>
    resolved(const QList<DockScreen> &screens) const;

    bool operator==(const DockLayout &other) const = default;

private:
    QMap<QString, DockPlacement> m_placements;
    QString m_activeScreenID;
};

// "dock.json" in the data folder.
class DockPlacementStore final {
public:
    static inline const QString fileName = QStringLiteral("dock.json");

    explicit DockPlacementStore(QString directory);
    QString filePath() const { return m_file.path(); }

    // Never fails: a missing, unreadable or newer file gives the empty layout.
    DockLayout load();
    // Throws Error when the folder or file cannot be written. A file of a newer version is left
    // alone (returns false), and an unusable one is kept aside first (and the log says so); a
    // save before any load reads the file first to know which it is.
    bool save(const DockLayout &layout);

    // The layout in the file, none for a newer version's file; throws Error when unusable.
    static std::optional<DockLayout> decode(const QByteArray &bytes);

private:
    JsonFileStore m_file;
    bool m_fileIsNewer = false;
};

} // namespace Quillora
