#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>

namespace Quillora {

class FocusedElement;

// Whether the focused field of the front application is a password field.
namespace SecureFieldProbe {

enum class Answer { secure, ordinary, unreadable };

QString answerName(Answer answer);

// Web browsers draw their password fields themselves, so an unreadable answer there has to be
// taken as a password field.
const QSet<QString> &browserBundleIDs();

// unreadable without asking anything when the accessibility interface is not reachable.
Answer answer(FocusedElement &element);

} // namespace SecureFieldProbe

} // namespace Quillora
