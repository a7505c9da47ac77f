// Costs of the network side that do not depend on the network: what the service transcriber
// spends per second of audio (batching for the socket, keeping the recording, building the WAV
// upload), and how fast the polish event stream is split and parsed.

#include "Polish/AnthropicPolisher.h"
#include "Polish/PolishEventStream.h"
#include "Service/HttpExchange.h"
#include "Transcription/QuilloraTranscriber.h"
#include "Audio/WavFile.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QtEndian>

using namespace Quillora;

namespace {

// Takes every piece at once, as an open connection would.
class NullSocket final : public TranscriptionSocket {
public:
    AsyncStream<TranscriptionSocketFrame> start() override { return {}; }
    QCoro::Task<> send(QByteArray audio) override
    {
        bytes += audio.size();
        co_return;
    }
    QCoro::Task<> finish() override { co_return; }
    void cancel() override { }
    qint64 bytes = 0;
};

// One second of dictation: ten 0.1 s chunks through send(), then the WAV the upload would carry.
void transcriberPerAudioSecond(benchmark::State &state)
{
    const int seconds = int(state.range(0));
    const QByteArray chunk(3200, '\x11');
    for (auto _ : state) {
        auto socket = std::make_shared<NullSocket>();
        QuilloraTranscriber transcriber(nullptr, QUrl(QStringLiteral("http://127.0.0.1:1")),
                                        std::nullopt, nullptr, [socket] { return socket; });
        auto started = transcriber.startSession();
        for (int i = 0; i < seconds * 10; ++i)
            transcriber.send(chunk);
        const QByteArray pcm(seconds * 32000, '\x11');
        const QByteArray wav = WavFile::encode(pcm, 16000, 1);
        auto upload = transcriber.makeUpload(wav);
        benchmark::DoNotOptimize(upload.body.get());
        benchmark::DoNotOptimize(socket->bytes);
        transcriber.abandonSession();
    }
    // Wall time spent per second of dictated audio.
    state.counters["cost_per_audio_s"]
        = benchmark::Counter(double(seconds) * double(state.iterations()),
                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(transcriberPerAudioSecond)->Arg(1)->Arg(10)->Arg(60);

// The reference: the same chunks kept in one stock byte array and the same WAV made by hand, a
// 44-byte header before the samples.
void audioSecondsPlainly(benchmark::State &state)
{
    const int seconds = int(state.range(0));
    const QByteArray chunk(3200, '\x11');
    for (auto _ : state) {
        QByteArray kept;
        for (int i = 0; i < seconds * 10; ++i)
            kept += chunk;
        const QByteArray pcm(seconds * 32000, '\x11');
        QByteArray wav(44, '\0');
        qToLittleEndian<quint32>(quint32(36 + pcm.size()), wav.data() + 4);
        qToLittleEndian<quint32>(quint32(pcm.size()), wav.data() + 40);
        wav += pcm;
        benchmark::DoNotOptimize(kept.data());
        benchmark::DoNotOptimize(wav.data());
    }
}
BENCHMARK(audioSecondsPlainly)->Arg(1)->Arg(10)->Arg(60);

// Every data line of an event stream arriving in pieces of `piece` bytes, split by the stock byte
// array and read by the stock JSON reader: what any client does with the stream.
qsizetype plainStreamText(const QByteArray &body, qsizetype piece, const char *field)
{
    QByteArray pending;
    qsizetype total = 0;
    for (qsizetype at = 0; at < body.size(); at += piece) {
        pending += body.mid(at, piece);
        qsizetype from = 0;
        for (qsizetype end; (end = pending.indexOf('\n', from)) >= 0; from = end + 1) {
            const QByteArray line = pending.mid(from, end - from);
            if (!line.startsWith("data:"))
                continue;
            const QJsonObject object = QJsonDocument::fromJson(line.mid(5)).object();
            const QJsonValue delta = object.value(QLatin1StringView("delta"));
            total += (delta.isObject() ? delta.toObject() : object)
                         .value(QLatin1StringView(field))
                         .toString()
                         .size();
        }
        pending.remove(0, from);
    }
    return total;
}

QByteArray serviceStream(int events)
{
    QByteArray body;
    for (int i = 0; i < events; ++i)
        body
            += "event: delta\ndata: {\"text\":\"Grüße — word " + QByteArray::number(i) + " \"}\n\n";
    body += "event: done\ndata: {\"words\":1}\n\n";
    return body;
}

void serviceEventStreamParsing(benchmark::State &state)
{
    const QByteArray body = serviceStream(5000);
    const qsizetype piece = state.range(0);
    for (auto _ : state) {
        Http::LineSplitter splitter;
        std::optional<QString> event;
        qsizetype deltas = 0;
        for (qsizetype at = 0; at < body.size(); at += piece) {
            splitter.append(body.mid(at, piece));
            while (auto bytes = splitter.nextLine()) {
                const QString line = QString::fromUtf8(*bytes);
                if (line.startsWith(u"event:")) {
                    event = line.mid(6).trimmed();
                } else if (line.isEmpty()) {
                    event.reset();
                } else if (auto frame = QuilloraStreamParser::frame(event, line)) {
                    deltas += frame->text.size();
                }
            }
        }
        benchmark::DoNotOptimize(deltas);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}
BENCHMARK(serviceEventStreamParsing)->Arg(64)->Arg(4096);

// The reference: the same stream in the same pieces, split and read plainly.
void serviceEventStreamPlainly(benchmark::State &state)
{
    const QByteArray body = serviceStream(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(plainStreamText(body, state.range(0), "text"));
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}
BENCHMARK(serviceEventStreamPlainly)->Arg(64)->Arg(4096);

// One long data line (a big delta) arriving in small network pieces: the splitter must stay
// linear in the line's length.
void longLineInSmallPieces(benchmark::State &state)
{
    const QByteArray body = QByteArray(state.range(0), 'x') + '\n';
    constexpr qsizetype piece = 512;
    for (auto _ : state) {
        Http::LineSplitter splitter;
        qsizetype total = 0;
        for (qsizetype at = 0; at < body.size(); at += piece) {
            splitter.append(body.mid(at, piece));
            while (auto bytes = splitter.nextLine())
                total += bytes->size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}
BENCHMARK(longLineInSmallPieces)->Arg(64 * 1024)->Arg(1024 * 1024);

// The reference: the pieces gathered in one stock byte array, each new piece alone searched for
// the line's end.
void longLinePlainly(benchmark::State &state)
{
    const QByteArray body = QByteArray(state.range(0), 'x') + '\n';
    constexpr qsizetype piece = 512;
    for (auto _ : state) {
        QByteArray line;
        qsizetype total = 0;
        for (qsizetype at = 0; at < body.size(); at += piece) {
            const QByteArray bytes = body.mid(at, piece);
            const qsizetype end = bytes.indexOf('\n');
            line += end < 0 ? bytes : bytes.left(end);
            if (end >= 0) {
                total += line.size();
                line.clear();
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}
BENCHMARK(longLinePlainly)->Arg(64 * 1024)->Arg(1024 * 1024);

QByteArray anthropicStream()
{
    QByteArray body;
    for (int i = 0; i < 5000; ++i)
        body += "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
                "\"delta\":{\"type\":\"text_delta\",\"text\":\"word \"}}\n\n";
    return body;
}

void anthropicEventParsing(benchmark::State &state)
{
    const QByteArray body = anthropicStream();
    for (auto _ : state) {
        Http::LineSplitter splitter;
        splitter.append(body);
        qsizetype total = 0;
        while (auto bytes = splitter.nextLine()) {
            if (auto text = SSEParser::text(QString::fromUtf8(*bytes)))
                total += text->size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}
BENCHMARK(anthropicEventParsing);

// The reference: the same stream at once, split and read plainly.
void anthropicEventsPlainly(benchmark::State &state)
{
    const QByteArray body = anthropicStream();
    for (auto _ : state)
        benchmark::DoNotOptimize(plainStreamText(body, body.size(), "text"));
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}
BENCHMARK(anthropicEventsPlainly);

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    return {};
}
