#pragma once

#include "Onboarding/Requirement.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <optional>

namespace Quillora {

// The desktop's own words in the readiness and onboarding texts: what its settings are called,
// where each switch lives, the links that open it, and the steps of turning one on. The
// permissions capability of the platform supplies them, so every desktop speaks its own language.
struct SettingsWords {
    // The label of the action that opens the settings ("Open Settings").
    QString openSettingsLabel;
    // Where each requirement's switch lives, shown under its title.
    std::map<Requirement, QString> locations;
    // A link that opens each requirement's settings, where the desktop has one.
    std::map<Requirement, QString> links;
    // A link to the settings in general, where the desktop has one.
    std::optional<QString> fallbackLink;
    // The name under which a grant can be reset, where the desktop can reset one.
    std::map<Requirement, QString> resetNames;
    // Notes of the status rows: a refusal the desktop will not ask about again, a switch that an
    // administrator controls, and a switch that is on while the capability does not work.
    QString deniedNote;
    QString restrictedNote;
    QString staleGrantNote;
    // The steps of turning a switch on, and of repairing one that is on but does not work.
    QStringList guideSteps;
    QStringList repairSteps;
    // Steps of their own for a requirement that is not a switch on this desktop (a package to
    // install, a session to log in to); they take the place of both lists above.
    std::map<Requirement, QStringList> stepsFor;

    QString location(Requirement requirement) const { return lookup(locations, requirement); }
    std::optional<QString> link(Requirement requirement) const
    {
        return optionalLookup(links, requirement);
    }
    std::optional<QString> resetName(Requirement requirement) const
    {
        return optionalLookup(resetNames, requirement);
    }

private:
    static QString lookup(const std::map<Requirement, QString> &table, Requirement requirement)
    {
        const auto found = table.find(requirement);
        return found == table.end() ? QString() : found->second;
    }
    static std::optional<QString> optionalLookup(const std::map<Requirement, QString> &table,
                                                 Requirement requirement)
    {
        const auto found = table.find(requirement);
        if (found == table.end())
            return std::nullopt;
        return found->second;
    }
};

} // namespace Quillora
