#pragma once

#include "Shortcuts/BindingLegality.h"

namespace Quillora {

struct ShortcutSuggestion {
    ShortcutBinding binding;
    bool unseen = false;

    // The tokens of the keys in display order, joined by "+".
    QString id() const;
    QString label() const { return binding.glyph(); }

    friend bool operator==(const ShortcutSuggestion &, const ShortcutSuggestion &) = default;
};

namespace ShortcutSuggestions {

struct AdjacencyOffer {
    ShortcutAction move = ShortcutAction::voiceEdit;
    ShortcutAction against = ShortcutAction::pushToTalk;
    ShortcutBinding to;

    QString buttonLabel() const;
    QString line() const;

    friend bool operator==(const AdjacencyOffer &, const AdjacencyOffer &) = default;
};

// What the moved action's new binding is judged against, besides the other bindings.
struct OfferContext {
    bool canSuppress = false;
    KeyCodeSet seenKeycodes;
    QList<SystemHotkeyRecord> systemHotkeys;
};

std::vector<ShortcutBinding> pool(ShortcutGesture gesture);
std::vector<ShortcutSuggestion> offers(const LegalityContext &context,
                                       const ShortcutBinding &current, int limit);
// Two held actions whose keys are neighbours: move the one that is not push to talk to the
// suggested chord, provided that chord is a change and is legal for it.
std::optional<AdjacencyOffer> adjacencyOffer(const BindingSet &bindings,
                                             const OfferContext &context = {});

} // namespace ShortcutSuggestions

} // namespace Quillora
