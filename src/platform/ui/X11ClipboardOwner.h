#pragma once

// The program holding an X selection, asked over a connection to the display of the
// caller's own, made here: the one the platform reads for the windows would take the
// owner's answers for itself. Made, used and let go on one worker thread. Each answer is
// awaited until the deadline, looking every few milliseconds whether to stop, and no longer
// once the owner's window is gone (its program ended). Where there is no X display, nobody
// holds a selection.

#include "platform/ui/ClipboardReading.h"

#include <array>
#include <cstdint>
#include <memory>

namespace platform {

// The program holding the clipboard (the CLIPBOARD selection).
std::unique_ptr<ClipboardOwner> makeX11ClipboardOwner();

// The formats a drag from another program offers, as its entering told them: its first
// three, and whether more are listed on the source's window.
struct X11DragTypes
{
    std::uint32_t source = 0; // the source's window
    std::array<std::uint32_t, 3> first{};
    bool more = false;
};
// The program a drag comes from (the owner of its selection, "XdndSelection"), asked for its
// data as of the drop's `time`; its formats are the drag's.
std::unique_ptr<ClipboardOwner> makeX11DragSource(const X11DragTypes& types, std::uint32_t time);

} // namespace platform
