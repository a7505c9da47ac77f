/*
 * Default shortcut reading: whatever persistentDomain() answers, nullopt included, goes straight
 * to the parser.
 */
#include "SystemHotkeysSource.h"

namespace Quillora {

SystemHotkeysSource::~SystemHotkeysSource() = default;

QList<SystemHotkeyRecord> SystemHotkeysSource::readSystemHotkeys()
{
    return SymbolicHotkeyReader::parse(persistentDomain(SymbolicHotkeyReader::domainName));
}

} // namespace Quillora
