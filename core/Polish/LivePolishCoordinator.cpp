#include "Polish/LivePolishCoordinator.h"

#include "Base/Assert.h"
#include "Base/Error.h"
#include "Base/Text.h"
#include "Service/QuilloraAPIError.h"

#include <algorithm>
#include <exception>
#include <vector>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

struct Segment {
    QString raw;
    // None until the first delta of its polish arrives; the final text once vetted.
    std::optional<QString> polished;
};

// The service's refusal code to surface to the user: nothing for "bad_request" (the request was
// ours to get right, the user can do nothing about it), none for a failure that has no code.
std::optional<std::optional<QString>> refusalFor(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const QuilloraAPIError &failure) {
        if (failure.code() == u"bad_request")
            return std::nullopt;
        return std::optional<QString>(failure.code());
    } catch (...) {
        return std::optional<QString>();
    }
}

} // namespace

struct LivePolishCoordinator::State {
    std::shared_ptr<PolishService> polisher;
    PolishContext context;
    PreviewCallback onPreview;
    DiagnosticCallback onDiagnostic;
    RefusalCallback onRefusal;

    QList<Segment> segments;
    QString pendingRaw;
    std::vector<QCoro::Task<>> inFlight;
    QList<PolishRejection> rejections;
    bool degradedWhileTranslating = false;

    // The receivers belong to the dictation controller; a failure inside one must not end a
    // polish task or reach finish().
    template<typename Callback, typename Value>
    static void notify(const Callback &callback, const Value &value)
    {
        if (!callback)
            return;
        try {
            callback(value);
        } catch (const std::exception &failure) {
            qCWarning(lcQuillora) << "live polish callback threw:" << failure.what();
        } catch (...) {
            qCWarning(lcQuillora) << "live polish callback threw";
        }
    }

    void diagnose(const QString &line) const { notify(onDiagnostic, line); }

    static QCoro::Task<> polishSegment(std::shared_ptr<State> state, qsizetype index);
    static QCoro::Task<QString> finish(std::shared_ptr<State> state);
    static QCoro::Task<std::optional<QString>> repairTranslation(std::shared_ptr<State> state);

    void publish() const
    {
        QStringList parts;
        for (const Segment &segment : segments) {
            if (segment.polished)
                parts.append(*segment.polished);
        }
        notify(onPreview, PolishPreview { LivePolishCoordinator::join(parts), pendingRaw });
    }
};

// Each task holds the state alive, so a coordinator dropped early cannot leave it dangling.
QCoro::Task<> LivePolishCoordinator::State::polishSegment(std::shared_ptr<State> state,
                                                          qsizetype index)
{
    const QString raw = state->segments.at(index).raw;
    const bool translating = state->context.isTranslating();
    const QString label = u"polish · segment "_s + QString::number(index);

    PolishVerdict verdict = PolishVerdict::rejected(PolishRejection::empty);
    std::exception_ptr failure;
    try {
        AsyncStream<QString> stream = state->polisher->polish(raw, state->context);
        QString accumulated;
        while (true) {
            // named: co_await temporaries (Base/Coroutines.h)
            auto next = stream.next();
            const std::optional<QString> delta = co_await next;
            if (!delta)
                break;
            accumulated += *delta;
            // Every delta that came with this one is taken too, and the preview published once:
            // publishing the whole text again for each of many small deltas would make a long
            // or flooding reply quadratic, and the reading would fall behind the network.
            while (const std::optional<QString> more = stream.nextBuffered())
                accumulated += *more;
            state->segments[index].polished = accumulated;
            state->publish();
        }
        verdict = PolishGuard::check(accumulated, raw, translating);
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        // Whatever streamed before the failure is discarded; the segment keeps what was said.
        if (translating)
            state->degradedWhileTranslating = true;
        state->diagnose(label + u" OUTAGE — "_s + describe(failure) + u" · raw text kept"_s);
        if (const auto refusal = refusalFor(failure))
            notify(state->onRefusal, *refusal);
        // The raw words go through the same trimming and unquoting as a rewrite would.
        verdict = PolishGuard::check(raw, raw, translating);
    }

    if (const auto text = verdict.acceptedText()) {
        state->segments[index].polished = *text;
    } else {
        const PolishRejection reason = verdict.rejection().value_or(PolishRejection::empty);
        state->rejections.append(reason);
        if (translating)
            state->degradedWhileTranslating = true;
        state->segments[index].polished = Text::trimWhitespaceAndNewlines(raw);
        state->diagnose(label + u" REJECTED — "_s + toString(reason) + u" ("_s
                        + QString::number(state->rejections.size())
                        + u" this session) · raw text inserted"_s);
    }
    state->publish();
}

QCoro::Task<std::optional<QString>>
LivePolishCoordinator::State::repairTranslation(std::shared_ptr<State> state)
{
    QStringList raws;
    for (const Segment &segment : std::as_const(state->segments)) {
        if (!segment.raw.isEmpty())
            raws.append(segment.raw);
    }
    const QString transcript = join(raws);
    if (transcript.isEmpty())
        co_return std::nullopt;

    QString repaired;
    std::exception_ptr failure;
    try {
        AsyncStream<QString> stream = state->polisher->polish(transcript, state->context);
        while (true) {
            auto next = stream.next();
            const std::optional<QString> delta = co_await next;
            if (!delta)
                break;
            repaired += *delta;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A failed repair is no refusal the user must hear about: the mixed text still stands.
        state->diagnose(u"polish · translation repair FAILED — "_s + describe(failure));
        co_return std::nullopt;
    }

    const PolishVerdict verdict = PolishGuard::check(repaired, transcript, true);
    if (const auto text = verdict.acceptedText(); text && !text->isEmpty()) {
        state->diagnose(u"polish · translation repaired over "_s
                        + QString::number(state->segments.size()) + u" segment(s)"_s);
        co_return *text;
    }
    state->diagnose(u"polish · translation repair refused · mixed-language text kept"_s);
    co_return std::nullopt;
}

QCoro::Task<QString> LivePolishCoordinator::State::finish(std::shared_ptr<State> state)
{
    // Segments that arrive while we wait start new tasks; keep going until none is left.
    while (!state->inFlight.empty()) {
        std::vector<QCoro::Task<>> taken = std::exchange(state->inFlight, {});
        for (QCoro::Task<> &task : taken) {
            try {
                co_await task;
            } catch (...) {
                qCWarning(lcQuillora) << "live polish task ended with an exception";
            }
        }
    }

    const bool translating = state->context.isTranslating();
    QStringList parts;
    for (const Segment &segment : std::as_const(state->segments)) {
        if (translating && !segment.polished)
            state->degradedWhileTranslating = true;
        const QString text = segment.polished.value_or(segment.raw);
        if (!text.isEmpty())
            parts.append(text);
    }
    const QString joined = join(parts);
    if (!state->degradedWhileTranslating)
        co_return joined;

    // A segment that kept its raw words left the text in two languages: translate it all once.
    std::optional<QString> repaired;
    try {
        QCoro::Task<std::optional<QString>> repair = repairTranslation(state);
        repaired = co_await repair;
    } catch (...) {
        repaired = std::nullopt;
    }
    co_return repaired.value_or(joined);
}

LivePolishCoordinator::LivePolishCoordinator(std::shared_ptr<PolishService> polisher,
                                             PolishContext context, PreviewCallback onPreview,
                                             DiagnosticCallback onDiagnostic,
                                             RefusalCallback onRefusal)
    : m_state(std::make_shared<State>())
{
    m_state->polisher = std::move(polisher);
    m_state->context = std::move(context);
    m_state->onPreview = std::move(onPreview);
    m_state->onDiagnostic = std::move(onDiagnostic);
    m_state->onRefusal = std::move(onRefusal);
}

LivePolishCoordinator::~LivePolishCoordinator()
{
    // Each polish task holds the state and the state holds the tasks: a coordinator dropped
    // without finish() would keep both, the polisher and the callbacks' captures alive for good.
    // Letting go of the tasks breaks the cycle: a finished one is freed now, a running one frees
    // itself when it ends.
    std::vector<QCoro::Task<>> tasks = std::exchange(m_state->inFlight, {});
}

void LivePolishCoordinator::apply(const TranscriptUpdate &update)
{
    State &state = *m_state;
    if (!update.isFinal()) {
        state.pendingRaw = update.text();
        state.publish();
        return;
    }

    state.pendingRaw.clear();
    state.segments.append(Segment { update.text(), std::nullopt });
    const qsizetype index = state.segments.size() - 1;

    // Nothing was said: a model asked to polish nothing tends to answer or comment instead, so a
    // blank segment is never sent. It contributes nothing to the text and rejects nothing.
    const bool blank = Text::isBlank(update.text());
    if (blank)
        state.segments[index].polished = QString();

    // Published before the polish starts: a polisher that answers at once must not get its
    // previews in ahead of this one.
    state.publish();

    if (blank)
        return;
    QUILLORA_ASSERT(state.polisher, {
        state.segments[index].polished = Text::trimWhitespaceAndNewlines(update.text());
        return;
    });
    state.inFlight.push_back(State::polishSegment(m_state, index));
}

QList<PolishRejection> LivePolishCoordinator::refusals() const
{
    return m_state->rejections;
}

QCoro::Task<QString> LivePolishCoordinator::finish()
{
    return State::finish(m_state);
}

QString LivePolishCoordinator::join(const QStringList &parts)
{
    QString result;
    // Where the result's last line begins, kept as parts are appended: searching the growing
    // result for its last line break on every part would make a long dictation quadratic.
    qsizetype lastLineStart = 0;
    for (const QString &part : parts) {
        if (result.isEmpty()) {
            result = part;
            lastLineStart = part.lastIndexOf(u'\n') + 1;
            continue;
        }
        const qsizetype firstBreak = part.indexOf(u'\n');
        const QStringView firstLine
            = QStringView(part).first(firstBreak < 0 ? part.size() : firstBreak);
        const QStringView lastLine = QStringView(result).sliced(lastLineStart);
        const bool lineBreak = isListLine(firstLine) || isListLine(lastLine)
            || part.startsWith(u'\n') || result.endsWith(u'\n');
        result += lineBreak ? u'\n' : u' ';
        const qsizetype partStart = result.size();
        result += part;
        if (const qsizetype lastBreak = part.lastIndexOf(u'\n'); lastBreak >= 0)
            lastLineStart = partStart + lastBreak + 1;
        else if (lineBreak)
            lastLineStart = partStart;
    }
    return result;
}

bool LivePolishCoordinator::isListLine(QStringView line)
{
    // Most lines start with neither a bullet glyph nor a digit: answer those without splitting
    // the line into characters.
    qsizetype start = 0;
    for (;;) {
        while (start < line.size() && Text::isHorizontalWhitespace(line.at(start).unicode()))
            ++start;
        if (start == 0 || start == line.size() || line.at(start).unicode() < 0x80)
            break;
        // Marks joined to the last space belong to that white-space character and are trimmed
        // with it, as the tidy-up does; a short window holds the cluster's start.
        const qsizetype from = start - 1;
        const QStringView window = line.sliced(from, std::min<qsizetype>(line.size() - from, 32));
        const qsizetype end = from + Text::graphemeBoundaries(window).at(1);
        if (end == start)
            break;
        start = end;
    }
    if (start == line.size())
        return false;
    const char32_t first = Text::firstScalar(line.sliced(start));
    static constexpr char32_t bullets[]
        = { U'-', U'*', U'+', U'\u2022', U'\u2023', U'\u00B7', U'\u2013', U'\u2014' };
    if (std::find(std::begin(bullets), std::end(bullets), first) == std::end(bullets)
        && !Text::isNumeric(first))
        return false;

    // Only the first few characters decide, and the preview joins every segment on every update:
    // look at a bounded prefix so a long dictation without line breaks stays linear. The line is
    // trimmed in place rather than copied, for the same reason.
    qsizetype end = line.size();
    while (end > start && Text::isHorizontalWhitespace(line.at(end - 1).unicode()))
        --end;
    const QStringView trimmed = line.sliced(start, end - start);
    // Six characters are the most the rule reads ("999. x"); a prefix that splits into more than
    // six clusters has its first six intact.
    constexpr qsizetype prefixUnits = 32;
    QStringList clusters = Text::graphemes(trimmed.first(std::min(trimmed.size(), prefixUnits)));
    if (clusters.size() <= 6 && trimmed.size() > prefixUnits)
        clusters = Text::graphemes(trimmed);
    if (clusters.size() >= 2 && clusters.at(1) == u" "
        && (clusters.at(0) == u"-" || clusters.at(0) == u"*" || clusters.at(0) == u"+"
            || clusters.at(0) == u"\u2022" || clusters.at(0) == u"\u2023"
            || clusters.at(0) == u"\u00B7" || clusters.at(0) == u"\u2013"
            || clusters.at(0) == u"\u2014"))
        return true;
    qsizetype digits = 0;
    while (digits < clusters.size() && digits < 3 && Text::isNumber(clusters.at(digits)))
        ++digits;
    return digits > 0 && digits + 1 < clusters.size()
        && (clusters.at(digits) == u"." || clusters.at(digits) == u")")
        && clusters.at(digits + 1) == u" ";
}

} // namespace Quillora
