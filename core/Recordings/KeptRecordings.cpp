/*
 * Stores dictation audio as a WAV and JSON pair whose shared base name carries the time and a
 * sequence number, and lists, reads and prunes those pairs. The folder is the index: memory holds
 * no list of recordings, so a listing rereads the files. Ids that come from callers or file names
 * go through timeOfID() before they are used, and a WAV header is held against the file's real
 * size before its samples count. Storing and listing both run sweep(), which applies the lifetime
 * and the limit; fetching one recording's audio checks that pair alone.
 */
#include "Recordings/KeptRecordings.h"

#include "Audio/WavFile.h"
#include "Base/Clock.h"
#include "Base/Files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// "20261213T170102123Z-1": the time it was heard, to the millisecond (UTC), and a sequence number.
constexpr QStringView idTimeFormat = u"yyyyMMdd'T'HHmmsszzz'Z'";

// The pattern leaves no room for a path separator, so an accepted id cannot lead out of the
// folder. Matching digits are not yet a date: month 13 passes the pattern and fails the validity
// check.
std::optional<QDateTime> timeOfID(const QString &id)
{
    const QRegularExpression pattern(u"^([0-9]{8}T[0-9]{9}Z)-[0-9]{1,6}$"_s);
    const QRegularExpressionMatch match = pattern.match(id);
    if (!match.hasMatch())
        return std::nullopt;
    // Read as UTC parts: a local reading would lose the hour a clock change skips.
    const QString stamp = match.captured(1);
    const QDate date = QDate::fromString(stamp.left(8), u"yyyyMMdd"_s);
    // In 20261213T170102123Z the nine digits from index 9, just past the T, are 170102123, which
    // reads as 17:01:02.123.
    const QTime time = QTime::fromString(stamp.mid(9, 9), u"HHmmsszzz"_s);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

// A value of another type and an empty string both count as absent, so a caller never gets an
// empty detail.
std::optional<QString> textMember(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// The length of the samples of a canonical 16 kHz mono 16-bit WAV file of `size` bytes that
// starts with `header`; none for anything else.
std::optional<qsizetype> samplesIn(const QByteArray &header, qint64 size)
{
    // The lambdas below read at fixed offsets without checking, so a short header has to be turned
    // away first.
    if (header.size() < WavFile::headerBytes || size < WavFile::headerBytes)
        return std::nullopt;
    const char *raw = header.constData();
    const auto u16 = [raw](int at) { return qFromLittleEndian<quint16>(raw + at); };
    const auto u32 = [raw](int at) { return qFromLittleEndian<quint32>(raw + at); };
    const qint64 data = size - WavFile::headerBytes;
    // Both sizes in the header must agree with the file's real length, which turns away a
    // truncated file. One second of audio is 32000 bytes, so offset 40 must hold 32000 and offset
    // 4 must hold 32036.
    if (header.left(4) != "RIFF" || header.mid(8, 8) != "WAVEfmt " || u32(16) != 16 || u16(20) != 1
        || u16(22) != 1 || u32(24) != quint32(KeptRecordings::sampleRate) || u16(34) != 16
        || header.mid(36, 4) != "data" || qint64(u32(40)) != data || qint64(u32(4)) != data + 36
        || data % 2 != 0)
        return std::nullopt;
    return qsizetype(data);
}

} // namespace

KeptRecordings::KeptRecordings(QString folder, std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_clock(std::move(clock))
{
}

KeptRecordings::~KeptRecordings() = default;

// The new recording goes through the same sweep and read as older ones, so what is returned has
// been proved readable from disk.
std::optional<KeptRecording> KeptRecordings::keep(const QByteArray &pcm,
                                                  const KeptRecording &details)
{
    // A sample is two bytes, so an odd length cannot be whole samples.
    if (pcm.isEmpty() || pcm.size() % 2 != 0)
        return std::nullopt;
    KeptRecording record = details;
    const QDateTime now = m_clock->now().toUTC();
    record.heardAt = now;
    record.audioBytes = pcm.size();
    // The counter starts again from zero with each new object, so a name may already be taken by
    // an earlier one; the loop counts on until the WAV name is free.
    do {
        record.id = now.toString(idTimeFormat) + u"-"_s + QString::number(++m_sequence);
    } while (QFileInfo::exists(m_folder + u"/"_s + record.id + u".wav"_s));
    // The record's time is the one its name says, to the millisecond.
    record.heardAt = *timeOfID(record.id);

    QJsonObject about;
    if (record.language)
        about.insert(u"language"_s, *record.language);
    if (record.appName)
        about.insert(u"appName"_s, *record.appName);
    if (record.appBundleID)
        about.insert(u"appBundleID"_s, *record.appBundleID);
    const QString base = m_folder + u"/"_s + record.id;
    try {
        Files::ensureFolder(m_folder);
        // The details first: a recording is complete once its audio is there.
        Files::writeAtomically(base + u".json"_s,
                               QJsonDocument(about).toJson(QJsonDocument::Compact),
                               { .secret = true });
        Files::writeAtomically(base + u".wav"_s, WavFile::encode(pcm, sampleRate, 1),
                               { .secret = true });
    } catch (const Files::FileError &) {
        // The JSON may already be written when the WAV fails, so both names are cleared.
        removeFiles(record.id);
        return std::nullopt;
    }
    sweep();
    Q_EMIT changed();
    // The sweep may have removed the new recording itself: if the clock was set back an hour and
    // five kept ones carry later times, this one sorts sixth and goes.
    if (!read(record.id))
        return std::nullopt;
    return record;
}

QList<KeptRecording> KeptRecordings::recordings()
{
    // Hidden files are not counted here, so clearing leftover temporaries alone does not emit
    // changed(). A listener that calls recordings() again finds the count steady the second time,
    // which ends the recursion.
    const qsizetype before = QDir(m_folder).entryList(QDir::Files).size();
    QList<KeptRecording> kept = sweep();
    if (QDir(m_folder).entryList(QDir::Files).size() != before)
        Q_EMIT changed();
    return kept;
}

std::optional<QByteArray> KeptRecordings::audio(const QString &id) const
{
    // Checks the id's form before a path is built from it. Age is not checked, so an expired
    // recording can still be fetched until the next sweep.
    if (!read(id))
        return std::nullopt;
    QFile file(m_folder + u"/"_s + id + u".wav"_s);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // The file was opened anew after read() looked at it, so the header is checked again on the
    // very bytes that are returned.
    if (!samplesIn(bytes.left(WavFile::headerBytes), bytes.size()))
        return std::nullopt;
    return bytes.mid(WavFile::headerBytes);
}

void KeptRecordings::remove(const QString &id)
{
    if (!timeOfID(id))
        return;
    // Asked before the removal, since afterwards the answer would be lost. A lone JSON file is
    // deleted without a signal.
    const bool existed = QFileInfo::exists(m_folder + u"/"_s + id + u".wav"_s);
    removeFiles(id);
    if (existed)
        Q_EMIT changed();
}

std::optional<KeptRecording> KeptRecordings::read(const QString &id) const
{
    const std::optional<QDateTime> heardAt = timeOfID(id);
    if (!heardAt)
        return std::nullopt;
    const QString base = m_folder + u"/"_s + id;
    QFile wav(base + u".wav"_s);
    if (!wav.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file with a valid header and no samples gives zero, not none, and is refused separately.
    const std::optional<qsizetype> samples = samplesIn(wav.read(WavFile::headerBytes), wav.size());
    if (!samples || *samples == 0)
        return std::nullopt;
    KeptRecording record;
    record.id = id;
    record.heardAt = *heardAt;
    record.audioBytes = *samples;
    // Details that cannot be read cost only themselves: the audio can still be transcribed.
    QFile json(base + u".json"_s);
    if (json.open(QIODevice::ReadOnly)) {
        // At most 64 KiB is read; a longer file is cut off, fails to parse and yields an empty
        // object, so the details are simply missing.
        const QJsonObject about = QJsonDocument::fromJson(json.read(64 * 1024)).object();
        record.language = textMember(about, u"language"_s);
        record.appName = textMember(about, u"appName"_s);
        record.appBundleID = textMember(about, u"appBundleID"_s);
    }
    return record;
}

void KeptRecordings::removeFiles(const QString &id)
{
    const QString base = m_folder + u"/"_s + id;
    QFile::remove(base + u".wav"_s);
    QFile::remove(base + u".json"_s);
}

QList<KeptRecording> KeptRecordings::sweep()
{
    QList<KeptRecording> kept;
    const QDir folder(m_folder);
    if (!folder.exists())
        return kept;
    const QDateTime now = m_clock->now().toUTC();
    QStringList ids;
    QStringList written;
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = entry.fileName();
        // A write killed between making its temporary and renaming it leaves the temporary
        // (".<id>.wav.tmp-…"): the user's voice, which must not outlive the week either. Every
        // write here is finished before this runs, so any temporary found is a leftover.
        const qsizetype tmp = name.indexOf(u".tmp-"_s);
        // For ".<id>.wav.tmp-x" the text between the first dot and ".tmp-" is "<id>.wav", the name
        // the write was meant for. Requiring an index above 1 keeps that name from being empty.
        if (name.startsWith(u'.') && tmp > 1) {
            const QString target = name.mid(1, tmp - 1);
            const QFileInfo targetInfo(target);
            if ((targetInfo.suffix() == u"wav" || targetInfo.suffix() == u"json")
                && timeOfID(targetInfo.completeBaseName()) && !written.contains(target))
                written.append(target);
            continue;
        }
        const QString id = entry.completeBaseName();
        const QString suffix = entry.suffix();
        // Only the store's own files are looked at.
        if ((suffix != u"wav" && suffix != u"json") || !timeOfID(id) || ids.contains(id))
            continue;
        // The WAV and the JSON of a pair share one entry. A JSON without its WAV gets here too;
        // read() then fails and the orphan is removed.
        ids.append(id);
    }
    for (const QString &target : std::as_const(written))
        Files::removeLeftoverTemporaries(m_folder, target);
    for (const QString &id : std::as_const(ids)) {
        const std::optional<KeptRecording> record = read(id);
        // A time more than a day ahead of the clock is no time at all.
        const bool expired = record
            && (record->heardAt.secsTo(now) > lifetimeSeconds
                || now.secsTo(record->heardAt) > 86400);
        if (!record || expired)
            removeFiles(id);
        else
            kept.append(*record);
    }
    std::sort(kept.begin(), kept.end(), [](const KeptRecording &a, const KeptRecording &b) {
        if (a.heardAt != b.heardAt)
            return a.heardAt > b.heardAt;
        // Compared as numbers, so that within one millisecond "-10" counts as newer than "-9"; as
        // text the order would be reversed.
        return a.id.section(u'-', 1).toInt() > b.id.section(u'-', 1).toInt();
    });
    // The list is sorted newest first, so taking from the end drops the oldest.
    while (kept.size() > limit)
        removeFiles(kept.takeLast().id);
    return kept;
}

} // namespace Quillora

#include "moc_KeptRecordings.cpp"
