#pragma once

#include "Results.h"
#include "Spelling/SpellingDictionaries.h"

namespace Quillora {

// The machine's spell checker: its dictionaries, one per language (the interface core's speller
// asks), and whether the checker is there at all.
class SpellChecker : public SpellingDictionaries {
public:
    virtual Availability availability() const = 0;
};

} // namespace Quillora
