#pragma once

#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

namespace Quillora::PermissionReset {

// Runs a reset command and answers whether it exited with status 0. The command never holds the
// caller for longer than `timeoutMs`: one that has not finished by then is killed and counts as
// failed. A program that cannot be started fails at once.
QCoro::Task<bool> run(QString program, QStringList arguments, int timeoutMs = 5000);

} // namespace Quillora::PermissionReset
