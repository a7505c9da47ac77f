/*
 * Builds the snippet list's items from the stored snippets and a small editing state, and carries
 * each finished edit to the words model. Drafts stay in the state until commit writes them; the
 * model's change signals then come back through the constructor's connections and refresh the
 * list. Opening, committing and keeping one member all pass through close, which clears the drafts
 * and settles a snippet made from a dictionary word. So whatever is needed from the state must be
 * copied before close, and whatever belongs to the new editor must be set after it.
 */
#include "WordsRoom/SnippetsRoomModel.h"

#include "Base/ChangeSetter.h"
#include "Base/Text.h"
#include "Commands/CommandVocabulary.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"

#include <QtCore/QSet>

#include <algorithm>

namespace Quillora {

QString SnippetItem::key() const
{
    switch (kind) {
    case Kind::head:
        return QStringLiteral("head");
    case Kind::conflict:
        // The prefix tells a card from a row: a card borrows its first member's id, so a snippet
        // that leaves a conflict gets a new key instead of passing for the card.
        return QStringLiteral("c:") + id.toString(QUuid::WithoutBraces);
    case Kind::snippet:
        return QStringLiteral("s:") + id.toString(QUuid::WithoutBraces);
    case Kind::saveError:
        return QStringLiteral("saveError");
    }
    return {};
}

SnippetsRoomModel::SnippetsRoomModel(WordsModel &words, WordsRoute &route, QObject *parent)
    : QObject(parent)
    , m_words(words)
    , m_route(route)
{
    // A save may have failed before this model existed, and the signal below reports only later
    // changes.
    m_state.writeError = words.snippetWriteError();
    connect(&words, &WordsModel::storedSnippetsChanged, this, [this] {
        notify();
        Q_EMIT riskChanged();
    });
    connect(&words, &WordsModel::snippetWriteErrorChanged, this, [this] {
        m_state.writeError = m_words.snippetWriteError();
        notify();
    });
}

QList<Snippet> SnippetsRoomModel::snippets() const
{
    return m_words.snippets();
}

QList<SnippetItem> SnippetsRoomModel::items() const
{
    return rows(snippets(), m_state);
}

SnippetRisk SnippetsRoomModel::risk() const
{
    if (!m_state.expanded)
        return SnippetRisk::safe();
    // The stored list still holds the open snippet with its old trigger, so its id goes along with
    // the draft.
    return SnippetRisk::assess(m_state.triggerDraft, snippets(), m_state.expanded);
}

SnippetItem::Reason SnippetsRoomModel::reason(const Snippet &snippet)
{
    return reason(snippet, CommandVocabulary::words(snippet.trigger));
}

SnippetItem::Reason SnippetsRoomModel::reason(const Snippet &snippet, const QStringList &words)
{
    // Tested first, so a snippet lacking both trigger words and an expansion reports noWords.
    if (words.isEmpty())
        return SnippetItem::Reason::noWords;
    if (snippet.expansion.isEmpty())
        return SnippetItem::Reason::nothingToType;
    return SnippetItem::Reason::none;
}

QList<Snippet> SnippetsRoomModel::sortedByTrigger(QList<Snippet> snippets)
{
    // Keys are made once per snippet, not at each comparison. UTF-32 matters: in UTF-16, U+1F600
    // begins with 0xD83D and would sort before U+FF21, while by scalar value it comes after.
    QList<std::pair<std::u32string, qsizetype>> keys;
    keys.reserve(snippets.size());
    for (qsizetype i = 0; i < snippets.size(); ++i) {
        const QList<uint> scalars = Text::nfc(snippets.at(i).trigger).toUcs4();
        keys.append({ std::u32string(scalars.begin(), scalars.end()), i });
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Snippet> sorted;
    sorted.reserve(snippets.size());
    // Each index occurs once in the keys, so no snippet is read after it was moved from.
    for (const auto &key : std::as_const(keys))
        sorted.append(std::move(snippets[key.second]));
    return sorted;
}

QString SnippetsRoomModel::firstWord(const QString &trigger)
{
    const QStringList words = CommandVocabulary::words(trigger);
    return words.isEmpty() ? trigger : words.first();
}

QStringList SnippetsRoomModel::previewPieces(const QString &expansion)
{
    // "a\n\nb" gives "a", "" and "b"; an empty expansion gives one empty piece, not none.
    return expansion.split(u'\n', Qt::KeepEmptyParts);
}

QList<SnippetItem> SnippetsRoomModel::rows(const QList<Snippet> &live, const State &state)
{
    using K = SnippetItem::Kind;
    const auto item = [](K kind) {
        SnippetItem made;
        made.kind = kind;
        return made;
    };
    QList<SnippetItem> items;
    if (!live.isEmpty()) {
        items.reserve(live.size() + 4);
        items.append(item(K::head));
        // Each trigger is split into its words once, for its conflicts and its row's note.
        QList<QStringList> words;
        words.reserve(live.size());
        for (const Snippet &snippet : live)
            words.append(snippet.triggerWords());
        // Groups are built from the stored order, so the sort switch reorders the plain rows below
        // but not the cards.
        const QList<QList<Snippet>> groups = SnippetRisk::conflictGroups(live, words);
        QSet<QUuid> conflicted;
        for (const QList<Snippet> &group : groups) {
            SnippetItem card = item(K::conflict);
            card.id = group.first().id;
            card.trigger = group.first().trigger;
            card.members = group;
            for (const Snippet &member : group) {
                conflicted.insert(member.id);
                if (state.expanded == member.id)
                    card.openMember = member.id;
            }
            items.append(std::move(card));
        }
        const auto append = [&](const Snippet &snippet, const QStringList &triggerWords) {
            // Members of a conflict are shown on their card and get no row of their own.
            if (conflicted.contains(snippet.id))
                return;
            SnippetItem row = item(K::snippet);
            row.id = snippet.id;
            row.trigger = snippet.trigger;
            row.expansion = snippet.expansion;
            row.reason = reason(snippet, triggerWords);
            row.isOpen = state.expanded == snippet.id;
            items.append(std::move(row));
        };
        if (state.sortsSnippets) {
            // The word lists run parallel to the stored order, which sorting breaks. With stored
            // triggers "b", "a", the sorted first row is "a", and its position 1 finds the right
            // words again.
            QHash<QUuid, qsizetype> position;
            position.reserve(live.size());
            for (qsizetype i = 0; i < live.size(); ++i)
                position.insert(live.at(i).id, i);
            for (const Snippet &snippet : sortedByTrigger(live))
                append(snippet, words.at(position.value(snippet.id)));
        } else {
            for (qsizetype i = 0; i < live.size(); ++i)
                append(live.at(i), words.at(i));
        }
    }
    // Outside the test for live snippets, so a failed save shows even when the list is otherwise
    // empty.
    if (state.writeError) {
        SnippetItem failure = item(K::saveError);
        failure.error = *state.writeError;
        items.append(std::move(failure));
    }
    return items;
}

void SnippetsRoomModel::setSortsSnippets(bool sorts)
{
    if (m_state.sortsSnippets == sorts)
        return;
    m_state.sortsSnippets = sorts;
    notify();
}

void SnippetsRoomModel::setTriggerDraft(const QString &text)
{
    // Rows don't depend on the drafts, so typing refreshes the risk note alone and leaves the list
    // as it is.
    assignIfChanged(m_state.triggerDraft, text, this, &SnippetsRoomModel::riskChanged);
}

void SnippetsRoomModel::setExpansionDraft(const QString &text)
{
    m_state.expansionDraft = text;
}

void SnippetsRoomModel::open(const Snippet &snippet)
{
    // Settles the previous editor before its state is overwritten. The focus request goes out
    // last, once listeners have heard that the new row is open.
    close();
    m_state.expanded = snippet.id;
    m_state.triggerDraft = snippet.trigger;
    m_state.expansionDraft = snippet.expansion;
    notify();
    Q_EMIT riskChanged();
    Q_EMIT triggerFocusRequested();
}

void SnippetsRoomModel::add()
{
    const QUuid id = m_words.addSnippet(QString(), QString());
    if (const std::optional<Snippet> snippet = m_words.snippet(id))
        open(*snippet);
}

void SnippetsRoomModel::toggle(const QUuid &id)
{
    if (m_state.expanded == id) {
        // Folding the row saves its drafts; a bare close would drop them.
        commit();
        return;
    }
    beginRename(id);
}

void SnippetsRoomModel::beginRename(const QUuid &id)
{
    // Another editor is committed here because open would discard its drafts. The snippet is
    // looked up only afterwards, so the copy reflects that save.
    if (m_state.expanded && m_state.expanded != id)
        commit();
    const std::optional<Snippet> snippet = m_words.snippet(id);
    if (snippet && !snippet->isDeleted())
        open(*snippet);
}

void SnippetsRoomModel::commit()
{
    if (!m_state.expanded)
        return;
    const QUuid id = *m_state.expanded;
    const QString trigger = Text::trimWhitespaceAndNewlines(m_state.triggerDraft);
    const QString expansion = Text::trimWhitespaceAndNewlines(m_state.expansionDraft);
    // No trigger was given, so close, with fromWord still set, removes the snippet and restores
    // the original word; edits to the expansion are dropped.
    if (trigger.isEmpty() && m_state.fromWord) {
        close();
        return;
    }
    // Given a trigger, the snippet is what the word became.
    m_state.fromWord.reset();
    // Must follow the reset: the stored trigger is still empty here, and close would otherwise
    // turn the snippet back into a word.
    close();
    // An editor whose snippet went on another path (a sync, another window) saves nothing.
    const std::optional<Snippet> stored = m_words.snippet(id);
    if (!stored || stored->isDeleted())
        return;
    // Drafts of only spaces and line breaks count as empty after trimming. If just one side is
    // empty the snippet is kept, and its row shows the reason.
    if (trigger.isEmpty() && expansion.isEmpty())
        m_words.removeSnippet(id);
    else
        m_words.setSnippet(id, trigger, expansion);
}

void SnippetsRoomModel::close()
{
    if (!m_state.expanded)
        return;
    const QUuid id = *m_state.expanded;
    if (const std::optional<QString> word = std::exchange(m_state.fromWord, std::nullopt)) {
        // Never a snippet nobody can type and the word gone: it goes back where it came from.
        const std::optional<Snippet> stored = m_words.snippet(id);
        // The stored trigger decides, not the draft: one typed but not committed doesn't keep the
        // snippet.
        if (stored && !stored->isDeleted() && stored->trigger.isEmpty()) {
            m_words.removeSnippet(id);
            m_words.addWord(*word);
        }
    }
    m_state.expanded.reset();
    m_state.triggerDraft.clear();
    m_state.expansionDraft.clear();
    notify();
    Q_EMIT riskChanged();
}

void SnippetsRoomModel::remove(const QUuid &id)
{
    if (m_state.expanded == id)
        close();
    m_words.removeSnippet(id);
}

void SnippetsRoomModel::keepOnly(const QUuid &id)
{
    // Comes before the groups are computed, since closing may itself remove a snippet.
    close();
    for (const QList<Snippet> &group : SnippetRisk::conflictGroups(snippets())) {
        const bool member
            = std::any_of(group.begin(), group.end(), [&](const Snippet &s) { return s.id == id; });
        if (!member)
            continue;
        for (const Snippet &other : group) {
            if (other.id != id)
                m_words.removeSnippet(other.id);
        }
        return;
    }
}

void SnippetsRoomModel::setMatchesInsideSentence(bool matches)
{
    if (m_state.expanded)
        m_words.setSnippetMatchesInsideSentence(*m_state.expanded, matches);
}

void SnippetsRoomModel::claimRoute()
{
    // Taking clears the request even if the snippet is gone, so it isn't tried again later.
    const std::optional<WordsRoute::Focus> focus = m_route.takeSnippet();
    if (!focus)
        return;
    const std::optional<Snippet> snippet = m_words.snippet(focus->id);
    if (!snippet || snippet->isDeleted())
        return;
    // Replaces an open editor without a commit, like add.
    open(*snippet);
    // Set after open: with another editor open, the close inside it would take this word as
    // belonging to that snippet.
    m_state.fromWord = focus->fromWord;
}

} // namespace Quillora

#include "moc_SnippetsRoomModel.cpp"
