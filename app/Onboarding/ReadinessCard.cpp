/*
 * Builds a column of requirement rows with a rule between neighbours and keeps it in step with a
 * list that can change. Changes of status or focus are passed to the existing rows, while a
 * changed list goes through rebuild, which reuses the rows that remain. The map from requirement
 * to row is what makes that reuse possible, and each press travels from a row's signal to the
 * host's callback.
 */
#include "app/Onboarding/ReadinessCard.h"

#include "app/Kit/Rules.h"
#include "app/Onboarding/RequirementRowView.h"

#include <QtWidgets/QBoxLayout>

namespace Quillora {

ReadinessCard::ReadinessCard(std::vector<Requirement> requirements, StatusOf status,
                             std::optional<Requirement> focused, const SettingsWords &words,
                             Perform perform, QWidget *parent)
    : Ground(Ground::Kind::Raised, 12, parent)
    , m_requirements(std::move(requirements))
    , m_status(std::move(status))
    , m_focused(focused)
    , m_words(words)
    , m_perform(std::move(perform))
{
    setMaximumWidth(int(maximumWidth));
    // The height follows the size hint, so rebuild has to announce a new one with updateGeometry.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Comes last because rebuild takes the column from layout().
    rebuild();
}

RequirementRowView *ReadinessCard::row(Requirement requirement) const
{
    const auto found = m_rows.find(requirement);
    return found == m_rows.end() ? nullptr : found->second;
}

QList<Hairline *> ReadinessCard::rules() const
{
    return m_rules;
}

void ReadinessCard::setRequirements(std::vector<Requirement> requirements)
{
    // The comparison includes the order, so the same requirements in another order lead to a
    // rebuild. An equal list still refreshes the statuses.
    if (requirements == m_requirements) {
        refresh();
        return;
    }
    m_requirements = std::move(requirements);
    rebuild();
}

void ReadinessCard::setFocused(std::optional<Requirement> focused)
{
    m_focused = focused;
    // With no focus, or a focus on a requirement that isn't listed, the comparison is false for
    // each row and none is marked.
    for (const auto &[requirement, row] : m_rows)
        row->setFocused(m_focused == requirement);
}

void ReadinessCard::refresh()
{
    for (const auto &[requirement, row] : m_rows) {
        // Without a status callback the rows show the unknown status instead of calling an empty
        // function, which would throw.
        row->setStatus(m_status ? m_status(requirement) : RequirementStatus::unknown());
        row->setFocused(m_focused == requirement);
    }
}

void ReadinessCard::rebuild()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Rows are kept by their requirement, so an open note survives a change of the list.
    std::map<Requirement, RequirementRowView *> kept;
    // Every row leaves the column first, so those kept can be added again in the new order.
    // Deleted rows stay in m_rows as dangling pointers until it is cleared below, so nothing may
    // look up a row in between.
    for (const auto &[requirement, row] : m_rows) {
        column->removeWidget(row);
        if (std::find(m_requirements.begin(), m_requirements.end(), requirement)
            != m_requirements.end())
            kept[requirement] = row;
        else
            delete row;
    }
    // Each rule sits in an indented strip; deleting the strip takes the rule with it, while
    // deleting the rule alone would leave an empty strip in the column.
    for (Hairline *rule : std::as_const(m_rules))
        delete rule->parentWidget();
    m_rules.clear();
    m_rows.clear();

    for (std::size_t i = 0; i < m_requirements.size(); ++i) {
        const Requirement requirement = m_requirements[i];
        const RequirementStatus status
            = m_status ? m_status(requirement) : RequirementStatus::unknown();
        RequirementRowView *row = kept.count(requirement) ? kept[requirement] : nullptr;
        if (row) {
            row->setStatus(status);
            row->setFocused(m_focused == requirement);
        } else {
            row = new RequirementRowView(requirement, status, m_focused == requirement, m_words,
                                         this);
            // Connected only when the row is created. A kept row still has its connection, and a
            // second one would perform each press twice.
            connect(row, &RequirementRowView::actionRequested, this,
                    [this, requirement](RequirementAction action) {
                        if (m_perform)
                            m_perform(requirement, action);
                    });
        }
        m_rows[requirement] = row;
        column->addWidget(row);
        // Rules go between rows only: three rows get two, and a single row none.
        if (i + 1 < m_requirements.size()) {
            // The rule starts under the titles, not under the glyphs.
            auto *strip = new QWidget(this);
            auto *indent = new QHBoxLayout(strip);
            indent->setContentsMargins(int(ruleIndent), 0, 0, 0);
            indent->setSpacing(0);
            auto *rule = new Hairline(Qt::Horizontal, strip, style::surface().hairline);
            indent->addWidget(rule);
            column->addWidget(strip);
            m_rules.append(rule);
        }
    }
    updateGeometry();
}

} // namespace Quillora

#include "moc_ReadinessCard.cpp"
