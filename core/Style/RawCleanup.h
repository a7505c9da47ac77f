#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringView>

namespace Quillora::RawCleanup {

// The hesitation words removed without a model, all lower case.
const QSet<QString> &hesitations();

// The text without hesitation words, line by line: words are split at spaces only and rejoined
// with single spaces; a word is dropped when its lower-case form, less one trailing comma, is a
// hesitation. Everything else is kept exactly as spoken.
QString strip(QStringView text);

} // namespace Quillora::RawCleanup
