#pragma once

// The text of an INI settings file as Qt's settings write and read it, read and written
// here so that the settings file is reached by its path's own bytes (FileNames.h), which
// Qt's settings cannot: sections of keys ("[General]" for those of no group, a key
// "a/b/c" as "b\c" in "[a]"), keys escaped ("%20", "%UXXXX"), values as texts (quoted where
// they hold "," or ";" or spaces at their ends, escaped with backslashes), lists of texts
// (unquoted commas), bytes ("@ByteArray(...)") and every other value as Qt's data stream
// of version 4.0 writes it ("@Variant(...)"). A file Qt's settings wrote reads as they read
// it, and Qt's settings read what is written here as it was given.

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QVariantMap>

namespace platform {

// The values of the text by key (a group's keys as "group/key"); what cannot be read (a
// line of no key) is left out.
VELTRIN_PLATFORM_EXPORT QVariantMap valuesOfIniText(const QByteArray& text);
// The text of the values.
VELTRIN_PLATFORM_EXPORT QByteArray iniTextOfValues(const QVariantMap& values);

} // namespace platform
