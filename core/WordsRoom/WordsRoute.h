#pragma once

#include "Shell/Room.h"

#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <optional>

namespace Quillora {

class WordsModel;

// The way into the dictionary and snippets rooms from elsewhere (the history room's row menu,
// the note editor's menu actions, the dictionary's own address offer): it adds the entry through
// the words model, remembers which entry the room should open (the focus), and asks for the
// room. The room takes the focus when it is shown, or at once when it already is.
//
// One per process, main thread only.
class WordsRoute final : public QObject {
    Q_OBJECT
public:
    enum class Kind { word, snippet };
    struct Focus {
        Kind kind;
        QUuid id;
        // A snippet made of a dictionary word: the word, which goes back into the dictionary if
        // the snippet is left without a trigger.
        std::optional<QString> fromWord = std::nullopt;
        friend bool operator==(const Focus &, const Focus &) = default;
    };

    explicit WordsRoute(WordsModel &model, QObject *parent = nullptr);

    const std::optional<Focus> &focus() const { return m_focus; }
    // Notifies only when the value changes.
    void setFocus(std::optional<Focus> focus);

    // Adds the trimmed text as a vocabulary word, focuses it and asks for the dictionary room.
    // A blank text does nothing at all.
    void addToDictionary(const QString &text);
    // Adds a snippet with an empty trigger expanding to the trimmed text, focuses it and asks for
    // the snippets room. A blank text does nothing at all. `fromWord`: the text was a dictionary
    // word the caller took out of the dictionary.
    void makeSnippet(const QString &text, bool fromWord = false);

    // The pending word focus, cleared; none (and the focus left alone) for any other focus.
    std::optional<QUuid> takeWord();
    std::optional<Focus> takeSnippet();

Q_SIGNALS:
    void focusChanged();
    // The window should show `room` (after onboarding, when that is still ahead).
    void presentRequested(Quillora::Room room);

private:
    std::optional<Focus> take(Kind kind);

    WordsModel &m_model;
    std::optional<Focus> m_focus;
};

} // namespace Quillora
