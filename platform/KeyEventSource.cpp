#include "KeyEventSource.h"

namespace Quillora {

KeyEventSource::~KeyEventSource() = default;
KeystrokePoster::~KeystrokePoster() = default;

} // namespace Quillora
