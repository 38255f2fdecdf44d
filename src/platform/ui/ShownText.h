#pragma once

// Text as the user is shown it.
//
// Names and data as they are: a menu item's title takes "&" for the marker of its key
// ("R&D.quarnlb" would show "RD.quarnlb" and answer Alt+D), and a window's title takes "[*]"
// for the place of the edited mark, so a title holding a file's name, a printer's or a
// mask's is given through these, never as it stands. Labels and tool tips need nothing
// here: the program's style shows them as plain text (ApplicationStyle), and alerts are
// plain text too (Alert).
//
// Reasons as sentences: the system's and libraries' words about a failure come with and
// without a capital and a full stop; an alert gives them as the program's own read.

#include "platform/core/VeltrinPlatformExport.h"

#include <QString>

namespace platform {

// The title of a menu item (or a button) that shows `text`: each "&" doubled.
VELTRIN_PLATFORM_EXPORT QString titleForMenuItem(const QString& text);
// The text a menu item's title shows, for drawing it by hand: the reverse.
VELTRIN_PLATFORM_EXPORT QString textOfMenuItem(const QString& title);
// The title of a window that shows `text`: each "[*]" doubled, which the window shows as
// one.
VELTRIN_PLATFORM_EXPORT QString titleForWindow(const QString& text);

// The reason as a sentence of its own: its first letter a capital, a full stop at its end
// ("no space left on device" gives "No space left on device.").
VELTRIN_PLATFORM_EXPORT QString sentence(const QString& reason);

} // namespace platform
