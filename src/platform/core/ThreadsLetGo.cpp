/*
 * Keeps one process-wide atomic count of threads let go; when it is nonzero, endProcessIfAnyRuns()
 * ends the process with _exit(), skipping static destructors.
 */
#include "platform/core/ThreadsLetGo.h"

#include <atomic>
#include <cstdio>

#include <unistd.h>

namespace platform {

namespace {

std::atomic<int> letGo{0};

} // namespace

void ThreadsLetGo::add()
{
    letGo.fetch_add(1);
}

void ThreadsLetGo::ended()
{
    letGo.fetch_sub(1);
}

int ThreadsLetGo::running()
{
    return letGo.load();
}

void ThreadsLetGo::endProcessIfAnyRuns(int status)
{
    if (running() == 0)
        return;
    // _exit() does not flush stdio buffers, so pending output is written out first.
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace platform
