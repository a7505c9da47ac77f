/*
 * Decides whether a dictation has a distinct raw version, ignoring outer whitespace.
 */
#include "History/Dictation.h"

#include "Base/Text.h"

namespace Quillora {

bool Dictation::rawDiffers() const
{
    return Text::trimWhitespaceAndNewlines(rawText) != Text::trimWhitespaceAndNewlines(text);
}

} // namespace Quillora
