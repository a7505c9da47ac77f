#pragma once

#include "app/Kit/Cards.h"
#include "Onboarding/RequirementCopy.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace Quillora {

class Hairline;
class RequirementRowView;

// A raised card of requirement rows with hairline rules between them. It reads each status
// through `status` whenever it is refreshed and hands every press to `perform` with its
// requirement; what an action does is the host's to decide (onboarding or the permissions page).
class ReadinessCard final : public Ground {
    Q_OBJECT
public:
    using StatusOf = std::function<RequirementStatus(Requirement)>;
    using Perform = std::function<void(Requirement, RequirementAction)>;

    static constexpr double maximumWidth = 600;
    static constexpr double ruleIndent = 54;

    ReadinessCard(std::vector<Requirement> requirements, StatusOf status,
                  std::optional<Requirement> focused, const SettingsWords &words, Perform perform,
                  QWidget *parent = nullptr);

    // Reads every status again (and the list and focus when given); rows keep their notes open.
    void refresh();
    void setRequirements(std::vector<Requirement> requirements);
    void setFocused(std::optional<Requirement> focused);

    const std::vector<Requirement> &requirements() const { return m_requirements; }
    RequirementRowView *row(Requirement requirement) const;
    QList<Hairline *> rules() const;

private:
    void rebuild();

    std::vector<Requirement> m_requirements;
    StatusOf m_status;
    std::optional<Requirement> m_focused;
    SettingsWords m_words;
    Perform m_perform;
    std::map<Requirement, RequirementRowView *> m_rows;
    QList<Hairline *> m_rules;
};

} // namespace Quillora
