/*
 * Gives each register its stored name, its model profile and its interface texts. One compile-time
 * table serves both toString and styleRegisterFromString, while the switches choose the profile
 * and the wording. A new register needs a row in the table and a case in each switch.
 */
#include "Style/StyleRegister.h"

#include "Base/EnumNames.h"

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

constexpr auto kNames = enumNames<StyleRegister>({
    { StyleRegister::off, u"off" },
    { StyleRegister::verbatim, u"verbatim" },
    { StyleRegister::clean, u"clean" },
    { StyleRegister::formal, u"formal" },
});
// A repeated name or value would make reading a stored register back ambiguous, so such a table
// does not compile.
static_assert(kNames.isOneToOne());

} // namespace

QString toString(StyleRegister value)
{
    return kNames.name(value);
}

std::optional<StyleRegister> styleRegisterFromString(const QString &raw)
{
    return kNames.value(raw);
}

std::optional<StyleProfile> profile(StyleRegister value)
{
    // No default label, so compilers that warn about unhandled enumerators can point here when a
    // register is added.
    switch (value) {
    case StyleRegister::off:
        return std::nullopt;
    case StyleRegister::verbatim:
        return StyleProfile::verbatim();
    case StyleRegister::clean:
        return StyleProfile::clean();
    case StyleRegister::formal:
        return StyleProfile::formal();
    }
    // Reached only by a value outside the enumeration, which is then treated like `off`.
    return std::nullopt;
}

bool runsModel(StyleRegister value)
{
    return value != StyleRegister::off;
}

bool allowsStructure(StyleRegister value)
{
    // Narrower than runsModel: `verbatim` runs the model but gets false here, `clean` and `formal`
    // get true from both, and `off` gets false from both.
    return value == StyleRegister::clean || value == StyleRegister::formal;
}

QString title(StyleRegister value)
{
    switch (value) {
    case StyleRegister::off:
        return u"Off"_s;
    case StyleRegister::verbatim:
        return u"Verbatim"_s;
    case StyleRegister::clean:
        return u"Clean"_s;
    case StyleRegister::formal:
        return u"Formal"_s;
    }
    return {};
}

QString cardLabel(StyleRegister value)
{
    switch (value) {
    case StyleRegister::off:
        return u"Your words, untouched"_s;
    case StyleRegister::verbatim:
        return u"Punctuation only"_s;
    case StyleRegister::clean:
        return u"Grammar + punctuation"_s;
    case StyleRegister::formal:
        return u"No contractions, full sentences"_s;
    }
    return {};
}

QString detail(StyleRegister value)
{
    switch (value) {
    case StyleRegister::off:
        return u"Nothing is sent to the model. Hesitations come out and every other character is "
               u"yours."_s;
    case StyleRegister::verbatim:
        return u"The model runs, but only for fillers, punctuation and capitals. Your wording is "
               u"kept."_s;
    case StyleRegister::clean:
        return u"Agreement, tense and run-on sentences are fixed. Nothing is made more formal than "
               u"you said it."_s;
    case StyleRegister::formal:
        return u"Contractions are written out, slang is replaced, and one idea goes in each "
               u"sentence."_s;
    }
    return {};
}

} // namespace Quillora
