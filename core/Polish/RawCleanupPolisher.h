#pragma once

#include "Polish/PolishService.h"

namespace Quillora {

// The polisher of a register that runs no model: one delta, the transcript with hesitation words
// removed, and the stream has already ended when polish() returns. The context is not read.
class RawCleanupPolisher final : public PolishService {
public:
    AsyncStream<QString> polish(const QString &transcript, const PolishContext &context) override;
};

} // namespace Quillora
