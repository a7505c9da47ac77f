#pragma once

// The instant the history tests' dictations are spoken around.

#include <QtCore/QDateTime>

namespace Quillora::Tests {

// Friday 12 December 2025, 12:00:00 UTC.
inline const QDateTime noon = QDateTime::fromSecsSinceEpoch(1'765'540'800, Qt::UTC);

} // namespace Quillora::Tests
