#pragma once

#include <memory>

namespace Quillora {

class PolishService;
struct ResolvedStyle;

// Who polishes the words of a dictation, chosen once at start: nobody (the words go in as they
// were heard), a polisher the application was given, or the service in the dictation's style.
class Polishers {
public:
    virtual ~Polishers();

    // Whether a dictation's words are polished at all.
    virtual bool polishes() const = 0;
    // The polisher of a dictation in `style`; asked only while polishes() holds.
    virtual std::shared_ptr<PolishService> forStyle(const ResolvedStyle &style) const = 0;
};

} // namespace Quillora
