// Reading a 1 MB note (about 10,000 blocks), reading and writing it back, and writing it after one
// block was edited (whole, and through the open note's written text), each compared with
// cmark-gfm's own parse of the same bytes.

#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"
#include "support/VariedNote.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace Quillora;

namespace {

// A varied note of about one megabyte.
const QString &largeNote()
{
    static const QString note = Bench::variedNote(1'000'000);
    return note;
}

void cmarkParse(benchmark::State &state)
{
    cmark_gfm_core_extensions_ensure_registered();
    const QByteArray bytes = largeNote().toUtf8();
    for (auto _ : state) {
        cmark_parser *parser = cmark_parser_new(CMARK_OPT_SOURCEPOS);
        for (const char *name : { "table", "strikethrough", "tasklist" })
            cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
        cmark_parser_feed(parser, bytes.constData(), size_t(bytes.size()));
        cmark_node *root = cmark_parser_finish(parser);
        benchmark::DoNotOptimize(root);
        cmark_node_free(root);
        cmark_parser_free(parser);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Reading alone: what a note's open pays before its first frame.
void read(benchmark::State &state)
{
    const QString &note = largeNote();
    std::int64_t blocks = 0;
    for (auto _ : state) {
        const NoteDocument document = MarkdownReader::read(note);
        blocks = document.blocks.size();
        benchmark::DoNotOptimize(document);
    }
    state.counters["blocks"] = double(blocks);
}

void readAndWriteBack(benchmark::State &state)
{
    const QString &note = largeNote();
    std::int64_t blocks = 0;
    for (auto _ : state) {
        const NoteDocument document = MarkdownReader::read(note);
        const QString written = MarkdownWriter::write(document);
        blocks = document.blocks.size();
        benchmark::DoNotOptimize(written);
    }
    state.counters["blocks"] = double(blocks);
}

void writeAfterOneEdit(benchmark::State &state)
{
    NoteDocument document = MarkdownReader::read(largeNote());
    const qsizetype middle = document.blocks.size() / 2;
    for (qsizetype i = middle; i < document.blocks.size(); ++i) {
        if (document.blocks[i].kind().is(BlockKind::Case::paragraph)) {
            document.blocks[i]
                = document.blocks[i].settingContent({ InlineRun(u"Edited *text*"_s) });
            break;
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownWriter::write(document));
}

// The same edit, typed again and again, written through the open note's written text: only the
// edited block and its neighbour are written, the rest is copied.
void writtenNoteAfterOneEdit(benchmark::State &state)
{
    NoteDocument document = MarkdownReader::read(largeNote());
    MarkdownWriter::WrittenNote written;
    written.write(document);
    qsizetype edited = document.blocks.size() / 2;
    while (edited < document.blocks.size()
           && !document.blocks[edited].kind().is(BlockKind::Case::paragraph))
        ++edited;
    QString text = u"Edited *text*"_s;
    for (auto _ : state) {
        text += u'a';
        document.blocks[edited] = document.blocks[edited].settingContent({ InlineRun(text) });
        written.replaced(edited, 1, 1);
        benchmark::DoNotOptimize(written.write(document));
    }
}

BENCHMARK(cmarkParse)->Unit(benchmark::kMillisecond);
// Several iterations, so that the first run's page faults do not dominate.
BENCHMARK(read)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(readAndWriteBack)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(writeAfterOneEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(writtenNoteAfterOneEdit)->Unit(benchmark::kMillisecond);

// Prints every run as usual and keeps the median real time per iteration for the ratios: the
// median aggregate when repetitions are on (the other aggregates, such as the coefficient of
// variation, are not times), else the median of the plain runs.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const std::string &name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    medians[name] = run.GetAdjustedRealTime();
            } else if (!run.error_occurred) {
                samples[name].push_back(run.GetAdjustedRealTime());
            }
        }
    }

    std::optional<double> median(const std::string &name) const
    {
        if (const auto it = medians.find(name); it != medians.end())
            return it->second;
        const auto it = samples.find(name);
        if (it == samples.end() || it->second.empty())
            return std::nullopt;
        std::vector<double> times = it->second;
        std::sort(times.begin(), times.end());
        const std::size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }

private:
    std::map<std::string, double> medians;
    std::map<std::string, std::vector<double>> samples;
};

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    const auto reporter = std::make_shared<RatioReporter>();
    return {
        .reporter = reporter,
        .report =
            [reporter] {
                const std::optional<double> baseline = reporter->median("cmarkParse");
                if (!baseline || *baseline <= 0)
                    return;
                std::printf(
                    "\nNote of %lld UTF-16 units; median times relative to cmark-gfm's parse:\n",
                    static_cast<long long>(largeNote().size()));
                for (const char *name : { "read", "readAndWriteBack", "writeAfterOneEdit",
                                          "writtenNoteAfterOneEdit" }) {
                    if (const std::optional<double> time = reporter->median(name))
                        std::printf("  %-24s %6.2fx\n", name, *time / *baseline);
                }
            },
    };
}
