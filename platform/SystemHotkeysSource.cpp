#include "SystemHotkeysSource.h"

#include "linux/NoSystemHotkeysSource.h"

namespace Quillora {

SystemHotkeysSource::~SystemHotkeysSource() = default;

QList<SystemHotkeyRecord> SystemHotkeysSource::readSystemHotkeys()
{
    return SymbolicHotkeyReader::parse(persistentDomain(SymbolicHotkeyReader::domainName));
}

std::unique_ptr<SystemHotkeysSource> SystemHotkeysSource::create()
{
    return std::make_unique<NoSystemHotkeysSource>();
}

} // namespace Quillora
