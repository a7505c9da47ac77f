#pragma once

#include "Words/Snippet.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <optional>

namespace Quillora {

class WordsModel;
class WordsRoute;

// One item of the snippets room's list: the section's head, a conflict card, a snippet row or
// the save-failure card.
struct SnippetItem {
    enum class Kind { head, conflict, snippet, saveError };
    // Why a stored snippet cannot work, shown under its collapsed row.
    enum class Reason { none, noWords, nothingToType };

    Kind kind = Kind::snippet;
    QUuid id;
    QString trigger;
    QString expansion;
    Reason reason = Reason::none;
    bool isOpen = false;
    // A conflict card's members in group order (the first fires); the open member's id.
    QList<Snippet> members;
    std::optional<QUuid> openMember;
    // The failed save's reason.
    QString error;

    QString key() const;
    friend bool operator==(const SnippetItem &, const SnippetItem &) = default;
};

// The snippets room without its widgets: the one open editor and its drafts, the sort switch,
// the conflict groups and every transition between them. Every change goes to the words model
// at once; nothing of this state is saved.
class SnippetsRoomModel final : public QObject {
    Q_OBJECT
public:
    struct State {
        std::optional<QUuid> expanded;
        // The open snippet was made of this dictionary word and has no trigger yet: closed
        // without one, it is removed and the word goes back into the dictionary.
        std::optional<QString> fromWord;
        QString triggerDraft;
        QString expansionDraft;
        bool sortsSnippets = false;
        std::optional<QString> writeError;
    };

    SnippetsRoomModel(WordsModel &words, WordsRoute &route, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    QList<Snippet> snippets() const;
    bool isEmpty() const { return snippets().isEmpty(); }
    QList<SnippetItem> items() const;
    // The risk of the trigger being typed, against the stored snippets.
    SnippetRisk risk() const;

    static QList<SnippetItem> rows(const QList<Snippet> &live, const State &state);
    static SnippetItem::Reason reason(const Snippet &snippet);
    // The same, given the trigger's words.
    static SnippetItem::Reason reason(const Snippet &snippet, const QStringList &words);
    // The plain order of triggers: stable, by Unicode scalar values of the canonical forms.
    static QList<Snippet> sortedByTrigger(QList<Snippet> snippets);
    // The word the common-word note names: the draft's first word, or the whole draft.
    static QString firstWord(const QString &trigger);
    // The expansion cut at each line break, empty pieces kept.
    static QStringList previewPieces(const QString &expansion);

    void setSortsSnippets(bool sorts);
    void setTriggerDraft(const QString &text);
    void setExpansionDraft(const QString &text);

    // A new empty snippet at the front, its editor open (an open editor's drafts are dropped).
    void add();
    // Closes the row's own editor, or commits another one and opens this row.
    void toggle(const QUuid &id);
    void beginRename(const QUuid &id);
    // Saves the trimmed drafts (both empty: the snippet goes) and closes the editor.
    void commit();
    // Closes the editor; the drafts are dropped.
    void close();
    void remove(const QUuid &id);
    // Keeps one member of its conflict group; the others go. An open editor closes unsaved.
    void keepOnly(const QUuid &id);
    // Saved at once, whatever becomes of the drafts.
    void setMatchesInsideSentence(bool matches);
    // Opens the snippet the words route asks for; an unknown id is consumed and opens nothing.
    void claimRoute();

Q_SIGNALS:
    void changed();
    // The risk note may differ.
    void riskChanged();
    // The open editor's trigger field should take the keyboard focus.
    void triggerFocusRequested();

private:
    void open(const Snippet &snippet);
    void notify() { Q_EMIT changed(); }

    WordsModel &m_words;
    WordsRoute &m_route;
    State m_state;
};

} // namespace Quillora
