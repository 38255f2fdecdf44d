#pragma once

// Threads the program stopped waiting for. A thread held in a call nothing can interrupt (a
// read from a disk or network folder that does not answer, the PDF library repairing a
// damaged file) would hold Cancel and Quit as long, so whoever waits for it waits a bounded
// time and then lets it go: the thread keeps only what it was handed, its result is dropped,
// and it ends on its own. Each such thread is counted from the moment it is let go to its
// last act.
//
// A thread let go may still run when main() returns, inside code that the end of the process
// takes down (the application object, the fonts, a library's own state): main() ends the
// process through endProcessIfAnyRuns() instead, once the program's own end is over (its
// settings and files written), without running what would pull that code from under it.
//
// Any thread.

#include "platform/core/VeltrinPlatformExport.h"

namespace platform {

class VELTRIN_PLATFORM_EXPORT ThreadsLetGo
{
public:
    ThreadsLetGo() = delete;

    // By whoever stops waiting for a thread that still runs.
    static void add();
    // By that thread, as the last thing it does.
    static void ended();
    // How many threads let go still run.
    static int running();

    // The end of main(), the program's own end done: returns when no thread let go runs;
    // otherwise the process ends here with the status, its output written out, and what the
    // end of the process would take down is left in place for the threads that use it.
    static void endProcessIfAnyRuns(int status);
};

} // namespace platform
