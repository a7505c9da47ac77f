#pragma once

// Names of note files: what a typed name becomes, and how a free name is found in a folder.
// Pure; whether a name is taken is asked of the caller.

#include "Base/Error.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace Quillora {

// A name typed for a rename sanitises to nothing. The notebook words what the user sees.
class NoteRenameError final : public Error {
public:
    enum class Kind { emptyName };
    explicit NoteRenameError(Kind kind = Kind::emptyName);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

namespace NoteFileName {

inline constexpr QLatin1StringView fileExtension { "md" };

// The safe base name for a typed name (its ".md" dropped, "/", ":", "\", NUL and line breaks
// turned into "-", leading dots and trailing dots and spaces removed, at most 252 bytes of
// UTF-8 in whole characters), or nothing when no usable name remains. Idempotent: a base name
// it gives sanitises to itself (so "plan.md.md" gives "plan", not "plan.md", which would
// sanitise to "plan" the next time).
std::optional<QString> sanitised(const QString &name);

// The first free relative path for `base` in `folder` ("" for the root): "base.md", then
// "base 2.md" … "base 999.md", then "base XXXXXXXX.md" with 8 random hex digits, unasked.
QString unique(const QString &base, const QString &folder,
               const std::function<bool(const QString &relativePath)> &isTaken);

} // namespace NoteFileName

} // namespace Quillora
