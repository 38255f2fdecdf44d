#pragma once

// Whether a font shapes each glyph of plain text by its neighbours alone: the glyph a
// character gets, how far it advances and where it sits may depend on the characters right
// before and after it (pair kerning, ligatures of two or three letters) but on nothing
// further away. A line of such glyphs can then be put together from glyphs shaped in other
// lines with the same neighbours (see LayoutManager+Layout.cpp).
//
// Read from the font's shaping tables: every lookup of a kind that reads further (contexts,
// chains, cursive attachment, a pair that moves its second glyph, ligatures of more than
// three letters, alternates) marks the glyphs it may start at; marks and ligature glyphs
// (which lookups may step over) are marked too. A font whose tables cannot be read so, or
// that is shaped by other tables (morx, kerx, an old kern table of state machines), has no
// answer.

#include "platform/core/VeltrinPlatformExport.h"

#include <QtGlobal>

#include <optional>
#include <vector>

class QByteArray;
class QRawFont;

namespace platform {

// By glyph number (65,536 entries): true for a glyph whose shaping may depend on more
// than its neighbours; nothing for a font that cannot be told.
VELTRIN_PLATFORM_EXPORT std::optional<std::vector<bool>>
glyphsShapedBeyondNeighbours(const QRawFont& font);

// The same from the font's tables (an empty array for a table the font lacks).
VELTRIN_PLATFORM_EXPORT std::optional<std::vector<bool>>
glyphsShapedBeyondNeighbours(const QByteArray& gsub, const QByteArray& gpos, const QByteArray& gdef,
                             const QByteArray& kern, bool otherTables);

} // namespace platform
