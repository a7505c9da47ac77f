/*
 * Turns preview cells, outages and roster entries into the sentences and choices the style room
 * shows, and lays out wrapping rows. A card's path starts in `cell`, which picks what to show;
 * that cell then goes to `footnote` for its caption and to `offersRetry` for its button. The
 * roster functions work from an app's placement reason and its category. Nothing here keeps state,
 * so the same arguments and engine contents give the same answer.
 */
#include "StyleRoom/StyleRoomCopy.h"

#include "Style/RawCleanup.h"

namespace Quillora {

namespace StyleRoomCopy {

// Returns a clause without a capital or full stop, because `footnote` sets it between a dash and a
// closing period. The switch has no default; a value outside the enumerators falls through to the
// empty string.
QString rejectionReason(PolishRejection rejection)
{
    switch (rejection) {
    case PolishRejection::empty:
        return QStringLiteral("it came back empty");
    case PolishRejection::assistantVoice:
        return QStringLiteral("it answered you instead of rewriting you");
    case PolishRejection::metaCommentary:
        return QStringLiteral("it wrote about your text instead of writing your text");
    case PolishRejection::ungrounded:
        return QStringLiteral("too much of it was words you never said");
    case PolishRejection::answered:
        return QStringLiteral("you asked a question and it answered it");
    case PolishRejection::droppedContent:
        return QStringLiteral("too much of what you said had gone missing");
    case PolishRejection::expanded:
        return QStringLiteral("it came back far longer than you said it");
    case PolishRejection::polarityFlipped:
        return QStringLiteral("a “not” went in and did not come out");
    }
    return {};
}

std::optional<QString> footnote(const StylePreviewCell &cell)
{
    using Kind = StylePreviewCell::Kind;
    switch (cell.kind()) {
    case Kind::deterministic:
        return QStringLiteral("The model never ran.");
    case Kind::waiting:
        return QStringLiteral("Waiting to run.");
    case Kind::running:
        return cell.partial().isEmpty() ? QStringLiteral("Working…") : QStringLiteral("Writing…");
    case Kind::done:
        // A finished cell has a caption only when its result carries a rejection; an accepted
        // rewrite stands without one. The optional is tested before it is read.
        if (cell.result() && cell.result()->rejection)
            return QStringLiteral("Quillora refused this one and used your words instead — ")
                + rejectionReason(*cell.result()->rejection) + u'.';
        return std::nullopt;
    case Kind::offline:
        return QStringLiteral("Your words as spoken.");
    case Kind::failed:
        // A provider failure brings its own message. A stalled generation, or a failed cell with
        // no failure recorded, gets the general line below.
        if (cell.failure() && cell.failure()->kind == StylePreviewFailure::Kind::provider)
            return cell.failure()->message;
        return QStringLiteral("This one went quiet. Your words are below.");
    }
    return std::nullopt;
}

// Offline cells are decided by their outage, and one without an outage still offers a retry.
// Outside offline, only failed cells do.
bool offersRetry(const StylePreviewCell &cell)
{
    // Polishing elsewhere than on this computer is a choice made at launch: trying again cannot
    // change it, so nothing offers to.
    if (cell.kind() == StylePreviewCell::Kind::offline)
        return !cell.outage() || cell.outage()->kind() != StyleOutage::Kind::notLocal;
    return cell.kind() == StylePreviewCell::Kind::failed;
}

QString outageTitle(StyleOutage::Kind kind)
{
    switch (kind) {
    case StyleOutage::Kind::modelNotPulled:
        return QStringLiteral("The model hasn't been pulled yet.");
    case StyleOutage::Kind::notLocal:
        return QStringLiteral("Previews only run on the local model.");
    case StyleOutage::Kind::serverNotRunning:
        return QStringLiteral("The local model isn't running.");
    }
    return {};
}

// Only reads the engine: asking for a slot that was never prepared yields a waiting cell but
// queues no work.
StylePreviewCell cell(StyleRegister style, const QString &specimen, const SpokenLanguage &language,
                      const StylePreviewEngine &engine)
{
    // Decided before the engine is consulted, so a register that runs no model keeps its text
    // during an outage.
    if (!runsModel(style))
        return StylePreviewCell::deterministic(RawCleanup::strip(specimen));
    // A stored cell wins over the outage check below, so a rewrite the engine still holds stays on
    // its card when the model becomes unavailable.
    if (std::optional<StylePreviewCell> stored
        = engine.cell(StylePreviewSlot { style, specimen, language }))
        return *stored;
    if (engine.outage())
        return StylePreviewCell::offline(specimen, *engine.outage());
    return StylePreviewCell::waiting(specimen);
}

bool isUnplaced(const StyleApp &app)
{
    return app.reason.kind() == StyleReason::Kind::fallback;
}

std::optional<QString> rosterLine(StyleCategory category, const QList<StyleApp> &apps,
                                  bool isSurveying)
{
    if (!isAppCategory(category))
        return std::nullopt;
    if (apps.isEmpty())
        return isSurveying ? QStringLiteral("Looking at what you dictate into…")
                           : QStringLiteral("Nothing here yet. Dictate into an app Quillora "
                                            "places here and it will appear.");
    // One unplaced app is enough to switch the whole line to the wording about outlined chips.
    const bool unplaced = std::any_of(apps.begin(), apps.end(), isUnplaced);
    return unplaced ? QStringLiteral("The outlined ones are new to Quillora and landed here by "
                                     "default. Click any app to move it.")
                    : QStringLiteral("Click an app to move it to another tab.");
}

QString chipHelp(const StyleApp &app)
{
    // A reason without an explanation of its own is worded as the user's placement.
    if (std::optional<QString> explanation = app.reason.explanation(app.name))
        return *explanation;
    return QStringLiteral("You put %1 here.").arg(app.name);
}

QString chipLabel(const StyleApp &app, StyleCategory category)
{
    return QStringLiteral("%1, in %2").arg(app.name, title(category));
}

// Moves come first, in the order of `allCases`, leaving out the current category and those that
// hold no apps. The entry without a target comes last, and only for a pinned app, since otherwise
// there is no user placement to drop.
QList<ChipMenuItem> chipMenu(const StyleApp &app, StyleCategory category)
{
    QList<ChipMenuItem> items;
    for (const StyleCategory other : StyleCategories::allCases) {
        if (!isAppCategory(other) || other == category)
            continue;
        items.append({ other, QStringLiteral("Move to %1").arg(title(other)) });
    }
    if (app.reason.kind() == StyleReason::Kind::pinned)
        items.append({ std::nullopt, QStringLiteral("Use Quillora's placement") });
    return items;
}

} // namespace StyleRoomCopy

namespace FlowRows {

// Places items left to right in one pass, keeping the input order and recording each item's index.
// With width 100, spacing 10 and three 40 by 20 items, the first two start at x 0 and 50; the
// third would span 100 to 140, so it goes to (0, 30).
QList<Placed> arrange(const QList<QSizeF> &sizes, double width, double spacing)
{
    QList<Placed> placed;
    double x = 0;
    double y = 0;
    double rowHeight = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes.at(i);
        // `x` already includes the gap after the previous item. The `x > 0` test keeps an item
        // wider than the row from wrapping away from an empty row, and an exact fit stays because
        // the comparison is strict.
        if (x > 0 && x + size.width() > width) {
            // The finished row's height must be used before it is reset, or the next row would
            // overlap it.
            y += rowHeight + spacing;
            rowHeight = 0;
            x = 0;
        }
        placed.append({ int(i), QPointF(x, y) });
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    return placed;
}

// Runs the same layout as `arrange`, so the two agree on where rows break. No spacing is added
// below the last row: the three items in the example there need 30 + 20 = 50.
double height(const QList<QSizeF> &sizes, double width, double spacing)
{
    const QList<Placed> placed = arrange(sizes, width, spacing);
    double bottom = 0;
    for (const Placed &item : placed)
        bottom = std::max(bottom, item.origin.y() + sizes.at(item.index).height());
    return bottom;
}

} // namespace FlowRows

} // namespace Quillora
