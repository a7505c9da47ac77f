#pragma once

#include "Language/SpokenLanguage.h"
#include "Polish/PolishContext.h"
#include "Style/StyleResolver.h"
#include "Words/WordList.h"

#include <QtCore/QStringList>

namespace Quillora {

// What one dictation asks of its back ends, settled when the user began it: the coordinator
// builds it then and hands it down with the begin, and the controller gives it to the transcriber
// and polisher factories when the session starts, also when that is later, behind a dictation
// still draining. A value: nothing here is read back from whoever built it.
struct SessionRequest {
    // The writing category and register of the application the dictation is aimed at; a
    // polisher is chosen for its register.
    ResolvedStyle style { StyleCategory::everythingElse, StyleRegister::clean,
                          StyleReason::fallback() };
    // What every polish of the dictation is given: the spoken language, the dictionary, and in
    // `formatsStructure` whether spoken series may be laid out as lists.
    PolishContext context;
    // The user's vocabulary and corrections, and the triggers of the snippets in use, for a
    // recogniser that listens for them.
    WordList words;
    QStringList snippetTriggers;

    // The language the user speaks: the transcriber listens in it.
    const SpokenLanguage &language() const { return context.language; }

    bool operator==(const SessionRequest &other) const = default;
};

} // namespace Quillora
