/*
 * Holds the fixed word and phrase tables that the polish guard uses to judge a rewrite against its
 * transcript. Each accessor builds its table on the first call, in a function-local static whose
 * initialisation is thread-safe, and returns a reference to that same object from then on. Entries
 * are lower case and carry no apostrophes or punctuation, because the guard compares them with
 * words normalised that way; an entry written "i'm" could not match. The tables also lean on each
 * other: canonical forms are applied before filler pairs and ignored words are looked up.
 */
#include "Polish/PolishLexicon.h"

using namespace Qt::StringLiterals;

namespace Quillora::Lexicon {

namespace {

QStringList list(std::initializer_list<const char16_t *> words)
{
    QStringList out;
    out.reserve(qsizetype(words.size()));
    for (const char16_t *word : words)
        out.append(QString::fromUtf16(word));
    return out;
}

QSet<QString> set(std::initializer_list<const char16_t *> words)
{
    const QStringList items = list(words);
    return QSet<QString>(items.begin(), items.end());
}

} // namespace

// Phrases in which a model talks about its rewrite instead of giving it. One that the speaker did
// not say is enough to reject, even for a translation. Matching is by whole words anywhere in the
// text, so "the transcript" also fires within "in the transcript", and a short entry reaches
// further than the longer ones built on it.
const QStringList &metaMarkers()
{
    static const QStringList phrases = list({
        u"the transcript",        u"your transcript",
        u"in the transcript",     u"based on the transcript",
        u"the text you provided", u"you provided",
        u"polished text",         u"polished version",
        u"rewritten text",        u"rewritten version",
        u"corrected version",     u"cleaned up version",
        u"here is the polished",  u"here is the rewritten",
        u"here is the corrected", u"here is the cleaned",
        u"here is the text",      u"heres the polished",
        u"heres the rewritten",   u"heres the corrected",
        u"heres the text",        u"i have rewritten",
        u"ive rewritten",         u"i have polished",
        u"ive polished",          u"i have corrected",
        u"ive corrected",         u"the polished result",
    });
    return phrases;
}

// A single hit rejects whatever else the rewrite contains, so an entry should be a phrase that
// hardly occurs in plain dictation. Contractions are not expanded before matching, which is why
// "im" and "i am" forms are listed side by side.
const QStringList &assistantMarkers()
{
    static const QStringList phrases = list({
        u"i am listening",
        u"im listening",
        u"i am here to",
        u"im here to",
        u"please proceed",
        u"go ahead and",
        u"please go ahead",
        u"as an ai",
        u"as a language model",
        u"i am an ai",
        u"im an ai",
        u"i am unable to",
        u"im unable to",
        u"i do not have access",
        u"i dont have access",
        u"i am not able to",
        u"im not able to",
        u"i cannot assist",
        u"i cant assist",
        u"i cannot help with",
        u"i cant help with",
        u"i am sorry but",
        u"im sorry but",
        u"how can i help",
        u"how may i help",
        u"how can i assist",
        u"how may i assist",
        u"what can i do for you",
        u"is there anything else",
        u"anything else i can",
        u"i would be happy to help",
        u"id be happy to help",
        u"thank you for your message",
        u"thanks for your message",
        u"please let me know what",
        u"please provide the",
        u"please provide more",
        u"could you please clarify",
        u"can you please clarify",
        u"would you like me to",
    });
    return phrases;
}

// Softer than assistantMarkers(): check() acts on these only when the rewrite also has at least
// two new content stems. The words of the phrase itself count towards them, so "great question"
// can supply both, while "certainly" supplies one.
const QStringList &softAssistantMarkers()
{
    static const QStringList phrases = list({
        u"sure i can",
        u"sure thing",
        u"certainly",
        u"of course i",
        u"absolutely i",
        u"i can help",
        u"happy to help",
        u"let me know if",
        u"feel free to",
        u"hope this helps",
        u"hope that helps",
        u"hope this is helpful",
        u"i understand that you",
        u"it sounds like you",
        u"great question",
    });
    return phrases;
}

// Applied only while content stems are collected; the marker, negation and question tests see the
// words as they were spoken. Each replacement is itself in ignored(), so a rewrite may swap "yeah"
// for "yes", or leave either out, without adding or dropping a stem. A new entry whose full form
// is not ignored would count as content under that form.
const QHash<QString, QString> &canonical()
{
    static const QHash<QString, QString> forms {
        { u"gonna"_s, u"going"_s },   { u"wanna"_s, u"want"_s }, { u"gotta"_s, u"got"_s },
        { u"kinda"_s, u"kind"_s },    { u"sorta"_s, u"sort"_s }, { u"lemme"_s, u"let"_s },
        { u"gimme"_s, u"give"_s },    { u"dunno"_s, u"know"_s }, { u"cuz"_s, u"because"_s },
        { u"cos"_s, u"because"_s },   { u"til"_s, u"until"_s },  { u"till"_s, u"until"_s },
        { u"yeah"_s, u"yes"_s },      { u"yep"_s, u"yes"_s },    { u"yup"_s, u"yes"_s },
        { u"nope"_s, u"no"_s },       { u"nah"_s, u"no"_s },     { u"ok"_s, u"okay"_s },
        { u"alright"_s, u"right"_s },
    };
    return forms;
}

// Looked up after the canonical forms, on neighbouring words and in this order. Taking out the
// pair matters where one half would count as content by itself: "see", "something" and "whatever"
// are not in ignored(), so "or something" would otherwise leave the stem "someth".
const QList<std::pair<QString, QString>> &fillerBigrams()
{
    static const QList<std::pair<QString, QString>> pairs {
        { u"you"_s, u"know"_s },    { u"i"_s, u"mean"_s },  { u"you"_s, u"see"_s },
        { u"sort"_s, u"of"_s },     { u"kind"_s, u"of"_s }, { u"or"_s, u"something"_s },
        { u"or"_s, u"whatever"_s },
    };
    return pairs;
}

// Numbers leave no content stem however they are written: these words are ignored and the guard
// skips words made of digits, so "twenty five" rewritten as "25" neither drops nor adds anything.
const QSet<QString> &numberWords()
{
    static const QSet<QString> words = set({
        u"zero",     u"one",      u"two",     u"three",     u"four",     u"five",     u"six",
        u"seven",    u"eight",    u"nine",    u"ten",       u"eleven",   u"twelve",   u"thirteen",
        u"fourteen", u"fifteen",  u"sixteen", u"seventeen", u"eighteen", u"nineteen", u"twenty",
        u"thirty",   u"forty",    u"fifty",   u"sixty",     u"seventy",  u"eighty",   u"ninety",
        u"hundred",  u"thousand", u"million", u"billion",   u"first",    u"second",   u"third",
    });
    return words;
}

// Words that carry no content for the stem comparison. The self-correction words that the guard
// knows, such as "wait", "scratch" and "meant", are all here, so a rewrite that tidies up "no
// wait, Tuesday" is not charged for leaving them out. Of the negations only "no", "not", "nor" and
// "without" are ignored; losing those is caught by the separate polarity test, while "never" also
// counts as a stem.
const QSet<QString> &ignored()
{
    static const QSet<QString> words = [] {
        QSet<QString> out = set({
            u"a",          u"an",        u"the",      u"this",     u"that",    u"these",
            u"those",      u"there",     u"here",     u"i",        u"im",      u"ive",
            u"id",         u"ill",       u"me",       u"my",       u"mine",    u"myself",
            u"you",        u"your",      u"yours",    u"yourself", u"we",      u"our",
            u"ours",       u"us",        u"he",       u"him",      u"his",     u"she",
            u"her",        u"hers",      u"it",       u"its",      u"they",    u"them",
            u"their",      u"theirs",    u"who",      u"whom",     u"whose",   u"which",
            u"what",       u"when",      u"where",    u"why",      u"how",     u"whether",
            u"if",         u"then",      u"than",     u"am",       u"is",      u"are",
            u"was",        u"were",      u"be",       u"been",     u"being",   u"do",
            u"does",       u"did",       u"done",     u"doing",    u"have",    u"has",
            u"had",        u"having",    u"can",      u"could",    u"shall",   u"should",
            u"will",       u"would",     u"may",      u"might",    u"must",    u"let",
            u"lets",       u"get",       u"gets",     u"got",      u"go",      u"goes",
            u"going",      u"and",       u"or",       u"but",      u"so",      u"because",
            u"as",         u"at",        u"by",       u"for",      u"from",    u"in",
            u"into",       u"of",        u"off",      u"on",       u"onto",    u"out",
            u"over",       u"to",        u"too",      u"up",       u"down",    u"with",
            u"without",    u"about",     u"after",    u"before",   u"again",   u"also",
            u"very",       u"much",      u"more",     u"most",     u"some",    u"any",
            u"all",        u"no",        u"not",      u"nor",      u"yes",     u"okay",
            u"right",      u"well",      u"now",      u"just",     u"only",    u"even",
            u"still",      u"back",      u"such",     u"own",      u"same",    u"each",
            u"every",      u"other",     u"another",  u"both",     u"few",     u"many",
            u"until",      u"while",     u"during",   u"through",  u"between", u"against",
            u"s",          u"t",         u"re",       u"ve",       u"ll",      u"d",
            u"m",          u"um",        u"uhm",      u"uh",       u"er",      u"erm",
            u"ah",         u"eh",        u"hmm",      u"mhm",      u"mm",      u"like",
            u"basically",  u"literally", u"actually", u"honestly", u"really",  u"totally",
            u"obviously",  u"seriously", u"anyway",   u"anyways",  u"wait",    u"sorry",
            u"scratch",    u"rather",    u"mean",     u"means",    u"meant",   u"instead",
            u"correction", u"kind",      u"sort",     u"want",     u"give",    u"know",
            u"think",      u"thing",     u"things",   u"stuff",
        });
        // Calling the accessor builds the number table first if it does not exist yet, so the
        // order in which the two are first used does not matter.
        out.unite(numberWords());
        return out;
    }();
    return words;
}

// Compared with words that have not been through canonical(), so spoken forms such as "ok", "yeah"
// and "yep" need entries of their own.
const QSet<QString> &conversationOpeners()
{
    static const QSet<QString> words = set({
        u"um", u"uhm",  u"uh",   u"er",  u"erm", u"ah",  u"eh",   u"hmm", u"so",   u"well",
        u"ok", u"okay", u"yeah", u"yep", u"and", u"but", u"like", u"hey", u"also", u"actually",
    });
    return words;
}

// One of these as the first word after the openers is enough, with no look at what follows, so
// "when we land call me" counts as a question opening too. Forms like "whats" stand for "what's"
// after its apostrophe is dropped.
const QSet<QString> &interrogatives()
{
    static const QSet<QString> words = set({
        u"what",
        u"whats",
        u"where",
        u"wheres",
        u"when",
        u"whens",
        u"who",
        u"whos",
        u"why",
        u"whys",
        u"how",
        u"hows",
        u"which",
        u"whose",
        u"whom",
    });
    return words;
}

// These count only together with a word from questionSubjects() directly behind them: "will you
// come" is a question opening, "will power helps" is not.
const QSet<QString> &questionAuxiliaries()
{
    static const QSet<QString> words = set({
        u"do",   u"does", u"did",   u"is",   u"are",   u"was",    u"were",
        u"am",   u"can",  u"could", u"will", u"would", u"should", u"shall",
        u"have", u"has",  u"had",   u"may",  u"might",
    });
    return words;
}

// Only the single word after the auxiliary is compared, so "is that ready" matches and "is dinner
// ready" does not. Widening this set makes more transcripts count as questions, and so more
// rewrites without a question mark open to rejection as answers.
const QSet<QString> &questionSubjects()
{
    static const QSet<QString> words = set({
        u"i",
        u"you",
        u"we",
        u"he",
        u"she",
        u"it",
        u"they",
        u"there",
        u"that",
        u"this",
        u"anyone",
        u"anybody",
        u"someone",
        u"somebody",
        u"everyone",
        u"everybody",
    });
    return words;
}

} // namespace Quillora::Lexicon
