#pragma once

#include "app/KeyRecorder/ShortcutRecorderView.h"
#include "app/Settings/SettingsPageView.h"
#include "Shell/SettingsValue.h"
#include "Shortcuts/ShortcutSuggestions.h"

#include <QtCore/QPointer>

#include <optional>
#include <variant>

namespace Quillora {

class Ground;
class ReadinessStore;
class ShortcutsModel;
class TextButton;
class Readiness;

// One row of the keys page's notice card.
struct KeyNotice {
    enum class Kind { fault, line, offer };
    Kind kind = Kind::line;
    // fault: the requirement in the way.
    std::optional<Requirement> requirement;
    // line and fault: the sentence.
    QString text;
    // offer: the move it proposes.
    std::optional<ShortcutSuggestions::AdjacencyOffer> offer;

    // Keeps a row stable while the list is rebuilt.
    QString id() const;
    friend bool operator==(const KeyNotice &, const KeyNotice &) = default;
};

// The keys page: what stands in the way of the keys (at most one permission, the messages of
// loading the shortcut files, keys this keyboard never sent, an offer to move neighbouring
// keys), one recorder per action with when it last fired, and a way back to the shipped keys.
// It keeps nothing of its own: everything is derived from the shortcuts model, its key path and
// the readiness store each time one of them changes.
class KeysSettingsPage final : public SettingsPageView {
    Q_OBJECT
public:
    KeysSettingsPage(ShortcutsModel &model, ReadinessStore &store, QWidget *parent = nullptr);

    // The notice rows for a readiness and the shortcuts model.
    static std::vector<KeyNotice> noticeItems(const Readiness *readiness,
                                              const ShortcutsModel &model);
    // The index row: the push-to-talk keys and " hold", or "No key" as a fault.
    static SettingsValue indexValue(const BindingSet &bindings);

    const std::vector<KeyNotice> &notices() const { return m_notices; }
    Ground *noticeCard() const { return m_noticeCard; }
    Ground *keysCard() const { return m_keysCard; }
    QList<ShortcutRecorderView *> recorders() const { return m_recorders; }
    TextButton *resetButton() const { return m_reset; }
    // The button of the notice row with this identity; none when it has none.
    TextButton *noticeButton(const QString &id) const;

private:
    void rebuildNotices();
    void takeNotice(const KeyNotice &notice);

    ShortcutsModel &m_model;
    // Always given; watched because a page closed late may outlive the store.
    QPointer<ReadinessStore> m_store;
    std::vector<KeyNotice> m_notices;
    Ground *m_noticeCard;
    QWidget *m_noticeRows;
    Ground *m_keysCard;
    QList<ShortcutRecorderView *> m_recorders;
    TextButton *m_reset;
    std::map<QString, TextButton *> m_noticeButtons;
    bool m_built = false;
};

} // namespace Quillora
