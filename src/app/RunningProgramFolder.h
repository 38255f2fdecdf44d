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
// the emptied folders. A folder without a lock file is one being set up, left alone; one
// that stayed so longer than a set-up takes was left by a program that ended while it made
// it, and is taken over too. A copy whose writing was cut short between its two renames (on a
// file system that cannot exchange two names in one step) is first put back in its place.
// Entries directly in "Temporary Files" were left by an earlier version, whose programs
// shared that one folder; a start takes them over too.
//
// The program's folder is made when this object is, which start-up hands to LBProcessState
// (the folder of the working files) for the rest of the process. Every write into the
// folder asks for it first (pathForWriting()): removed while the program runs (users and
// cleaning tools empty caches), it is made again under its name and locked again, so that a
// crash later still leaves it to the next start.
//
// Main thread only.

#include "graphics/WorkingFolder.h"

#include <QString>
#include <QStringList>

class RunningProgramFolder : public WorkingFolder
{
public:
    // The name of the lock file in a program's folder.
    static const QString lockFileName;
    // How long, in seconds, a program folder may be without its lock file while a start
    // sets it up; one without it for longer was left by a start that ended meanwhile.
    static constexpr int setUpSeconds = 60;

    // Makes and locks this process's folder in `temporaryFiles`.
    explicit RunningProgramFolder(const QString& temporaryFiles);
    // Lets go of the lock; the folder stays.
    ~RunningProgramFolder() override;
    RunningProgramFolder(const RunningProgramFolder&) = delete;
    RunningProgramFolder& operator=(const RunningProgramFolder&) = delete;

    // "Temporary Files", ending in a separator.
    QString temporaryFiles() const;
    // The folder as last made, ending in a separator, without looking at the disk; where no
    // folder could be made, temporaryFiles().
    QString path() const;
    // The folder, ending in a separator, made again and locked again should it have been
    // removed (or its lock file) since. Where no folder can be made there, temporaryFiles()
    // itself.
    QString pathForWriting() override;

    // Takes over into this folder what programs that are gone left (below).
    QStringList adoptLeftovers();

    // Takes over into `own` what programs that are gone left in `temporaryFiles`: the
    // entries of every program folder whose lock is free, and the entries lying in
    // `temporaryFiles` itself. An entry whose name is taken in `own` gets a free one; one a
    // program was removing when it ended (platform::isItemBeingRemoved()) is removed instead.
    // Folders of running programs (and one still being set up) are left alone. The new
    // paths, in name order.
    static QStringList adoptLeftovers(const QString& temporaryFiles, const QString& own);

    // The entries of a program's folder (hidden ones too) but its lock file (and one being
    // put in place) and any program folder, in name order.
    static QStringList entries(const QString& folder);

private:
    QString _temporaryFiles;
    // Empty while there is no folder of its own.
    QString _path;
    // The open, locked lock file; -1 while there is none.
    int _lock = -1;
};
