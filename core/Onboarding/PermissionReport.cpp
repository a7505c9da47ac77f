/*
 * Words permission states as text, as one line for the log and as a block to paste into a support
 * request. preflightWord() gives the spelling for a status, and reportLine() puts the ready-made
 * words and flags together without checking them.
 */
#include "Onboarding/PermissionReport.h"

#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace Quillora {

QString PermissionPreflightStatus::reportLine() const
{
    // The two flags spell out what is lost when they are false, so the line can be understood on
    // its own.
    return u"permissions \u00B7 mic "_s + mic + u" \u00B7 speech "_s + speech
        + u" \u00B7 accessibility "_s
        + (accessibility ? u"yes"_s : u"NO (no text will be inserted)"_s)
        + u" \u00B7 input-monitoring "_s + (inputMonitoring ? u"yes"_s : u"NO (no hotkey)"_s);
}

namespace PermissionReport {

QString preflightWord(const RequirementStatus &status)
{
    switch (status.kind()) {
    case RequirementStatus::Kind::notDetermined:
        return u"not-yet-asked"_s;
    case RequirementStatus::Kind::restricted:
        return u"restricted"_s;
    case RequirementStatus::Kind::denied:
        return u"DENIED"_s;
    case RequirementStatus::Kind::granted:
    case RequirementStatus::Kind::grantedButBroken:
        // A stale grant reads the same as a working one here, so this word alone does not prove
        // that the permission works.
        return u"authorized"_s;
    case RequirementStatus::Kind::unavailable:
    case RequirementStatus::Kind::unknown:
        break;
    }
    return u"unknown"_s;
}

QString diagnostics(Requirement requirement, const Facts &facts)
{
    // A missing bundle identifier is written as "none", which keeps the number of lines the same.
    const QStringList lines {
        u"Quillora "_s + facts.version,
        u"Requirement: "_s + requirementTitle(requirement) + u" ("_s + requirementName(requirement)
            + u")"_s,
        u"Bundle: "_s + facts.bundleIdentifier.value_or(u"none"_s),
        u"Path: "_s + facts.executablePath,
        u"System: "_s + facts.systemVersion,
    };
    return lines.join(u'\n');
}

} // namespace PermissionReport

} // namespace Quillora
