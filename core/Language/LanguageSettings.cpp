/*
 * Keeps the language choices, the ticked candidates, the memory of past use and the output
 * language, and moves them to and from JSON. LanguageSettings holds the value and enforces its
 * rules in its constructor and setters, so data read from disk passes the same checks as data set
 * by the interface. LanguageMemory supplies what AutoLanguage::resolve consults. LanguageStore
 * ties this to a file: load decodes or falls back to defaults, and save loads first and then
 * writes. Decoding is tolerant, so one damaged part need not cost the others.
 */
#include "Language/LanguageSettings.h"

#include "Base/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// Drops empty identifiers and repeats while keeping the first occurrence in place: sv, "", uk, sv
// becomes sv, uk. Order matters because Auto falls back to the first candidate.
QList<SpokenLanguage> cleanedCandidates(const QList<SpokenLanguage> &candidates)
{
    QList<SpokenLanguage> result;
    QSet<SpokenLanguage> seen;
    for (const SpokenLanguage &language : candidates) {
        if (language.identifier().isEmpty() || seen.contains(language))
            continue;
        seen.insert(language);
        result.append(language);
    }
    return result;
}

// A tag string, or nothing for a missing, null, non-string or empty value.
std::optional<SpokenLanguage> lenientLanguage(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    SpokenLanguage language(value.toString());
    if (language.identifier().isEmpty())
        return std::nullopt;
    return language;
}

LanguageSelection decodeSelection(const QJsonObject &object)
{
    const std::optional<QString> mode = Json::optionalString(object, u"mode"_s);
    const std::optional<QString> language = Json::optionalString(object, u"language"_s);
    // An absent mode compares unequal to "fixed", so a missing or unknown mode, or "fixed" with no
    // language, ends up as automatic. The "auto" that encodeSelection writes is therefore never
    // tested for.
    if (mode == u"fixed"_s && language)
        return LanguageSelection::fixed(SpokenLanguage(*language));
    return LanguageSelection::automatic();
}

QJsonObject encodeSelection(const LanguageSelection &selection)
{
    if (!selection.pinned())
        return QJsonObject { { u"mode"_s, u"auto"_s } };
    return QJsonObject { { u"mode"_s, u"fixed"_s },
                         { u"language"_s, selection.pinned()->toJson() } };
}

} // namespace

LanguageSelection LanguageSelection::fixed(const SpokenLanguage &language)
{
    LanguageSelection selection;
    selection.m_pinned = language;
    return selection;
}

// Rebuilds the list under the rules that record keeps: no empty identifiers, one entry per
// application, at most appCapacity entries. The list runs from newest to oldest, so the first of
// two duplicates is the one to keep and the surplus is cut from the old end.
LanguageMemory::LanguageMemory(QList<AppUse> recentApps, std::optional<SpokenLanguage> lastUsed)
    : m_lastUsed(std::move(lastUsed))
{
    QSet<QString> seen;
    for (AppUse &use : recentApps) {
        if (m_recentApps.size() >= appCapacity)
            break;
        if (use.bundleID.isEmpty() || seen.contains(use.bundleID))
            continue;
        // The identifier has to be noted before the entry is moved from on the next line.
        seen.insert(use.bundleID);
        m_recentApps.append(std::move(use));
    }
}

// Returns the language remembered for this application alone; it does not fall back to the last
// used one, so callers can tell the two apart.
std::optional<SpokenLanguage> LanguageMemory::language(const std::optional<QString> &bundleID) const
{
    if (!bundleID)
        return std::nullopt;
    for (const AppUse &use : m_recentApps) {
        if (use.bundleID == *bundleID)
            return use.language;
    }
    return std::nullopt;
}

void LanguageMemory::record(const SpokenLanguage &language, const std::optional<QString> &bundleID)
{
    // Updated even when the application is unknown, so Auto can still use the language elsewhere.
    m_lastUsed = language;
    if (!bundleID || bundleID->isEmpty())
        return;
    // Removing the old entry before adding the new one keeps applications unique and moves this
    // one to the front: A, B, C becomes B, A, C after recording B. The list grows by at most one,
    // so dropping a single entry restores the limit.
    m_recentApps.removeIf([&](const AppUse &use) { return use.bundleID == *bundleID; });
    m_recentApps.prepend({ *bundleID, language });
    if (m_recentApps.size() > appCapacity)
        m_recentApps.removeLast();
}

QJsonObject LanguageMemory::toJson() const
{
    QJsonArray apps;
    for (const AppUse &use : m_recentApps)
        apps.append(QJsonObject { { u"bundleID"_s, use.bundleID },
                                  { u"language"_s, use.language.toJson() } });
    QJsonObject object { { u"recentApps"_s, apps } };
    if (m_lastUsed)
        object.insert(u"lastUsed"_s, m_lastUsed->toJson());
    return object;
}

LanguageMemory LanguageMemory::fromJson(const QJsonObject &object)
{
    const QJsonArray apps = Json::optionalArray(object, u"recentApps"_s).value_or(QJsonArray());
    QList<AppUse> uses;
    for (const QJsonValue &value : apps) {
        // The try block sits inside the loop so that a failure skips one entry and the loop goes
        // on.
        try {
            const QJsonObject app = Json::toObject(value);
            uses.append({ Json::requireString(app, u"bundleID"_s),
                          SpokenLanguage::fromJson(Json::requireString(app, u"language"_s)) });
        } catch (const Json::DecodeError &) {
            // One bad application costs only that application.
        }
    }
    std::optional<SpokenLanguage> lastUsed;
    if (const QJsonValue value = object.value(u"lastUsed"_s); value.isString())
        lastUsed = SpokenLanguage(value.toString());
    // The constructor removes duplicates and surplus entries, so a file edited by hand cannot
    // break the limits.
    return LanguageMemory(std::move(uses), std::move(lastUsed));
}

LanguageSettings::LanguageSettings(LanguageSelection selection, QList<SpokenLanguage> candidates,
                                   LanguageMemory memory, std::optional<SpokenLanguage> output)
    : m_selection(std::move(selection))
    , m_candidates(cleanedCandidates(candidates))
    , m_memory(std::move(memory))
{
    // Goes through the setter so that an empty output identifier is turned into no output here
    // too.
    setOutput(std::move(output));
}

// Starts with the system language ticked, so Auto has a candidate before the user has chosen
// anything.
LanguageSettings LanguageSettings::defaults(const SpokenLanguage &system)
{
    return LanguageSettings(LanguageSelection::automatic(), { system }, LanguageMemory::empty(),
                            std::nullopt);
}

void LanguageSettings::setCandidates(QList<SpokenLanguage> candidates)
{
    m_candidates = cleanedCandidates(candidates);
}

void LanguageSettings::setOutput(std::optional<SpokenLanguage> output)
{
    // The polisher would be asked to write in "": that is no language, so it writes as spoken.
    if (output && output->identifier().isEmpty())
        output.reset();
    m_output = std::move(output);
}

// Adding an empty or already ticked language does nothing; a new one goes to the end and leaves
// the first candidate, Auto's last resort, unchanged.
void LanguageSettings::add(const SpokenLanguage &language)
{
    if (language.identifier().isEmpty() || m_candidates.contains(language))
        return;
    m_candidates.append(language);
}

void LanguageSettings::remove(const SpokenLanguage &language)
{
    m_candidates.removeAll(language);
    // A removed language must not stay pinned, since resolve puts the pin before the candidates.
    // With nothing pinned the comparison is false. The memory is left alone, so ticking the
    // language again brings its past use back into play.
    if (m_selection.pinned() == language)
        m_selection = LanguageSelection::automatic();
}

ResolvedLanguage LanguageSettings::resolved(const std::optional<QString> &frontmostBundleID,
                                            const SpokenLanguage &system) const
{
    return AutoLanguage::resolve(m_selection, m_candidates, m_memory, frontmostBundleID, system);
}

QHash<SpokenLanguage, QString> LanguageSettings::chips() const
{
    return SpokenLanguage::chips(m_candidates);
}

QJsonObject LanguageSettings::toJson() const
{
    QJsonArray candidates;
    for (const SpokenLanguage &language : m_candidates)
        candidates.append(language.toJson());
    QJsonObject object { { u"candidates"_s, candidates },
                         { u"memory"_s, m_memory.toJson() },
                         { u"selection"_s, encodeSelection(m_selection) } };
    // The key is left out when no output is set, and fromJson reads a missing key back as none.
    if (m_output)
        object.insert(u"output"_s, m_output->toJson());
    return object;
}

LanguageSettings LanguageSettings::fromJson(const QJsonObject &object)
{
    QList<SpokenLanguage> candidates;
    for (const QJsonValue &value :
         Json::optionalArray(object, u"candidates"_s).value_or(QJsonArray())) {
        // Entries that are not strings are skipped one by one; empty and repeated tags are removed
        // later by the constructor.
        if (value.isString())
            candidates.append(SpokenLanguage(value.toString()));
    }

    LanguageSelection selection;
    // Selection and memory are decoded in separate try blocks, so a DecodeError in one resets only
    // that part to its default.
    try {
        if (const auto found = Json::optionalObject(object, u"selection"_s))
            selection = decodeSelection(*found);
    } catch (const Json::DecodeError &) {
        selection = LanguageSelection::automatic();
    }

    LanguageMemory memory;
    try {
        if (const auto found = Json::optionalObject(object, u"memory"_s))
            memory = LanguageMemory::fromJson(*found);
    } catch (const Json::DecodeError &) {
        memory = LanguageMemory::empty();
    }

    return LanguageSettings(selection, std::move(candidates), std::move(memory),
                            lenientLanguage(object, u"output"_s));
}

LanguageStore::LanguageStore(QString directory)
    : m_file(std::move(directory), LanguageSettings::filename)
{
}

LanguageSettings LanguageStore::decode(const QByteArray &bytes)
{
    return LanguageSettings::fromJson(Json::parseObject(bytes));
}

QByteArray LanguageStore::encode(const LanguageSettings &settings)
{
    return Json::serialize(settings.toJson());
}

LanguageSettings LanguageStore::load(const SpokenLanguage &system) const
{
    // The defaults are built up front from the system language and handed over as the fallback
    // value.
    const Loaded<LanguageSettings> loaded = m_file.load(
        [](const QByteArray &bytes) { return decode(bytes); }, LanguageSettings::defaults(system));
    LanguageSettings settings = loaded.value;
    // A stored list can be empty, or become so once bad entries are dropped; the system language
    // is then ticked in the returned value, without writing the file.
    if (settings.candidates().isEmpty())
        settings.add(system);
    return settings;
}

void LanguageStore::save(const LanguageSettings &settings) const
{
    // Reading first marks a file that cannot be decoded, so it is kept aside, not overwritten.
    load(SpokenLanguage::fallback());
    m_file.save(encode(settings));
}

} // namespace Quillora
