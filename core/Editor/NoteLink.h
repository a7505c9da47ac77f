#pragma once

// The link targets a note accepts: web and mail links only, so a page never carries a link that
// runs script or reaches another kind of resource when opened.

#include <QtCore/QString>

#include <optional>

namespace Quillora::NoteLink {

// The accepted form of a typed target (trimmed; "https://" put before a bare host), or nothing.
std::optional<QString> normalised(const QString &raw);
// `text` trimmed when it is an acceptable target, else empty (what a pasteboard offers).
QString acceptable(const QString &text);

} // namespace Quillora::NoteLink
