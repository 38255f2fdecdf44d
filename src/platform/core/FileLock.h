#pragma once

// A lock that programs take in turn, held as a file (by convention "<what it guards>.lock")
// in the form of Qt's lock files (QLockFile), which Qt's settings hold on their file while
// they write it: this program, an earlier version writing the same settings with Qt's
// settings, and any other program using Qt's lock files exclude one another.
//
// The lock is the file: made anew by its holder (never over another's), saying who holds it
// (the program's process and name, the machine and its boot), locked by the system (flock)
// for as long as it is held and removed when let go. A file whose holder has gone (a program
// that was killed, or a machine restarted since) is no lock, nor is one this process left
// that nothing holds (its holder could not remove it): it is removed and the lock taken at
// once, never waited for; one whose holder still holds the system's lock on it is never
// removed, however old. The path is reached by its own bytes (FileNames.h).

#include <QString>

namespace platform {

class FileLock
{
public:
    explicit FileLock(const QString& path);
    // Lets go of the lock when held.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    enum class Result {
        Taken,
        Busy,  // another holds it still at the end of the wait
        Failed // the file cannot be made (its folder is missing or not the user's)
    };
    // Takes the lock, waiting for another holder at most `waitMs` (0: only tries; below 0:
    // as long as it takes); the reason when it is not taken. Work on a worker thread that is
    // told to stop stops waiting at once (WorkProgress.h): Busy.
    Result lock(int waitMs, QString* reason = nullptr);
    void unlock();

private:
    QString _path;
    int _descriptor = -1;
};

} // namespace platform
