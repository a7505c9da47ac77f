/*
 * Converts the notes settings to JSON and back, keeps them in a file, and judges whether a
 * finished dictation may be recorded. Reading starts from the defaults and overrides them key by
 * key; writing produces the object that the next reading takes in. The enum helpers supply the
 * words used in that object and look them up again, so both directions depend on the same text.
 * The store hands fromJson() to its file object as the decoder and gives it the output of toJson()
 * to write, reading once before a first save. The capture decision keeps no state and works from
 * its arguments alone.
 */
#include "NotesSettings.h"

#include "Base/PasswordManagers.h"
#include "Base/Json.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>

#include <algorithm>

namespace Quillora {

namespace RetentionPolicies {
// These words are stored in the settings file, so renaming one makes files that hold the old word
// load as keepForever.
QString rawValue(RetentionPolicy policy)
{
    switch (policy) {
    case RetentionPolicy::keepForever:
        return QStringLiteral("keepForever");
    case RetentionPolicy::days30:
        return QStringLiteral("days30");
    case RetentionPolicy::days90:
        return QStringLiteral("days90");
    case RetentionPolicy::days365:
        return QStringLiteral("days365");
    }
    return QString();
}

std::optional<RetentionPolicy> fromRawValue(const QString &raw)
{
    // Searching through rawValue() keeps both directions in step, but this list is separate from
    // the switch: a policy added only there would be saved and then read back as keepForever.
    for (const auto policy : { RetentionPolicy::keepForever, RetentionPolicy::days30,
                               RetentionPolicy::days90, RetentionPolicy::days365 }) {
        // The comparison is exact: "days90" is found on the third pass, while "Days90" or "90"
        // matches nothing and gives nullopt.
        if (rawValue(policy) == raw)
            return policy;
    }
    return std::nullopt;
}
} // namespace RetentionPolicies

namespace CueLoudnesses {
// fromRawValue() searches this list, so a loudness left out of it could be saved but not
// recognised on loading.
QList<CueLoudness> allCases()
{
    return { CueLoudness::faint, CueLoudness::soft, CueLoudness::normal };
}

QString rawValue(CueLoudness loudness)
{
    switch (loudness) {
    case CueLoudness::faint:
        return QStringLiteral("faint");
    case CueLoudness::soft:
        return QStringLiteral("soft");
    case CueLoudness::normal:
        return QStringLiteral("normal");
    }
    return QString();
}

std::optional<CueLoudness> fromRawValue(const QString &raw)
{
    for (const CueLoudness loudness : allCases()) {
        if (rawValue(loudness) == raw)
            return loudness;
    }
    return std::nullopt;
}

// Wording for display, kept apart from rawValue() so that it can change without affecting stored
// settings.
QString title(CueLoudness loudness)
{
    switch (loudness) {
    case CueLoudness::faint:
        return QStringLiteral("Faint");
    case CueLoudness::soft:
        return QStringLiteral("Soft");
    case CueLoudness::normal:
        return QStringLiteral("Normal");
    }
    return QString();
}

double gain(CueLoudness loudness)
{
    switch (loudness) {
    case CueLoudness::faint:
        return 0.3;
    case CueLoudness::soft:
        return 0.55;
    case CueLoudness::normal:
        return 1.0;
    }
    // A value outside the enumerators plays at normal loudness instead of falling silent.
    return 1.0;
}
} // namespace CueLoudnesses

NotesSettings NotesSettings::defaultSettings()
{
    NotesSettings settings;
    // The member initialisers cover the other fields. A plain NotesSettings has an empty exclusion
    // set, so code that wants the password managers excluded must start here.
    settings.excludedBundleIDs = CapturePolicy::defaultExclusions();
    return settings;
}

// Key by key: a missing (or null) key takes its default; a value of the wrong type fails the
// whole file, except "retention" and "cueLoudness", which fall back alone. "stylesMarkdown" is
// the earlier name of "formatsAsYouType", read only when the new key is missing.
NotesSettings NotesSettings::fromJson(const QJsonObject &object)
{
    NotesSettings settings = defaultSettings();
    settings.capturesEveryDictation
        = Json::optionalBool(object, QStringLiteral("capturesEveryDictation")).value_or(true);
    // An array that is present replaces the default exclusions and is not merged with them; only a
    // missing key keeps them. Repeated entries collapse in the set.
    if (const auto excluded = Json::optionalArray(object, QStringLiteral("excludedBundleIDs"))) {
        QSet<QString> stored;
        for (const QJsonValue &value : *excluded)
            stored.insert(Json::toString(value));
        settings.excludedBundleIDs = PasswordManagers::readable(stored);
    }
    const QJsonValue retention = object.value(QStringLiteral("retention"));
    // Checking the type first is what lets this key fall back alone: a number here skips the
    // assignment and leaves the default in place, where the Json::optional helpers would fail the
    // file.
    if (retention.isString())
        settings.retention = RetentionPolicies::fromRawValue(retention.toString())
                                 .value_or(RetentionPolicy::keepForever);
    if (const auto bookmark = Json::optionalString(object, QStringLiteral("rootBookmark"))) {
        // Without the abort option Qt skips invalid characters and decodes the rest, which would
        // yield a different folder with no error.
        auto decoded = QByteArray::fromBase64Encoding(bookmark->toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw Json::DecodeError(QStringLiteral("“rootBookmark” is not base64."));
        settings.rootBookmark = *decoded;
    }
    settings.rootPath = Json::optionalString(object, QStringLiteral("rootPath"));
    settings.playsDictationCues
        = Json::optionalBool(object, QStringLiteral("playsDictationCues")).value_or(true);
    const QJsonValue loudness = object.value(QStringLiteral("cueLoudness"));
    if (loudness.isString())
        settings.cueLoudness
            = CueLoudnesses::fromRawValue(loudness.toString()).value_or(CueLoudness::normal);
    settings.microphoneUID = Json::optionalString(object, QStringLiteral("microphoneUID"));
    // With only "stylesMarkdown": false the result is false; if "formatsAsYouType": true is there
    // as well, the result is true and the old key is not looked at.
    if (const auto formats = Json::optionalBool(object, QStringLiteral("formatsAsYouType")))
        settings.formatsAsYouType = *formats;
    else
        settings.formatsAsYouType
            = Json::optionalBool(object, QStringLiteral("stylesMarkdown")).value_or(true);
    return settings;
}

QJsonObject NotesSettings::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("capturesEveryDictation"), capturesEveryDictation);
    QStringList excluded(excludedBundleIDs.begin(), excludedBundleIDs.end());
    // QSet iterates in no fixed order. Sorting makes equal settings produce the same array each
    // time.
    std::sort(excluded.begin(), excluded.end());
    object.insert(QStringLiteral("excludedBundleIDs"), QJsonArray::fromStringList(excluded));
    object.insert(QStringLiteral("retention"), RetentionPolicies::rawValue(retention));
    // An unset optional leaves its key out, which fromJson() reads back as unset.
    if (rootBookmark)
        object.insert(QStringLiteral("rootBookmark"),
                      QString::fromLatin1(rootBookmark->toBase64()));
    if (rootPath)
        object.insert(QStringLiteral("rootPath"), *rootPath);
    // Only the new name is written, so a file that used "stylesMarkdown" loses that key at its
    // next save.
    object.insert(QStringLiteral("formatsAsYouType"), formatsAsYouType);
    object.insert(QStringLiteral("playsDictationCues"), playsDictationCues);
    object.insert(QStringLiteral("cueLoudness"), CueLoudnesses::rawValue(cueLoudness));
    if (microphoneUID)
        object.insert(QStringLiteral("microphoneUID"), *microphoneUID);
    return object;
}

std::optional<QString> NoteCaptureDecision::reason(const std::optional<QString> &appName) const
{
    switch (kind) {
    case Kind::capture:
        return std::nullopt;
    case Kind::skippedSecureField:
        return QStringLiteral("Nothing is captured from a password field.");
    case Kind::skippedExcludedApp:
        // Without an application name the identifier stands in: "org.example.vault" gives
        // "org.example.vault is on the excluded list in Settings."
        return appName.value_or(bundleID) + QStringLiteral(" is on the excluded list in Settings.");
    case Kind::skippedCaptureOff:
        return QStringLiteral("Capture is turned off in Settings.");
    }
    return std::nullopt;
}

namespace CapturePolicy {

const QSet<QString> &defaultExclusions()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QSet<QString> exclusions = PasswordManagers::identifiers();
    return exclusions;
}

NoteCaptureDecision decide(const NotesSettings &settings,
                           const std::optional<QString> &frontmostBundleID, bool isSecureField)
{
    using Kind = NoteCaptureDecision::Kind;
    // This test comes before all others, so a password field is skipped even inside this
    // application.
    if (isSecureField)
        return { Kind::skippedSecureField, {} };
    // With no known application there is nothing to look up in the exclusions, so the switch alone
    // decides. Returning here also makes the dereferences below valid.
    if (!frontmostBundleID)
        return { settings.capturesEveryDictation ? Kind::capture : Kind::skippedCaptureOff, {} };
    if (*frontmostBundleID == ownBundleID)
        return { Kind::capture, {} };
    // Tested before the exclusions, so an excluded application reports the switch as the reason
    // while capture is off.
    if (!settings.capturesEveryDictation)
        return { Kind::skippedCaptureOff, {} };
    if (settings.excludedBundleIDs.contains(*frontmostBundleID))
        return { Kind::skippedExcludedApp, *frontmostBundleID };
    return { Kind::capture, {} };
}

} // namespace CapturePolicy

NotesSettingsStore::NotesSettingsStore(QString directory)
    : m_file(std::move(directory), NotesSettings::filename)
{
}

NotesSettings NotesSettingsStore::load()
{
    // Only the value is passed on, so the caller cannot tell stored settings from defaults used in
    // place of an unusable file.
    return m_file
        .load(
            [](const QByteArray &bytes) {
                return NotesSettings::fromJson(Json::parseObject(bytes));
            },
            NotesSettings::defaultSettings())
        .value;
}

void NotesSettingsStore::save(const NotesSettings &settings)
{
    // The loaded settings are discarded; the call matters for what it does to m_file. Saving
    // straight away would overwrite a damaged file without keeping it aside.
    if (!m_file.hasRead())
        load(); // an unusable file is recognised, and kept aside, before it is replaced
    m_file.save(Json::serialize(settings.toJson()));
}

} // namespace Quillora
