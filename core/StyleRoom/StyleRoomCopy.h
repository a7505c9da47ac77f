#pragma once

#include "Polish/PolishGuard.h"
#include "StyleRoom/StyleModel.h"
#include "StyleRoom/StylePreviewEngine.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// The style room's words and choices as plain functions of the models' values.
namespace StyleRoomCopy {

// How a register card's text came about; none for an accepted rewrite.
std::optional<QString> footnote(const StylePreviewCell &cell);
// Only a cell that could not be made offers "Try again".
bool offersRetry(const StylePreviewCell &cell);
QString rejectionReason(PolishRejection rejection);
QString outageTitle(StyleOutage::Kind kind);

// The cell a register card shows: the off register's stripped sample made on the spot, else the
// engine's cell, else offline during an outage, else waiting.
StylePreviewCell cell(StyleRegister style, const QString &specimen, const SpokenLanguage &language,
                      const StylePreviewEngine &engine);

// The roster's one line under the chips (or in their place); none on the notes tab.
std::optional<QString> rosterLine(StyleCategory category, const QList<StyleApp> &apps,
                                  bool isSurveying);
// A chip's tooltip and accessible name.
QString chipHelp(const StyleApp &app);
QString chipLabel(const StyleApp &app, StyleCategory category);
bool isUnplaced(const StyleApp &app);

// One entry of a chip's menu: a move to a category, or dropping the user's placement.
struct ChipMenuItem {
    std::optional<StyleCategory> moveTo; // none: "Use Quillora's placement"
    QString title;
    friend bool operator==(const ChipMenuItem &, const ChipMenuItem &) = default;
};
QList<ChipMenuItem> chipMenu(const StyleApp &app, StyleCategory category);

} // namespace StyleRoomCopy

// Rows of items that wrap like words: an item goes to the next row only when its right edge
// would pass the width; the first item of a row never wraps.
namespace FlowRows {
struct Placed {
    int index;
    QPointF origin;
};
QList<Placed> arrange(const QList<QSizeF> &sizes, double width, double spacing);
// The height the rows need: the last row's top plus its height; 0 without items.
double height(const QList<QSizeF> &sizes, double width, double spacing);
} // namespace FlowRows

} // namespace Quillora
