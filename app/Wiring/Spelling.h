#pragma once

class QString;

namespace Quillora {

class LanguagesModel;
class Speller;

namespace Wiring {

// The speller checks the languages the user speaks and writes: the pinned or ticked languages
// (the pinned one first), then the language written in, else the desktop's language; it follows
// every change of them. A language without a dictionary is said once in the log.
void followLanguages(Speller &speller, LanguagesModel &languages);

// The file of words added to the spelling dictionary, in the per-user folder `dataFolder`; empty
// without one.
QString personalSpellingList(const QString &dataFolder);

} // namespace Wiring
} // namespace Quillora
