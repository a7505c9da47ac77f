#pragma once

#include <memory>

namespace Quillora {

class PolishService;
struct SessionRequest;

// Who polishes the words of a dictation, chosen once at start: nobody (the words go in as they
// were heard), a polisher the application was given, or the service in the dictation's style.
class Polishers {
public:
    virtual ~Polishers();

    // Whether a dictation's words are polished at all.
    virtual bool polishes() const = 0;
    // The polisher of a dictation that asks for `request` (its style chooses); asked only while
    // polishes() holds.
    virtual std::shared_ptr<PolishService> forSession(const SessionRequest &request) const = 0;
};

} // namespace Quillora
