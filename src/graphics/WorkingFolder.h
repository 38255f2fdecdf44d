#pragma once

// The folder of the program's working files (AutoRecover copies, converted and downsampled
// pictures) as the model sees it: the application's folder of its own in "Temporary Files"
// implements it and hands it to LBProcessState. Every write into the folder asks it for
// the folder first, so that a folder removed while the program runs (a cleaning tool, a
// user emptying caches) is made again as the program's own, not as a bare folder that
// later starts could not tell from one being set up.

#include <QString>

class WorkingFolder
{
public:
    virtual ~WorkingFolder() = default;

    // The folder, ending in a separator, there and ready to be written into.
    virtual QString pathForWriting() = 0;
};
