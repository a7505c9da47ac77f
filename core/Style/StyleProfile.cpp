/*
 * Holds the preset pairs of name and model instructions and turns a profile into JSON and back.
 * Each preset is a function-local static, built on its first call and then handed out by
 * reference, so it does not depend on the order in which other files' statics are built. toJson
 * and fromJson use the same two member names and must change together.
 */
#include "Style/StyleProfile.h"

#include "Base/Json.h"

using namespace Qt::StringLiterals;

namespace Quillora {

const StyleProfile &StyleProfile::verbatim()
{
    static const StyleProfile profile {
        u"Verbatim"_s,
        u"Change as little as possible: only remove fillers and fix punctuation and casing. "
        u"Preserve wording exactly."_s
    };
    return profile;
}

const StyleProfile &StyleProfile::clean()
{
    static const StyleProfile profile {
        u"Clean"_s,
        u"Fix grammar: agreement, tense and word order. Write it as complete sentences. Keep the "
        u"speaker's contractions; add no greeting, sign-off or courtesy they did not say."_s
    };
    return profile;
}

const StyleProfile &StyleProfile::formal()
{
    static const StyleProfile profile {
        u"Formal"_s,
        u"Expand every contraction in full: \"can't\" becomes \"cannot\", \"I'll\" becomes \"I "
        u"will\". Replace slang and clipped words with their ordinary written forms. One idea per "
        u"sentence. Keep any greeting the speaker actually said and add none."_s
    };
    return profile;
}

const StyleProfile &StyleProfile::noteCapture()
{
    // Notes are captured as spoken: the same value as verbatim, so the two compare equal.
    return verbatim();
}

QJsonObject StyleProfile::toJson() const
{
    return QJsonObject { { u"name"_s, name }, { u"toneInstructions"_s, toneInstructions } };
}

StyleProfile StyleProfile::fromJson(const QJsonObject &object)
{
    // Braced initialisers are evaluated left to right, so if both members are bad, the error
    // thrown is the one for `name`.
    return StyleProfile { Json::requireString(object, u"name"_s),
                          Json::requireString(object, u"toneInstructions"_s) };
}

} // namespace Quillora
