/*
 * Turns snippets into JSON rows and back, keeps the list in one file, and judges which triggers
 * collide or would fire by accident. Triggers are compared as lists of normalised words from
 * triggerWords(), not as typed text, so the checks agree with what the detector matches. The risk
 * checks depend only on the lists passed in and on word tables built at first use. The store's
 * reads and writes share one JsonFileStore, whose record of the last read decides how an existing
 * file is treated, so a read comes before each write or removal.
 */
#include "Words/Snippet.h"

#include "Base/Clock.h"
#include "Base/Json.h"
#include "Base/Uuid.h"
#include "Commands/CommandVocabulary.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>

#include <vector>

namespace Quillora {

using namespace Qt::StringLiterals;

// Computed afresh on each call, so loops that need the words more than once keep the result, as
// considered() and conflictGroups() do.
QStringList Snippet::triggerWords() const
{
    return CommandVocabulary::words(trigger);
}

// Says nothing about isEnabled or deletedAt; a caller that wants snippets able to fire has to test
// those as well.
bool Snippet::isUsable() const
{
    return !expansion.isEmpty() && !triggerWords().isEmpty();
}

// The key names are the file format and must stay equal to those in fromJson(): a key renamed on
// one side only would silently load as its default, because missing keys are not an error. The
// trigger is stored as typed, not as its normalised words.
QJsonObject Snippet::toJson() const
{
    QJsonObject object {
        { u"id"_s, uuidText(id) },
        { u"trigger"_s, trigger },
        { u"expansion"_s, expansion },
        { u"matchesInsideSentence"_s, matchesInsideSentence },
        { u"isEnabled"_s, isEnabled },
        { u"addedAt"_s, Internal::dateJson(addedAt) },
        { u"updatedAt"_s, Internal::dateJson(updatedAt) },
    };
    // The key is present only for deleted rows, since its mere presence with a date is what makes
    // isDeleted() true after loading.
    if (deletedAt)
        object.insert(u"deletedAt"_s, Internal::dateJson(*deletedAt));
    return object;
}

// A wrong type in one key throws out of the whole function, so a row is read completely or not at
// all; load() then drops just that row.
Snippet Snippet::fromJson(const QJsonValue &value, const QDateTime &now)
{
    const QJsonObject object = Json::toObject(value);
    Snippet snippet;
    snippet.id = Internal::idOrFresh(object);
    snippet.trigger = Internal::stringOrEmpty(object, u"trigger"_s);
    snippet.expansion = Internal::stringOrEmpty(object, u"expansion"_s);
    snippet.matchesInsideSentence
        = Json::optionalBool(object, u"matchesInsideSentence"_s).value_or(false);
    // A row without this key loads as enabled, while a missing matchesInsideSentence loads as
    // false, the same defaults as the struct's own.
    snippet.isEnabled = Json::optionalBool(object, u"isEnabled"_s).value_or(true);
    snippet.addedAt = Internal::optionalDate(object, u"addedAt"_s).value_or(now);
    // Must follow the line for addedAt, which it falls back on: a row with only addedAt counts as
    // last updated when it was added, and a row with neither date gets `now` for both.
    snippet.updatedAt = Internal::optionalDate(object, u"updatedAt"_s).value_or(snippet.addedAt);
    snippet.deletedAt = Internal::optionalDate(object, u"deletedAt"_s);
    return snippet;
}

// Entries have to be written in the form CommandVocabulary::normalize() returns, because assess()
// looks up a normalised word by exact equality; an entry in any other form would never match.
const QStringList &CommonWords::entries()
{
    // 318 everyday English words, then 80 words of office and software work.
    static const QStringList words {
        u"a"_s,        u"able"_s,      u"about"_s,     u"above"_s,     u"after"_s,
        u"again"_s,    u"against"_s,   u"all"_s,       u"almost"_s,    u"along"_s,
        u"already"_s,  u"also"_s,      u"although"_s,  u"always"_s,    u"am"_s,
        u"among"_s,    u"an"_s,        u"and"_s,       u"another"_s,   u"any"_s,
        u"anyone"_s,   u"anything"_s,  u"are"_s,       u"around"_s,    u"as"_s,
        u"ask"_s,      u"at"_s,        u"away"_s,      u"back"_s,      u"bad"_s,
        u"be"_s,       u"because"_s,   u"been"_s,      u"before"_s,    u"begin"_s,
        u"behind"_s,   u"being"_s,     u"below"_s,     u"best"_s,      u"better"_s,
        u"between"_s,  u"big"_s,       u"both"_s,      u"but"_s,       u"by"_s,
        u"call"_s,     u"called"_s,    u"can"_s,       u"cannot"_s,    u"case"_s,
        u"come"_s,     u"coming"_s,    u"could"_s,     u"day"_s,       u"days"_s,
        u"did"_s,      u"different"_s, u"do"_s,        u"does"_s,      u"doing"_s,
        u"done"_s,     u"down"_s,      u"during"_s,    u"each"_s,      u"early"_s,
        u"either"_s,   u"else"_s,      u"end"_s,       u"enough"_s,    u"even"_s,
        u"evening"_s,  u"ever"_s,      u"every"_s,     u"everyone"_s,  u"everything"_s,
        u"far"_s,      u"fast"_s,      u"few"_s,       u"find"_s,      u"fine"_s,
        u"first"_s,    u"for"_s,       u"from"_s,      u"get"_s,       u"give"_s,
        u"go"_s,       u"going"_s,     u"gone"_s,      u"good"_s,      u"got"_s,
        u"great"_s,    u"had"_s,       u"half"_s,      u"has"_s,       u"have"_s,
        u"having"_s,   u"he"_s,        u"hear"_s,      u"hello"_s,     u"help"_s,
        u"her"_s,      u"here"_s,      u"hers"_s,      u"hey"_s,       u"hi"_s,
        u"high"_s,     u"him"_s,       u"his"_s,       u"hold"_s,      u"home"_s,
        u"hope"_s,     u"how"_s,       u"however"_s,   u"i"_s,         u"if"_s,
        u"in"_s,       u"into"_s,      u"is"_s,        u"it"_s,        u"its"_s,
        u"just"_s,     u"keep"_s,      u"kind"_s,      u"know"_s,      u"last"_s,
        u"late"_s,     u"later"_s,     u"least"_s,     u"leave"_s,     u"less"_s,
        u"let"_s,      u"life"_s,      u"like"_s,      u"line"_s,      u"little"_s,
        u"long"_s,     u"look"_s,      u"lot"_s,       u"love"_s,      u"low"_s,
        u"made"_s,     u"make"_s,      u"making"_s,    u"many"_s,      u"may"_s,
        u"maybe"_s,    u"me"_s,        u"mean"_s,      u"might"_s,     u"mine"_s,
        u"moment"_s,   u"month"_s,     u"more"_s,      u"morning"_s,   u"most"_s,
        u"much"_s,     u"must"_s,      u"my"_s,        u"name"_s,      u"near"_s,
        u"need"_s,     u"never"_s,     u"new"_s,       u"next"_s,      u"nice"_s,
        u"night"_s,    u"no"_s,        u"none"_s,      u"nor"_s,       u"not"_s,
        u"nothing"_s,  u"now"_s,       u"number"_s,    u"of"_s,        u"off"_s,
        u"often"_s,    u"ok"_s,        u"okay"_s,      u"old"_s,       u"on"_s,
        u"once"_s,     u"one"_s,       u"only"_s,      u"open"_s,      u"or"_s,
        u"other"_s,    u"others"_s,    u"our"_s,       u"ours"_s,      u"out"_s,
        u"over"_s,     u"own"_s,       u"part"_s,      u"people"_s,    u"per"_s,
        u"perhaps"_s,  u"place"_s,     u"please"_s,    u"point"_s,     u"put"_s,
        u"quick"_s,    u"quite"_s,     u"rather"_s,    u"read"_s,      u"ready"_s,
        u"real"_s,     u"really"_s,    u"right"_s,     u"run"_s,       u"said"_s,
        u"same"_s,     u"say"_s,       u"see"_s,       u"seem"_s,      u"send"_s,
        u"set"_s,      u"shall"_s,     u"she"_s,       u"short"_s,     u"should"_s,
        u"show"_s,     u"side"_s,      u"since"_s,     u"small"_s,     u"so"_s,
        u"some"_s,     u"someone"_s,   u"something"_s, u"sometimes"_s, u"soon"_s,
        u"sorry"_s,    u"sound"_s,     u"start"_s,     u"still"_s,     u"stop"_s,
        u"such"_s,     u"sure"_s,      u"take"_s,      u"tell"_s,      u"than"_s,
        u"thank"_s,    u"thanks"_s,    u"that"_s,      u"the"_s,       u"their"_s,
        u"theirs"_s,   u"them"_s,      u"then"_s,      u"there"_s,     u"these"_s,
        u"they"_s,     u"thing"_s,     u"things"_s,    u"think"_s,     u"this"_s,
        u"those"_s,    u"though"_s,    u"thought"_s,   u"three"_s,     u"through"_s,
        u"time"_s,     u"times"_s,     u"to"_s,        u"today"_s,     u"together"_s,
        u"tomorrow"_s, u"tonight"_s,   u"too"_s,       u"took"_s,      u"top"_s,
        u"try"_s,      u"two"_s,       u"under"_s,     u"until"_s,     u"up"_s,
        u"us"_s,       u"use"_s,       u"used"_s,      u"very"_s,      u"wait"_s,
        u"walk"_s,     u"want"_s,      u"was"_s,       u"way"_s,       u"we"_s,
        u"week"_s,     u"weeks"_s,     u"welcome"_s,   u"well"_s,      u"went"_s,
        u"were"_s,     u"what"_s,      u"when"_s,      u"where"_s,     u"whether"_s,
        u"which"_s,    u"while"_s,     u"who"_s,       u"whom"_s,      u"why"_s,
        u"will"_s,     u"with"_s,      u"within"_s,    u"without"_s,   u"word"_s,
        u"words"_s,    u"work"_s,      u"working"_s,   u"would"_s,     u"write"_s,
        u"year"_s,     u"years"_s,     u"yes"_s,       u"yesterday"_s, u"yet"_s,
        u"you"_s,      u"your"_s,      u"yours"_s,     u"address"_s,   u"agenda"_s,
        u"answer"_s,   u"block"_s,     u"board"_s,     u"book"_s,      u"box"_s,
        u"branch"_s,   u"bug"_s,       u"bugs"_s,      u"build"_s,     u"calendar"_s,
        u"chat"_s,     u"check"_s,     u"code"_s,      u"comment"_s,   u"commit"_s,
        u"copy"_s,     u"deadline"_s,  u"demo"_s,      u"deploy"_s,    u"desk"_s,
        u"doc"_s,      u"docs"_s,      u"document"_s,  u"email"_s,     u"emails"_s,
        u"file"_s,     u"files"_s,     u"folder"_s,    u"invite"_s,    u"issue"_s,
        u"issues"_s,   u"link"_s,      u"links"_s,     u"list"_s,      u"mail"_s,
        u"meeting"_s,  u"meetings"_s,  u"merge"_s,     u"message"_s,   u"messages"_s,
        u"note"_s,     u"notes"_s,     u"office"_s,    u"page"_s,      u"plan"_s,
        u"plans"_s,    u"project"_s,   u"projects"_s,  u"question"_s,  u"questions"_s,
        u"release"_s,  u"repo"_s,      u"report"_s,    u"retro"_s,     u"review"_s,
        u"reviews"_s,  u"schedule"_s,  u"ship"_s,      u"site"_s,      u"slide"_s,
        u"slides"_s,   u"sprint"_s,    u"standup"_s,   u"standups"_s,  u"status"_s,
        u"summary"_s,  u"sync"_s,      u"task"_s,      u"tasks"_s,     u"team"_s,
        u"test"_s,     u"tests"_s,     u"ticket"_s,    u"tickets"_s,   u"title"_s,
        u"update"_s,   u"updates"_s,   u"website"_s,
    };
    return words;
}

// Built once from entries() for fast lookup. A word written twice there collapses into one here,
// so comparing the two sizes reveals duplicates. Taking both iterators from entries() is sound
// because each call returns the same static list.
const QSet<QString> &CommonWords::list()
{
    static const QSet<QString> words(entries().cbegin(), entries().cend());
    return words;
}

// The first matching verdict wins, in the order empty, duplicate, common word. A trigger "email"
// that another snippet already has is therefore reported as a duplicate, although it is a common
// word too.
SnippetRisk SnippetRisk::assess(const QString &trigger, const QList<Snippet> &snippets,
                                const std::optional<QUuid> &editing)
{
    // Comparing word lists makes triggers that differ only in ways normalising removes count as
    // the same.
    const QStringList words = CommandVocabulary::words(trigger);
    // Has to come before the loop: an empty list would equal that of any other row without words
    // and be reported as a duplicate.
    if (words.isEmpty())
        return empty();
    for (const Snippet &other : snippets) {
        // Without this skip, a stored snippet opened for editing and left unchanged would be a
        // duplicate of itself.
        if (editing && other.id == *editing)
            continue;
        // Any other row with these words counts, enabled or not, deleted or not.
        if (other.triggerWords() == words)
            return duplicate();
    }
    // Longer triggers are not checked word by word: "on my way" consists of common words but is
    // unlikely to be said by chance as a phrase, so it passes.
    if (words.size() == 1) {
        const QString word = CommandVocabulary::normalize(words.front());
        // Putting "my" in front makes a two-word trigger: "email" gives "my email". The word "my"
        // is in the list itself and would give "my my", hence its own suggestion. The suggestion
        // is not checked against the other snippets.
        if (CommonWords::list().contains(word))
            return commonWord(word == u"my"_s ? u"my snippet"_s : u"my "_s + word);
    }
    return safe();
}

namespace {
// Snippets that take part in conflicts: live, with words and an expansion, enabled or not.
bool considered(const Snippet &snippet, QStringList &words)
{
    // These cheap tests come first so that skipped rows cost no word splitting. `words` is left
    // untouched on this path, so callers may use it only after a true result.
    if (snippet.expansion.isEmpty() || snippet.isDeleted())
        return false;
    words = snippet.triggerWords();
    return !words.isEmpty();
}
} // namespace

// One pass in list order: the first considered row with a given sequence of words claims it, and
// later rows with the same sequence are reported. Three rows with the same words give two ids.
// Word order matters, so "my email" and "email my" do not collide.
QSet<QUuid> SnippetRisk::unreachableDuplicateIDs(const QList<Snippet> &snippets)
{
    QSet<QUuid> result;
    QSet<QStringList> seen;
    for (const Snippet &snippet : snippets) {
        QStringList words;
        if (!considered(snippet, words))
            continue;
        if (seen.contains(words))
            result.insert(snippet.id);
        else
            seen.insert(words);
    }
    return result;
}

// Splits each trigger once and hands the words to the other overload.
QList<QList<Snippet>> SnippetRisk::conflictGroups(const QList<Snippet> &snippets)
{
    QList<QStringList> words;
    words.reserve(snippets.size());
    // Rows that cannot conflict get their entry too, even an empty one, because the other overload
    // pairs the two lists by index.
    for (const Snippet &snippet : snippets)
        words.append(snippet.triggerWords());
    return conflictGroups(snippets, words);
}

// `words` must have at least as many entries as `snippets`, as it is read at the same index.
// Groups come out in the order of their first members, and members in list order.
QList<QList<Snippet>> SnippetRisk::conflictGroups(const QList<Snippet> &snippets,
                                                  const QList<QStringList> &words)
{
    // Thousands of snippets, nearly every trigger its own: each set of words is one key (a word
    // holds no white space, so joined by a space they stay apart) naming the first snippet that
    // says it, and the snippets saying it again are chained behind it. A snippet is copied only
    // into a group that conflicts.
    const qsizetype count = snippets.size();
    // The vectors below are indexed by snippet position: `next` links a snippet to the following
    // one in its chain, -1 ending it, while `last` and `sizes` are meaningful only at a chain's
    // head. For the keys A, B, A the heads are 0 and 1, next[0] becomes 2 and sizes[0] becomes 2,
    // so the result is one group of snippets 0 and 2.
    QHash<QString, qsizetype> first;
    first.reserve(count);
    std::vector<qsizetype> next(std::size_t(count), -1);
    std::vector<qsizetype> last(std::size_t(count), -1);
    std::vector<qsizetype> sizes(std::size_t(count), 0);
    QList<qsizetype> order;
    for (qsizetype i = 0; i < count; ++i) {
        const Snippet &snippet = snippets.at(i);
        if (snippet.expansion.isEmpty() || snippet.isDeleted() || words.at(i).isEmpty())
            continue;
        QString key = words.at(i).join(u' ');
        const auto found = first.constFind(key);
        // A key not seen before makes this snippet its own head, which is what the test below
        // relies on. The iterator is used up here, before the insert can invalidate it.
        const qsizetype head = found == first.cend() ? i : *found;
        if (head == i) {
            first.insert(std::move(key), i);
            order.append(i);
            last[std::size_t(i)] = i;
        } else {
            // Links behind the current tail before the tail moves on; in the other order the
            // snippet would point to itself and the walk below would never end.
            next[std::size_t(last[std::size_t(head)])] = i;
            last[std::size_t(head)] = i;
        }
        ++sizes[std::size_t(head)];
    }
    QList<QList<Snippet>> result;
    // Walks the heads in `order` rather than the hash, whose iteration order is not defined, so
    // equal input gives equal output.
    for (const qsizetype head : std::as_const(order)) {
        if (sizes[std::size_t(head)] < 2)
            continue;
        QList<Snippet> group;
        group.reserve(sizes[std::size_t(head)]);
        for (qsizetype i = head; i >= 0; i = next[std::size_t(i)])
            group.append(snippets.at(i));
        result.append(std::move(group));
    }
    return result;
}

// The clock serves only to date rows that lack an addedAt; saving uses the dates the snippets
// carry.
SnippetStore::SnippetStore(QString directory, SharedNotNull<Clock> clock)
    : m_file(std::move(directory), filename, { .maximumBytes = maximumFileBytes })
    , m_clock(std::move(clock))
{
}

QList<Snippet> SnippetStore::load() const
{
    // Taken once, so that all undated rows of one load get the same time.
    const QDateTime now = m_clock->now();
    auto decode = [&](const QByteArray &bytes) {
        QList<Snippet> result;
        for (const QJsonValue &value : Json::parseArray(bytes)) {
            // Each row is decoded on its own, leaving `row.value` empty for one that fails, so a
            // bad row costs only itself and the others keep their order.
            auto row = FailSoft<Snippet>::decode(
                value, [&](const QJsonValue &v) { return Snippet::fromJson(v, now); });
            if (row.value)
                result.append(std::move(*row.value));
        }
        return result;
    };
    return m_file.load(decode, QList<Snippet>()).value;
}

// Reads the file on every call, even if this store has read it before; saveHeld() avoids that cost
// for callers whose rows came from load().
void SnippetStore::save(const QList<Snippet> &snippets) const
{
    // Reading first marks a file that could not be read at all; the file store keeps it beside
    // the new one instead of destroying it.
    load();
    m_file.save(encode(snippets));
}

void SnippetStore::saveHeld(const QList<Snippet> &snippets) const
{
    writeHeld(encode(snippets));
}

// Filters nothing: disabled, deleted and unusable rows are written too, so the caller must pass
// the complete list. Being static, it needs neither the store nor the file.
QByteArray SnippetStore::encode(const QList<Snippet> &snippets)
{
    QJsonArray array;
    for (const Snippet &snippet : snippets)
        array.append(snippet.toJson());
    return Json::serialize(array);
}

void SnippetStore::writeHeld(const QByteArray &encoded) const
{
    // The read is done for what it leaves in m_file, not for its rows, which are discarded. Once
    // any load has happened, no further read is made here.
    if (!m_file.hasRead())
        load();
    m_file.save(encoded);
}

bool SnippetStore::remove() const
{
    // As with writing, the file store must have tried to read the file before it can tell an
    // unreadable one, to be kept aside, from one it may delete.
    if (!m_file.hasRead())
        load();
    return m_file.remove();
}

} // namespace Quillora
