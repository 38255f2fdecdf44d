#pragma once

// The program holding the X clipboard (the CLIPBOARD selection), asked over a connection to
// the display of the caller's own, made here: the one the platform reads for the windows
// would take the owner's answers for itself. Made, used and let go on one worker thread.
// Each answer is awaited until the deadline, looking every few milliseconds whether to stop.
// Where there is no X display, nobody holds the clipboard.

#include "platform/ui/ClipboardReading.h"

#include <memory>

namespace platform {

std::unique_ptr<ClipboardOwner> makeX11ClipboardOwner();

} // namespace platform
