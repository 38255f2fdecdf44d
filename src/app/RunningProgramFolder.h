#pragma once

// Each running program keeps its working files (converted and downsampled pictures) and
// its documents' AutoRecover copies in a folder of its own inside "Temporary Files". One
// user may run two programs at once (two sessions sharing a home, each with its own
// runtime folder and so its own running program); neither offers the other's live copies
// as left by a crash, nor removes them or the other's working files when it quits.
//
// A program's folder, "Program-XXXXXX", holds a lock file that the program keeps locked
// while it runs. The lock is the kernel's lock on the open file: it goes with the process
// however that ends, so a folder whose lock nobody holds is what a program left that ended
// without cleaning up (a crash, a kill, a stop that kept edited documents' copies). The
// next start takes over what such folders hold: it moves their entries into its own
// folder (where its quit cleans them up, or the next start finds them again) and removes
// the emptied folders. A copy whose writing was cut short between its two renames (on a
// file system that cannot exchange two names in one step) is first put back in its place.
// Entries directly in "Temporary Files" were left by an earlier version, whose programs
// shared that one folder; a start takes them over too.
//
// Main thread only.

#include <QString>
#include <QStringList>

class RunningProgramFolder
{
public:
    // The name of the lock file in a program's folder.
    static const QString lockFileName;

    // This process's folder in `temporaryFiles` (ending in a separator), made and locked by
    // the first call and made again should it have been removed since. Where no folder can
    // be made there, `temporaryFiles` itself (ending in a separator).
    static QString own(const QString& temporaryFiles);

    // Takes over into `own` what programs that are gone left in `temporaryFiles`: the
    // entries of every program folder whose lock is free, and the entries lying in
    // `temporaryFiles` itself. An entry whose name is taken in `own` gets a free one.
    // Folders of running programs (and one still being set up) are left alone. The new
    // paths, in name order.
    static QStringList adoptLeftovers(const QString& temporaryFiles, const QString& own);

    // The entries of a program's folder (hidden ones too) but its lock file and any program
    // folder, in name order.
    static QStringList entries(const QString& folder);
};
