#pragma once

// A drop from another program, its data read without the window waiting on that program.
// On X the platform asks the program a drag comes from for each format the moment the
// destination reads it, on the window's thread, and waits seconds for one that does not
// answer (as long again for each further format read). A destination that takes drops of
// other programs offers itself instead while such a drag is over it and it would take the
// drop there (offer()); when the drop comes, it is no drop to the platform (for which the
// drag leaves), and its data is read as another program's clipboard is for a paste
// (ClipboardReading): the formats the destination wants, each once, on a worker, the whole
// within answerLimitMs() and largestAnswerBytes(), the window answering meanwhile, and no
// longer once the program is gone. As a paste's asking of another program does, it shows
// its progress with Cancel once it has taken a moment; Cancel takes nothing. The
// destination is then told how the reading ended, with what was read, and takes the drop;
// the other program hears whether it was taken.
// Elsewhere than on X, and for drags of this program, drops come as the platform gives them.

#include "platform/core/VeltrinPlatformExport.h"
#include "platform/ui/ClipboardReading.h"

#include <QStringList>

#include <functional>

class QWidget;

namespace platform {

class Document;
class Pasteboard;

class VELTRIN_PLATFORM_EXPORT OtherProgramDrop
{
public:
    // The formats (MIME types, as the platform names them) a destination reads of a drop,
    // in its order, given those `offered` (their data not read) and those `read` so far
    // (their data, empty where the program gave none). Called on the worker again after
    // each round read, until it names no format it was not given yet; it touches nothing
    // but its arguments.
    using Wanted = std::function<QStringList(const Pasteboard& offered, const Pasteboard& read)>;

    // How the reading ended, once, on the window's thread.
    struct Received
    {
        // Given when every format wanted came in time, no larger than largestAnswerBytes()
        // in all; otherwise nothing of it is in `data`.
        ClipboardOwner::Answer answer = ClipboardOwner::Answer::Given;
        // Every format the drag offered; those read hold their data (lives for the call).
        Pasteboard& data;
        // Whether formats were asked for and every one came empty: the drop brought nothing.
        bool broughtNothing = false;
    };
    // Takes the drop; whether it was taken (the other program is told so).
    using Take = std::function<bool(const Received& received)>;

    // Starts watching the drags that enter the program's windows: what each offers is told
    // as it enters, before any destination sees it. A destination calls it when it is made.
    static void watchDrags();
    // While another program's drag is over `destination`, which would take it there for
    // `document`: the drop, should it come now, is read for `wanted` and handed to `take`
    // (unless the destination went meanwhile). The latest offer stands.
    static void offer(QWidget* destination, Document* document, Wanted wanted, Take take);
    // The destination no longer takes the drop (the drag left it, or it would not take it
    // where the drag is now).
    static void withdraw(const QWidget* destination);
    // Whether a drop is being read for the destination.
    static bool isReading(const QWidget* destination);
    // How long a drop's reading runs before its progress shows; tests shorten it.
    static int progressDelayMs();
    static void setProgressDelayMs(int ms);
};

} // namespace platform
