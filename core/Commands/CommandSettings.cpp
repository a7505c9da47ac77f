#include "Commands/CommandSettings.h"

#include "Base/Json.h"
#include "Base/KnownApplications.h"
#include "Base/PasswordManagers.h"

#include <QtCore/QJsonArray>

#include <algorithm>

namespace Quillora {

using namespace Qt::StringLiterals;

const QSet<QString> &CommandPolicy::defaultBlockedBundleIDs()
{
    static const QSet<QString> set = KnownApplications::identifiers(KnownApplications::terminals())
        + PasswordManagers::identifiers();
    return set;
}

const QSet<QString> &CommandPolicy::defaultChatBundleIDs()
{
    static const QSet<QString> set
        = KnownApplications::identifiers(KnownApplications::chatApplications());
    return set;
}

QSet<QString> CommandPolicy::readableChatBundleIDs(const QSet<QString> &stored)
{
    // Earlier versions named chat applications by the identifiers of another desktop; a list
    // holding one of those reads as the applications it meant. Every other identifier, whether
    // a default or one the user added, stays as it was stored.
    return KnownApplications::readable(KnownApplications::chatApplications(), stored);
}

namespace {

QJsonArray sortedArray(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return QJsonArray::fromStringList(list);
}

QSet<QString> stringSet(const QJsonArray &array)
{
    QSet<QString> set;
    for (const QJsonValue &value : array)
        set.insert(Json::toString(value));
    return set;
}

} // namespace

QJsonObject CommandSettings::toJson() const
{
    return QJsonObject {
        { u"chatAppBundleIDs"_s, sortedArray(chatAppBundleIDs) },
        { u"isEnabled"_s, isEnabled },
        { u"requiresMinimumContext"_s, requiresMinimumContext },
        { u"scope"_s, QJsonObject { { u"blocked"_s, sortedArray(scope.blocked) } } },
        { u"settleDelay"_s, settleDelay },
        { u"vocabulary"_s, vocabulary.toJson() },
    };
}

CommandSettings CommandSettings::fromJson(const QJsonObject &object)
{
    CommandSettings settings;
    if (const auto chat = Json::optionalArray(object, u"chatAppBundleIDs"_s))
        settings.chatAppBundleIDs = CommandPolicy::readableChatBundleIDs(stringSet(*chat));
    if (const auto enabled = Json::optionalBool(object, u"isEnabled"_s))
        settings.isEnabled = *enabled;
    if (const auto minimum = Json::optionalBool(object, u"requiresMinimumContext"_s))
        settings.requiresMinimumContext = *minimum;
    if (const auto delay = Json::optionalDouble(object, u"settleDelay"_s))
        settings.settleDelay = std::clamp(*delay, 0.0, 2.0);

    // These two fall back on their own: a damaged scope or vocabulary costs only that key.
    try {
        if (const auto scope = Json::optionalObject(object, u"scope"_s))
            settings.scope.blocked = PasswordManagers::readable(
                KnownApplications::readable(KnownApplications::terminals(),
                                            stringSet(Json::requireArray(*scope, u"blocked"_s))));
    } catch (const Json::DecodeError &) {
        settings.scope = CommandScope { CommandPolicy::defaultBlockedBundleIDs() };
    }
    try {
        if (const auto vocabulary = Json::optionalObject(object, u"vocabulary"_s))
            settings.vocabulary = CommandVocabulary::fromJson(*vocabulary);
    } catch (const Json::DecodeError &) {
        settings.vocabulary = CommandVocabulary::defaultVocabulary();
    }
    return settings;
}

std::optional<QString> CommandDecision::reason(const std::optional<QString> &appName) const
{
    switch (m_kind) {
    case Kind::run:
        return std::nullopt;
    case Kind::skippedDisabled:
        return u"Voice commands are turned off in Settings."_s;
    case Kind::skippedUnknownApp:
        return u"Voice commands need to know which app is in front."_s;
    case Kind::skippedOwnWindow:
        return u"Voice commands don't run inside Quillora's own window."_s;
    case Kind::skippedAppNotAllowed:
        return u"Voice commands are not enabled for "_s + appName.value_or(m_bundleID) + u"."_s;
    }
    return std::nullopt;
}

CommandDecision CommandPolicy::decide(const CommandSettings &settings,
                                      const std::optional<QString> &frontmostBundleID)
{
    if (!settings.isEnabled)
        return CommandDecision::skippedDisabled();
    if (!frontmostBundleID)
        return CommandDecision::skippedUnknownApp();
    if (*frontmostBundleID == ownBundleID)
        return CommandDecision::skippedOwnWindow();
    if (!settings.scope.allows(*frontmostBundleID))
        return CommandDecision::skippedAppNotAllowed(*frontmostBundleID);
    return CommandDecision::run();
}

CommandSettings CommandSettingsStore::load() const
{
    auto decode = [](const QByteArray &bytes) {
        return CommandSettings::fromJson(Json::parseObject(bytes));
    };
    return m_file.load(decode, CommandSettings::defaults()).value;
}

void CommandSettingsStore::save(const CommandSettings &settings) const
{
    // A file that exists but could not be decoded is the user's only copy of their settings:
    // reading it first marks it, and the file store keeps it beside the new one instead of
    // writing over it.
    load();
    m_file.save(Json::serialize(settings.toJson()));
}

} // namespace Quillora
