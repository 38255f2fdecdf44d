#pragma once

// The text of an INI settings file as Qt's settings write and read it, read and written
// here so that the settings file is reached by its path's own bytes (FileNames.h), which
// Qt's settings cannot. Sections of keys ("[General]" for those of no group, a key "a/b/c"
// as "b\c" in "[a]"; a section named twice is one), keys escaped ("%20", "%UXXXX"), values
// as texts (quoted where they hold ",", ";" or "=" or spaces at their ends, escaped with
// backslashes, UTF-8), lists of texts (unquoted commas), and tagged values: bytes
// ("@ByteArray(...)"), geometry ("@Rect(...)", "@Size(...)", "@Point(...)"), texts holding
// NULs ("@String(...)"), dates ("@DateTime(...)") and every other value as Qt's data stream
// writes it ("@Variant(...)"), a text beginning with "@" as "@@...". As a person may edit
// the file: a byte-order mark before it, comments (";" to the line's end), blank lines,
// quotes holding line breaks and lines continued by a backslash at their end.
// Every file Qt's settings wrote, or a person edited as they allow, reads here as they read
// it, and what is written here reads back in Qt's settings as it reads here: Qt's settings
// and this program share the file (an earlier version wrote it with them). Beyond them, a
// text holding a lone surrogate (a path's byte that is not UTF-8) is written so that both
// read it back.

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
