#pragma once

#include <QtCore/QStringView>

#include <optional>

namespace Quillora::DictationShape {

// E-mail and web addresses rarely survive dictation: a vocabulary word shaped like one is better
// typed by a snippet.
enum class Kind { email, web };

// The kind of address `text` looks like, or none. A phrase of several words never is one.
std::optional<Kind> addressKind(QStringView text);

} // namespace Quillora::DictationShape
