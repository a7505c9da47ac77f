// The guard vets every polished segment while the user is still dictating, the live preview joins
// every segment on every streamed delta, and the structure pass runs once per dictation on the
// inserted text; all must stay cheap on long input.

#include "Polish/LivePolishCoordinator.h"
#include "Polish/PolishGuard.h"
#include "Polish/SpokenStructure.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QtCore/QSet>
#include <QtCore/QStringList>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

QString sentences(int count)
{
    const QStringList pool {
        u"so um we need to ship the beta before friday"_s,
        u"and then I mean the team should review the logs"_s,
        u"don't forget to call the plumber about the kitchen sink"_s,
        u"what time is the meeting with the design folks tomorrow"_s,
    };
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(pool.at(i % pool.size()));
    return out.join(u' ');
}

void guardCheck(benchmark::State &state)
{
    const QString transcript = sentences(int(state.range(0)));
    const QString polished = u"“"_s + transcript + u".”"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(PolishGuard::check(polished, transcript, false));
}
BENCHMARK(guardCheck)->Arg(1)->Arg(10)->Arg(100);

// The reference for the guard, in the same run: the least any comparison of the two texts does,
// both split into lower-cased words and the words of one looked up among the other's.
void guardCheckReference(benchmark::State &state)
{
    const QString transcript = sentences(int(state.range(0)));
    const QString polished = u"“"_s + transcript + u".”"_s;
    for (auto _ : state) {
        QSet<QString> heard;
        for (QStringView word : QStringView(transcript).split(u' ', Qt::SkipEmptyParts))
            heard.insert(word.toString().toLower());
        int added = 0;
        for (QStringView word : QStringView(polished).split(u' ', Qt::SkipEmptyParts))
            added += heard.contains(word.toString().toLower()) ? 0 : 1;
        benchmark::DoNotOptimize(added);
    }
}
BENCHMARK(guardCheckReference)->Arg(1)->Arg(10)->Arg(100);

void structureTidy(benchmark::State &state)
{
    QStringList lines;
    for (int i = 0; i < state.range(0); ++i) {
        lines.append(u"Groceries: milk, eggs, and bread."_s);
        lines.append(u"3) buy milk"_s);
        lines.append(u"7. call home"_s);
        lines.append(u"Some ordinary prose that stays as it is."_s);
    }
    const QString text = lines.join(u'\n');
    for (auto _ : state)
        benchmark::DoNotOptimize(SpokenStructure::tidy(text));
}
BENCHMARK(structureTidy)->Arg(1)->Arg(50);

// The reference for the tidy-up, in the same run: the least it does, every line cut out, trimmed
// and looked at for a colon and a leading number.
void structureTidyReference(benchmark::State &state)
{
    QStringList lines;
    for (int i = 0; i < state.range(0); ++i) {
        lines.append(u"Groceries: milk, eggs, and bread."_s);
        lines.append(u"3) buy milk"_s);
        lines.append(u"7. call home"_s);
        lines.append(u"Some ordinary prose that stays as it is."_s);
    }
    const QString text = lines.join(u'\n');
    for (auto _ : state) {
        QStringList out;
        for (QStringView line : QStringView(text).split(u'\n')) {
            const QStringView trimmed = line.trimmed();
            const bool numbered = !trimmed.isEmpty() && trimmed.front().isDigit();
            out.append((numbered || trimmed.contains(u':') ? trimmed.toString() : line.toString()));
        }
        benchmark::DoNotOptimize(out.join(u'\n'));
    }
}
BENCHMARK(structureTidyReference)->Arg(1)->Arg(50);

} // namespace

void previewJoin(benchmark::State &state)
{
    // A long dictation spoken without list lines or line breaks: each seam must cost the size of
    // its own parts, not of everything joined before it.
    QStringList parts;
    for (int i = 0; i < state.range(0); ++i)
        parts.append(sentences(2) + u"."_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(LivePolishCoordinator::join(parts));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(previewJoin)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

// The reference: the same parts joined by the stock list with a space between them.
void previewJoinPlainly(benchmark::State &state)
{
    QStringList parts;
    for (int i = 0; i < state.range(0); ++i)
        parts.append(sentences(2) + u"."_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(parts.join(u' '));
}
BENCHMARK(previewJoinPlainly)->Arg(10)->Arg(100)->Arg(1000);

Quillora::Bench::Program Quillora::Bench::program()
{
    return {};
}
