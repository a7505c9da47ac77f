#pragma once

namespace Quillora {

class AppContext;

namespace Wiring {

// The key source hands every key to the key path at once (it asks whether to swallow) and
// reports what it can do; the key path tells it which keys the bindings use.
void connectKeySource(AppContext &context);

// Loads the stored bindings (and saves them at every change), names the dictation key for the
// views and starts the key source, or says why it could not start.
void startKeys(AppContext &context);

} // namespace Wiring
} // namespace Quillora
