/*
 * Proposes key bindings an action could switch to, without changing any binding itself. One path
 * walks a fixed list of candidates and keeps those that are new, free and legal for the action.
 * The other looks for two held bindings on neighbouring keys and proposes moving one of them to a
 * fixed chord. Both leave the last word to BindingLegality::judge and work from their arguments
 * alone, so an offer is only as current as the bindings passed in.
 */
#include "Shortcuts/ShortcutSuggestions.h"

#include "Shortcuts/KeyboardAdjacency.h"
#include "Shortcuts/ShortcutCopy.h"

#include <QtCore/QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora {

// The gesture is not part of the id, so suggestions with equal keys but different gestures share
// one.
QString ShortcutSuggestion::id() const
{
    QStringList tokens;
    for (const KeyRef &key : binding.orderedKeys())
        tokens.append(key.token());
    return tokens.join(u'+');
}

namespace ShortcutSuggestions {

QString AdjacencyOffer::buttonLabel() const
{
    return ShortcutCopy::adjacencyOfferAction(move, to);
}

QString AdjacencyOffer::line() const
{
    return ShortcutCopy::adjacencyOffer(move, against, 3, to);
}

// The order is the order of preference, because offers() takes candidates from the front and stops
// at its limit.
std::vector<ShortcutBinding> pool(ShortcutGesture gesture)
{
    return {
        ShortcutBinding({ KeyRef::modifier(Modifier::option, KeySide::right) }, gesture),
        ShortcutBinding({ KeyRef::modifier(Modifier::control, KeySide::left),
                          KeyRef::modifier(Modifier::command, KeySide::left) },
                        gesture),
        ShortcutBinding({ KeyRef::modifier(Modifier::command, KeySide::right),
                          KeyRef::modifier(Modifier::shift, KeySide::right) },
                        gesture),
        ShortcutBinding({ KeyRef::key(Keycode::f13) }, gesture),
        ShortcutBinding({ KeyRef::key(Keycode::f14) }, gesture),
        ShortcutBinding({ KeyRef::modifier(Modifier::option, KeySide::left) }, gesture),
    };
}

// The limit counts accepted candidates, so a skipped one uses up no place. With a limit of 2 and
// right Option as the current binding, the first entry is passed over and the next two legal, free
// ones are returned. The result may be shorter than the limit, or empty.
std::vector<ShortcutSuggestion> offers(const LegalityContext &context,
                                       const ShortcutBinding &current, int limit)
{
    std::vector<ShortcutSuggestion> out;
    if (limit <= 0)
        return out;
    for (const ShortcutBinding &candidate : pool(shortcutActionGesture(context.action))) {
        if (static_cast<int>(out.size()) >= limit)
            break;
        // Only the keys are compared: the same keys under another gesture still count as the
        // current binding.
        if (candidate.keys() == current.keys())
            continue;
        // Cancel may share a key with another action, but offering one that another action
        // already uses would only take it away from there.
        const bool taken
            = std::any_of(context.others.begin(), context.others.end(), [&](const auto &other) {
                  return other.first != context.action && other.second.keys() == candidate.keys();
              });
        if (taken)
            continue;
        if (BindingLegality::judge(candidate, context).isLegal())
            out.push_back(ShortcutSuggestion { candidate, false });
    }
    return out;
}

std::optional<AdjacencyOffer> adjacencyOffer(const BindingSet &bindings,
                                             const OfferContext &context)
{
    std::vector<std::pair<ShortcutAction, ShortcutBinding>> held;
    for (const auto &entry : bindings.arbitrated()) {
        if (entry.second.gesture() == ShortcutGesture::hold)
            held.push_back(entry);
    }
    for (size_t i = 0; i < held.size(); ++i) {
        // Starting after i tests each pair once and never a binding against itself.
        for (size_t j = i + 1; j < held.size(); ++j) {
            if (!KeyboardAdjacency::areAdjacent(held[i].second.allKeycodes(),
                                                held[j].second.allKeycodes()))
                continue;
            // Push to talk stays put whichever side of the pair it is on. If neither action is
            // push to talk, the earlier one moves.
            const bool firstIsPushToTalk = held[i].first == ShortcutAction::pushToTalk;
            const ShortcutAction move = firstIsPushToTalk ? held[j].first : held[i].first;
            const ShortcutAction against = firstIsPushToTalk ? held[i].first : held[j].first;
            const ShortcutBinding &to = ShortcutCopy::suggestedChord();
            // Offering the binding the action already has, or one it may not take, would only
            // replace a working set-up with a refused or identical one.
            if (bindings[move].keys() == to.keys())
                return std::nullopt;
            LegalityContext legality;
            legality.action = move;
            legality.canSuppress = context.canSuppress;
            legality.others = bindings.bindings();
            // The moving action gives up its old keys, so they must not count as a conflict with
            // its new ones.
            legality.others.erase(move);
            legality.seenKeycodes = context.seenKeycodes;
            legality.systemHotkeys = context.systemHotkeys;
            if (!BindingLegality::judge(ShortcutBinding(to.keys(), shortcutActionGesture(move)),
                                        legality)
                     .isLegal())
                return std::nullopt;
            // The first neighbouring pair settles the answer: later pairs are not examined, even
            // when the chord was turned down for this one.
            return AdjacencyOffer { move, against, to };
        }
    }
    return std::nullopt;
}

} // namespace ShortcutSuggestions

} // namespace Quillora
