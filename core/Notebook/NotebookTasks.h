#pragma once

// What the notebook model's tasks share across its source files: the description of a failure
// and the count of running tasks.

#include "NotebookModel.h"

#include "Base/Error.h"
#include "Base/PendingTask.h"

#include <exception>

namespace Quillora {

namespace NotebookTasks {

inline QString describe(const std::exception &error)
{
    if (auto *ours = dynamic_cast<const Error *>(&error))
        return ours->description();
    return QString::fromUtf8(error.what());
}

inline QString describeCurrent()
{
    try {
        throw;
    } catch (const std::exception &error) {
        return describe(error);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace NotebookTasks

// Counts a task of the model while it runs; tells after each wait whether the model still exists.
class NotebookModel::Pending final : public PendingTask {
public:
    explicit Pending(NotebookModel *model)
        : PendingTask(model, model->m_pending)
    {
    }
};

} // namespace Quillora
