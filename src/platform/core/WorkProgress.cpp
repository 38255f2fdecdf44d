/*
 * Tracks, per thread, which WorkProgress the thread runs for; WorkOnThisThread installs it for its
 * lifetime, and on destruction a nested one puts back the outer one.
 */
#include "platform/core/WorkProgress.h"

namespace platform {

namespace {

thread_local const WorkProgress* thisThreadsWork = nullptr;

} // namespace

const WorkProgress* workOfThisThread()
{
    return thisThreadsWork;
}

bool workOfThisThreadIsStopped()
{
    // A thread running no work counts as not stopped.
    return thisThreadsWork && thisThreadsWork->isCancelled();
}

WorkOnThisThread::WorkOnThisThread(const WorkProgress& progress) : _previous(thisThreadsWork)
{
    thisThreadsWork = &progress;
}

WorkOnThisThread::~WorkOnThisThread()
{
    thisThreadsWork = _previous;
}

} // namespace platform
