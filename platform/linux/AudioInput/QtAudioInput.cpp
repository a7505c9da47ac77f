/*
 * Records from an audio input and hands the sound on as converted PCM chunks and loudness levels.
 * A start ends the previous capture, chooses a device, settles a sample format and opens a source;
 * from then on its stream drives the work. Each time data can be read, whole frames are cut from a
 * byte buffer, converted and emitted, and their first channel is measured. The converter, level
 * state and buffer belong to one capture, so stopping clears them together.
 */
#include "QtAudioInput.h"

#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioSource>
#include <QtMultimedia/QMediaDevices>

#include <span>
#include <vector>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

QAudioDevice findDevice(const QString &uid)
{
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    for (const QAudioDevice &device : inputs) {
        if (QString::fromUtf8(device.id()) == uid)
            return device;
    }
    // A null device makes start() answer noInputDevice, which covers a device unplugged since it
    // was listed.
    return {};
}

} // namespace

QtAudioInput::QtAudioInput(QObject *parent)
    : AudioInput(parent)
    , m_mediaDevices(std::make_unique<QMediaDevices>())
{
    // Runs from construction and is not restarted per capture, so level times count on across
    // captures.
    m_clock.start();
}

QtAudioInput::~QtAudioInput()
{
    stop();
}

Availability QtAudioInput::availability() const
{
    if (QMediaDevices::audioInputs().isEmpty())
        return Availability::no(u"No audio input device is available."_s);
    return Availability::yes();
}

QList<AudioDeviceFacts> QtAudioInput::devices() const
{
    QList<AudioDeviceFacts> facts;
    const QAudioDevice fallback = QMediaDevices::defaultAudioInput();
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    // When no listed device carries the default flag, the one whose identifier equals the default
    // input's is marked instead.
    bool anyDefault = false;
    for (const QAudioDevice &device : inputs)
        anyDefault = anyDefault || device.isDefault();
    for (const QAudioDevice &device : inputs) {
        facts.append({ QString::fromUtf8(device.id()), device.description(),
                       device.maximumChannelCount(),
                       anyDefault ? device.isDefault() : device.id() == fallback.id() });
    }
    return facts;
}

std::optional<AudioCaptureError> QtAudioInput::start(const std::optional<QString> &deviceUid)
{
    // Ending the old capture first means that each early return below leaves the object stopped.
    stop();
    const auto chosen = AudioInputDevices::resolve(
        devices(), deviceUid, [this](const QString &line) { Q_EMIT diagnostic(line); });
    if (!chosen)
        return AudioCaptureError::noInputDevice();
    const QAudioDevice device = findDevice(chosen->uid);
    if (device.isNull())
        return AudioCaptureError::noInputDevice();

    QAudioFormat format = device.preferredFormat();
    if (format.sampleRate() <= 0 || format.channelCount() <= 0)
        return AudioCaptureError::noInputDevice();
    // Whatever the device prefers, in samples the converter reads.
    format.setSampleFormat(QAudioFormat::Int16);
    // Only the sample type changes; rate and channel count stay the preferred ones. A device that
    // takes neither type is refused, since readAvailable() reads only these two.
    if (!device.isFormatSupported(format))
        format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format))
        return AudioCaptureError::backend(u"set client format"_s, 0);

    m_sampleRate = format.sampleRate();
    m_channels = format.channelCount();
    m_float = format.sampleFormat() == QAudioFormat::Float;
    m_converter = std::make_unique<PCMConverter>(m_sampleRate, m_channels);
    m_levels.reset();
    m_deviceUid = chosen->uid;

    m_source = std::make_unique<QAudioSource>(device, format);
    // Only a stop with an error counts as a loss; idle and suspended states pass by.
    connect(m_source.get(), &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (!m_source || state != QAudio::StoppedState || m_source->error() == QAudio::NoError)
            return;
        // The device went away under us: stop and say so; the caller keeps what it has.
        stop();
        Q_EMIT failed(AudioCaptureError::deviceLost());
    });
    m_stream = m_source->start();
    if (!m_stream) {
        // The error is read before the source holding it is destroyed.
        const int status = static_cast<int>(m_source->error());
        m_source.reset();
        m_converter.reset();
        return AudioCaptureError::backend(u"start"_s, status);
    }
    connect(m_stream, &QIODevice::readyRead, this, &QtAudioInput::readAvailable);
    return std::nullopt;
}

void QtAudioInput::stop()
{
    if (m_source) {
        // Disconnected before stopping, so the state change this causes is not taken for a lost
        // device.
        m_source->disconnect(this);
        if (m_stream)
            m_stream->disconnect(this);
        m_source->stop();
        m_source.reset();
    }
    // The stream belonged to the source and went with it. Leftover bytes go too, since the next
    // capture may have another frame size.
    m_stream = nullptr;
    m_pending.clear();
    m_converter.reset();
    m_levels.reset();
}

void QtAudioInput::readAvailable()
{
    if (!m_stream || !m_converter)
        return;
    const int bytesPerSample = m_float ? 4 : 2;
    const int frameBytes = bytesPerSample * m_channels;
    // Some backends report no bytes available in push mode; reading is what tells.
    m_pending += m_stream->readAll();
    // A read can end inside a frame. A 16-bit stereo frame has 4 bytes, so 1026 pending bytes give
    // 1024 to convert now and leave 2 for the next read.
    const qsizetype whole = m_pending.size() - m_pending.size() % frameBytes;
    if (whole <= 0)
        return;
    const QByteArray raw = m_pending.left(whole);
    m_pending.remove(0, whole);
    const qsizetype frames = raw.size() / frameBytes;
    // The time of the first frame rather than of the read: 480 frames at 48000 Hz put it 0.01 s
    // back.
    const double time = static_cast<double>(m_clock.nsecsElapsed()) / 1e9
        - static_cast<double>(frames) / m_sampleRate;

    QByteArray pcm;
    std::vector<float> firstChannel(static_cast<std::size_t>(frames));
    if (m_float) {
        std::span<const float> samples(reinterpret_cast<const float *>(raw.constData()),
                                       static_cast<std::size_t>(frames * m_channels));
        pcm = m_converter->convertToPCM16Mono16k(samples);
        for (qsizetype f = 0; f < frames; ++f)
            firstChannel[static_cast<std::size_t>(f)]
                = samples[static_cast<std::size_t>(f * m_channels)];
    } else {
        std::span<const qint16> samples(reinterpret_cast<const qint16 *>(raw.constData()),
                                        static_cast<std::size_t>(frames * m_channels));
        pcm = m_converter->convertToPCM16Mono16k(samples);
        // Scaled to the range of float samples: -32768 becomes -1.0 and 16384 becomes 0.5.
        for (qsizetype f = 0; f < frames; ++f)
            firstChannel[static_cast<std::size_t>(f)]
                = static_cast<float>(samples[static_cast<std::size_t>(f * m_channels)]) / 32768.0F;
    }
    if (!pcm.isEmpty())
        Q_EMIT chunk(pcm);
    const auto readings = m_levels.readings(firstChannel, time, m_sampleRate);
    if (readings.empty())
        Q_EMIT level(0.0F, time);
    for (const auto &reading : readings)
        Q_EMIT level(static_cast<float>(reading.rms), reading.time);
}

} // namespace Quillora
