/*
 * Turns onboarding progress into JSON and back, and keeps it up to date with the readiness seen.
 * Decoding starts from the defaults and overwrites what the document holds; one bad value rejects
 * the whole document. Raw readiness should go through adjusted() before observe(), since
 * adjusted() is what turns a denied status into a broken grant that observe() can count.
 * OnboardingProgressFile uses the same strict decoding both for its load and for the check it
 * hands to the file store.
 */
#include "Onboarding/OnboardingProgress.h"

#include "Base/Assert.h"
#include "Base/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// Thrown by the read helpers to give up on the document from any depth; decodedStrictly() catches
// it and returns nullopt.
struct Invalid { };

// Makes an explicit null look the same as a missing key, so callers test only for undefined and
// keep the default in both cases.
QJsonValue present(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    return v.isNull() ? QJsonValue(QJsonValue::Undefined) : v;
}

// Leaves `out` untouched when the key is missing, so the default already in it survives. A value
// of another type is an error, not converted.
void readBool(const QJsonObject &object, const QString &key, bool &out)
{
    const QJsonValue v = present(object, key);
    if (v.isUndefined())
        return;
    if (!v.isBool())
        throw Invalid {};
    out = v.toBool();
}

void readString(const QJsonObject &object, const QString &key, QString &out)
{
    const QJsonValue v = present(object, key);
    if (v.isUndefined())
        return;
    if (!v.isString())
        throw Invalid {};
    out = v.toString();
}

void readRequirements(const QJsonObject &object, const QString &key, std::set<Requirement> &out)
{
    const QJsonValue v = present(object, key);
    if (v.isUndefined())
        return;
    if (!v.isArray())
        throw Invalid {};
    // Collected apart and moved into `out` at the end, so a bad item cannot leave it half filled.
    // Duplicates collapse, and an empty array gives an empty set.
    std::set<Requirement> set;
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isString())
            throw Invalid {};
        // One unknown requirement name fails the whole document instead of being dropped.
        const auto r = requirementFromName(item.toString());
        if (!r)
            throw Invalid {};
        set.insert(*r);
    }
    out = std::move(set);
}

// The set is ordered, so equal sets give equal arrays whatever order the grants came in.
QJsonArray requirementArray(const std::set<Requirement> &set)
{
    QJsonArray array;
    for (Requirement r : set)
        array.append(requirementName(r));
    return array;
}

} // namespace

std::optional<OnboardingProgress> OnboardingProgress::decodedStrictly(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    OnboardingProgress p;
    try {
        readBool(object, u"hasCompletedOnboarding"_s, p.hasCompletedOnboarding);
        const QJsonValue step = present(object, u"resumeStep"_s);
        if (!step.isUndefined()) {
            if (!step.isString())
                throw Invalid {};
            p.resumeStep = onboardingStepFromName(step.toString());
            // A name that matches no step is an error, unlike a missing key, which just means
            // there is nothing to resume.
            if (!p.resumeStep)
                throw Invalid {};
        }
        readRequirements(object, u"grantedOnce"_s, p.grantedOnce);
        readRequirements(object, u"brokenGrants"_s, p.brokenGrants);
        const QJsonValue count = present(object, u"staleGrantCount"_s);
        if (!count.isUndefined()) {
            const double d = count.toDouble();
            if (!count.isDouble() || d != std::floor(d) || std::abs(d) > 9.0e15)
                throw Invalid {};
            p.staleGrantCount = static_cast<std::int64_t>(d);
        }
        readString(object, u"dictateKeyName"_s, p.dictateKeyName);
        readString(object, u"editKeyName"_s, p.editKeyName);
        readBool(object, u"launchAtLogin"_s, p.launchAtLogin);
        readBool(object, u"showsDock"_s, p.showsDock);
        readBool(object, u"formatsStructure"_s, p.formatsStructure);
    } catch (const Invalid &) {
        return std::nullopt;
    }
    return p;
}

OnboardingProgress OnboardingProgress::decoded(const std::optional<QByteArray> &data)
{
    if (!data || data->isEmpty())
        return {};
    return decodedStrictly(*data).value_or(OnboardingProgress {});
}

QByteArray OnboardingProgress::encoded() const
{
    QJsonObject object {
        { u"hasCompletedOnboarding"_s, hasCompletedOnboarding },
        { u"grantedOnce"_s, requirementArray(grantedOnce) },
        { u"brokenGrants"_s, requirementArray(brokenGrants) },
        { u"staleGrantCount"_s, static_cast<qint64>(staleGrantCount) },
        { u"dictateKeyName"_s, dictateKeyName },
        { u"editKeyName"_s, editKeyName },
        { u"launchAtLogin"_s, launchAtLogin },
        { u"showsDock"_s, showsDock },
        { u"formatsStructure"_s, formatsStructure },
    };
    if (resumeStep)
        object.insert(u"resumeStep"_s, onboardingStepName(*resumeStep));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

RequirementStatus OnboardingProgress::adjusted(const RequirementStatus &status,
                                               Requirement requirement) const
{
    // Denied alone is ambiguous: without an earlier grant on record it is a plain refusal and
    // passes through unchanged.
    if (status.kind() == RequirementStatus::Kind::denied && grantedOnce.count(requirement))
        return RequirementStatus::grantedButBroken();
    return status;
}

Readiness OnboardingProgress::adjusted(const Readiness &readiness) const
{
    std::map<Requirement, RequirementStatus> out;
    // Requirements with no status get none here either, so observe() still passes over them.
    for (const auto &[r, s] : readiness.statuses())
        out[r] = adjusted(s, r);
    return Readiness(std::move(out));
}

bool OnboardingProgress::observe(const Readiness &readiness)
{
    bool changed = false;
    for (Requirement r : allRequirements) {
        const auto &statuses = readiness.statuses();
        const auto it = statuses.find(r);
        if (it == statuses.end())
            continue;
        if (it->second.kind() == RequirementStatus::Kind::granted) {
            // The insert stands before `|| changed` on purpose: the other way round,
            // short-circuiting would skip it once something had changed. The same holds for the
            // erase below.
            changed = grantedOnce.insert(r).second || changed;
            changed = brokenGrants.erase(r) > 0 || changed;
        } else if (it->second.kind() == RequirementStatus::Kind::grantedButBroken) {
            // Counts the moment a grant goes stale, not each time it is seen so. Granted, broken,
            // broken, granted, broken gives a count of 2, because the second grant cleared the
            // entry.
            if (brokenGrants.insert(r).second) {
                ++staleGrantCount;
                changed = true;
            }
        }
    }
    return changed;
}

OnboardingProgressFile::OnboardingProgressFile(QString folder)
    : m_file(std::move(folder), OnboardingProgress::fileName, {}, [](const QByteArray &bytes) {
        // Must accept the same bytes as load() does, so that both agree on which file is
        // unreadable.
        if (!OnboardingProgress::decodedStrictly(bytes))
            throw Json::DecodeError(QStringLiteral("not onboarding progress"));
    })
{
}

OnboardingProgress OnboardingProgressFile::load()
{
    auto decode = [](const QByteArray &bytes) {
        if (auto progress = OnboardingProgress::decodedStrictly(bytes))
            return *progress;
        throw Json::DecodeError(QStringLiteral("not onboarding progress"));
    };
    return m_file.load(decode, OnboardingProgress {}).value;
}

bool OnboardingProgressFile::save(const OnboardingProgress &progress)
{
    try {
        m_file.save(progress.encoded());
        return true;
    } catch (const Error &) {
        // Logged by the file store.
        return false;
    }
}

// Starts from a fresh object, so a field added later is reset too unless it is copied here.
OnboardingProgress OnboardingProgress::reset() const
{
    OnboardingProgress fresh;
    fresh.dictateKeyName = dictateKeyName;
    fresh.editKeyName = editKeyName;
    return fresh;
}

} // namespace Quillora
