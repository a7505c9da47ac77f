// What the words of one finished dictation go through before they are typed: the correction
// pass, snippet detection and substitution, and trailing voice-command detection, on a 300-word
// dictation against 1,000 corrections and 200 snippets, each beside the stock string doing the
// same search and replacement plainly. Each must stay well under a millisecond.

#include "Commands/CommandDetector.h"
#include "Words/CorrectionPass.h"
#include "Words/SnippetDetector.h"
#include "Words/WordsModel.h"
#include "WordsRoom/DictionaryRoomModel.h"
#include "WordsRoom/WordsRoute.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFuture>
#include <QtCore/QHash>

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <random>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

QString syllableWord(std::mt19937 &random)
{
    static const QStringList syllables { u"ka"_s, u"lo"_s,  u"mi"_s,  u"ter"_s, u"san"_s,
                                         u"vo"_s, u"ri"_s,  u"pe"_s,  u"dun"_s, u"ash"_s,
                                         u"el"_s, u"qui"_s, u"bor"_s, u"na"_s };
    std::uniform_int_distribution<int> count(1, 3);
    std::uniform_int_distribution<qsizetype> pick(0, syllables.size() - 1);
    QString word;
    for (int i = count(random); i > 0; --i)
        word += syllables[pick(random)];
    return word;
}

struct Workload {
    QString dictation;
    QList<CorrectionPair> corrections;
    QList<Snippet> snippets;
};

const Workload &workload()
{
    static const Workload w = [] {
        std::mt19937 random(20261212);
        Workload result;
        const QDateTime added = QDateTime::fromSecsSinceEpoch(1765497600, Qt::UTC);
        for (int i = 0; i < 1000; ++i) {
            CorrectionPair pair;
            pair.id = QUuid::createUuid();
            pair.heard = i % 3 == 0 ? syllableWord(random) + u' ' + syllableWord(random)
                                    : syllableWord(random);
            pair.written = pair.heard.toUpper();
            pair.addedAt = pair.updatedAt = added;
            result.corrections.append(pair);
        }
        for (int i = 0; i < 200; ++i) {
            Snippet snippet;
            snippet.id = QUuid::createUuid();
            snippet.trigger = u"my "_s + syllableWord(random) + (i % 2 ? u" please"_s : QString());
            snippet.expansion
                = u"Expansion number %1, long enough to look like an address."_s.arg(i);
            snippet.matchesInsideSentence = i % 4 != 0;
            snippet.addedAt = snippet.updatedAt = added;
            result.snippets.append(snippet);
        }
        QStringList words;
        for (int i = 0; i < 300; ++i) {
            QString word = syllableWord(random);
            if (i % 17 == 16)
                word += u',';
            if (i % 29 == 28)
                word = word.left(1).toUpper() + word.mid(1) + u'.';
            words.append(word);
        }
        words.append(result.snippets[5].trigger);
        words.append(u"new line"_s);
        words.append(u"press enter"_s);
        result.dictation = words.join(u' ');
        return result;
    }();
    return w;
}

// Preparing the pairs and scanning the text, as a caller that corrects one text per list does.
void correctionPass(benchmark::State &state)
{
    const Workload &w = workload();
    for (auto _ : state)
        benchmark::DoNotOptimize(CorrectionPass::apply(w.corrections, w.dictation));
}

// Preparing the pairs alone: paid once per loaded list, not once per text.
void correctionPreparation(benchmark::State &state)
{
    const Workload &w = workload();
    for (auto _ : state)
        benchmark::DoNotOptimize(CorrectionPass::prepare(w.corrections));
}

// Scanning a text with pairs prepared beforehand: what each further text of a dictation costs.
void correctionPassPrepared(benchmark::State &state)
{
    const Workload &w = workload();
    const CorrectionPass::Prepared prepared = CorrectionPass::prepare(w.corrections);
    for (auto _ : state)
        benchmark::DoNotOptimize(CorrectionPass::apply(prepared, w.dictation));
}

void snippetDetection(benchmark::State &state)
{
    const Workload &w = workload();
    for (auto _ : state) {
        const QList<SnippetMatch> matches = SnippetDetector::detect(w.dictation, w.snippets);
        benchmark::DoNotOptimize(
            SnippetDetector::substitute(matches, w.dictation, !matches.isEmpty()));
    }
}

void commandDetection(benchmark::State &state)
{
    const Workload &w = workload();
    const CommandVocabulary &vocabulary = CommandVocabulary::defaultVocabulary();
    for (auto _ : state) {
        const CommandDetection raw = CommandDetector::detect(w.dictation, vocabulary, true);
        benchmark::DoNotOptimize(CommandDetector::strippingCommands(w.dictation, raw, vocabulary));
    }
}

// The three passes over one finished dictation, with the corrections prepared when the list was
// loaded.
void wholeDictation(benchmark::State &state)
{
    const Workload &w = workload();
    const CommandVocabulary &vocabulary = CommandVocabulary::defaultVocabulary();
    const CorrectionPass::Prepared corrections = CorrectionPass::prepare(w.corrections);
    for (auto _ : state) {
        const CommandDetection raw = CommandDetector::detect(w.dictation, vocabulary, true);
        const QString text = CommandDetector::strippingCommands(w.dictation, raw, vocabulary);
        const QList<SnippetMatch> matches = SnippetDetector::detect(text, w.snippets);
        const QString expanded = SnippetDetector::substitute(matches, text, !matches.isEmpty());
        benchmark::DoNotOptimize(CorrectionPass::apply(corrections, expanded));
    }
}

} // namespace

// One edit in the dictionary room at 5,000 and 20,000 words: the model writes the rows it holds,
// at once or on its worker (then the main thread pays for the edit, for taking the rows when a
// write starts and for copying them when an edit comes while they are being encoded; the event
// loop turns after each edit, as the application's does). The reference does the same write
// after reading and decoding the whole file first, as every edit used to.
void dictionaryEdit(benchmark::State &state, int mode)
{
    QTemporaryDir folder;
    const QString directory = folder.path() + u"/Quillora"_s;
    std::mt19937 random(7);
    {
        WordsModel seed(directory, Clock::system());
        WordList list;
        for (int i = 0; i < state.range(0); ++i) {
            VocabularyEntry entry;
            entry.id = QUuid::createUuid();
            entry.phrase = syllableWord(random) + u' ' + syllableWord(random);
            entry.addedAt = entry.updatedAt = QDateTime::currentDateTimeUtc();
            list.vocabulary.append(entry);
        }
        seed.adopt(list, {});
    }
    WordsModel model(directory, Clock::system());
    // 1: what the main thread pays when the write goes to the worker.
    model.setWritesInBackground(mode == 1);
    const QUuid id = model.list().vocabulary.at(state.range(0) / 2).id;
    WordStore reference(directory);
    int n = 0;
    for (auto _ : state) {
        if (mode == 2) {
            reference.save(model.storedList());
        } else {
            model.setWord(id, u"edit %1"_s.arg(++n));
            if (mode == 1)
                QCoreApplication::processEvents();
        }
    }
    // Outside the timed loop: the writes still queued finish before the folder goes.
    model.flushWrites();
}
BENCHMARK_CAPTURE(dictionaryEdit, model, 0)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dictionaryEdit, modelInBackground, 1)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dictionaryEdit, rereadingReference, 2)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

// The dictionary room's items after an edit at 5,000 words, sorted and not: what the room's list
// is diffed against. The reference copies the same rows without making items of them.
void dictionaryItems(benchmark::State &state, bool sorted)
{
    QTemporaryDir folder;
    WordsModel model(folder.path() + u"/Quillora"_s, Clock::system());
    std::mt19937 random(11);
    WordList list;
    for (int i = 0; i < 5000; ++i) {
        VocabularyEntry entry;
        entry.id = QUuid::createUuid();
        entry.phrase = syllableWord(random) + u' ' + syllableWord(random);
        entry.addedAt = entry.updatedAt = QDateTime::currentDateTimeUtc();
        list.vocabulary.append(entry);
    }
    model.adopt(list, {});
    WordsRoute route(model);
    DictionaryRoomModel room(model, route);
    room.setSortsWords(sorted);
    for (auto _ : state)
        benchmark::DoNotOptimize(room.items());
}
void dictionaryRowsReference(benchmark::State &state)
{
    QTemporaryDir folder;
    WordsModel model(folder.path() + u"/Quillora"_s, Clock::system());
    std::mt19937 random(11);
    WordList list;
    for (int i = 0; i < 5000; ++i) {
        VocabularyEntry entry;
        entry.id = QUuid::createUuid();
        entry.phrase = syllableWord(random);
        list.vocabulary.append(entry);
    }
    model.adopt(list, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(model.list());
}
// The references of the passes: what the stock string does with the same words. Each trigger
// found anywhere and replaced by its expansion, ignoring case.
QString snippetsPlainly(const QString &text, const QList<Snippet> &snippets)
{
    QString result = text;
    for (const Snippet &snippet : snippets)
        result.replace(snippet.trigger, snippet.expansion, Qt::CaseInsensitive);
    return result;
}

// Every command phrase tried at the text's end, ignoring case, and chopped off where it stands.
QString commandsPlainly(const QString &text, const QStringList &phrases)
{
    QString result = text;
    for (bool found = true; found;) {
        found = false;
        for (const QString &phrase : phrases) {
            if (result.endsWith(phrase, Qt::CaseInsensitive)) {
                result.chop(phrase.size());
                result = result.trimmed();
                found = true;
            }
        }
    }
    return result;
}

// Each word looked up among the one-word corrections and the text made again.
QString correctionsPlainly(const QString &text, const QHash<QString, QString> &corrections)
{
    QStringList words = text.split(u' ');
    for (QString &word : words) {
        if (const auto it = corrections.constFind(word); it != corrections.constEnd())
            word = *it;
    }
    return words.join(u' ');
}

QStringList commandPhrases()
{
    QStringList phrases;
    for (const CommandVocabulary::Match &match :
         CommandVocabulary::defaultVocabulary().matchOrder())
        phrases.append(match.words.join(u' '));
    return phrases;
}

void snippetsReference(benchmark::State &state)
{
    const Workload &w = workload();
    for (auto _ : state)
        benchmark::DoNotOptimize(snippetsPlainly(w.dictation, w.snippets));
}

void commandsReference(benchmark::State &state)
{
    const Workload &w = workload();
    const QStringList phrases = commandPhrases();
    for (auto _ : state)
        benchmark::DoNotOptimize(commandsPlainly(w.dictation, phrases));
}

void wholeDictationReference(benchmark::State &state)
{
    const Workload &w = workload();
    const QStringList phrases = commandPhrases();
    QHash<QString, QString> corrections;
    for (const CorrectionPair &pair : w.corrections)
        corrections.insert(pair.heard, pair.written);
    for (auto _ : state) {
        const QString text = commandsPlainly(w.dictation, phrases);
        benchmark::DoNotOptimize(
            correctionsPlainly(snippetsPlainly(text, w.snippets), corrections));
    }
}

BENCHMARK_CAPTURE(dictionaryItems, newestFirst, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dictionaryItems, alphabetical, true)->Unit(benchmark::kMillisecond);
BENCHMARK(dictionaryRowsReference)->Unit(benchmark::kMillisecond);

BENCHMARK(correctionPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(correctionPreparation)->Unit(benchmark::kMicrosecond);
BENCHMARK(correctionPassPrepared)->Unit(benchmark::kMicrosecond);
BENCHMARK(snippetDetection)->Unit(benchmark::kMicrosecond);
BENCHMARK(commandDetection)->Unit(benchmark::kMicrosecond);
BENCHMARK(wholeDictation)->Unit(benchmark::kMicrosecond);
BENCHMARK(snippetsReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(commandsReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(wholeDictationReference)->Unit(benchmark::kMicrosecond);

Quillora::Bench::Program Quillora::Bench::program()
{
    // The model's writes start and report on the event loop.
    return {
        .application = Bench::Program::Application::events,
    };
}
