/*
 * Reduces what the accessibility element reports about the focused field to three answers, names
 * them for text output, and holds the set of browsers whose unreadable answer needs stricter
 * handling by the caller.
 */
#include "app/Engines/Insertion/SecureFieldProbe.h"

#include "FocusedElement.h"

using namespace Qt::StringLiterals;

namespace Quillora::SecureFieldProbe {

QString answerName(Answer answer)
{
    switch (answer) {
    case Answer::secure:
        return u"secure"_s;
    case Answer::ordinary:
        return u"ordinary"_s;
    // Leaves the switch without a default, so a compiler can warn when an enumerator is added but
    // not handled.
    case Answer::unreadable:
        break;
    }
    return u"unreadable"_s;
}

const QSet<QString> &browserBundleIDs()
{
    // Built on the first call and kept, so the returned reference stays valid; identifiers match
    // exactly, including case.
    static const QSet<QString> browsers {
        u"com.apple.Safari"_s,      u"com.apple.SafariTechnologyPreview"_s,
        u"com.google.Chrome"_s,     u"com.google.Chrome.canary"_s,
        u"org.chromium.Chromium"_s, u"com.microsoft.edgemac"_s,
        u"com.brave.Browser"_s,     u"company.thebrowser.Browser"_s,
        u"org.mozilla.firefox"_s,   u"com.operasoftware.Opera"_s,
        u"com.vivaldi.Vivaldi"_s,   u"com.apple.WebKit.WebContent"_s,
    };
    return browsers;
}

Answer answer(FocusedElement &element)
{
    if (!element.availability().available)
        return Answer::unreadable;
    switch (element.secureAnswer()) {
    case FocusedElement::Secure::secure:
        return Answer::secure;
    case FocusedElement::Secure::ordinary:
        return Answer::ordinary;
    case FocusedElement::Secure::unreadable:
        break;
    }
    return Answer::unreadable;
}

} // namespace Quillora::SecureFieldProbe
