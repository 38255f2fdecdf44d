#pragma once

// One running program per user. Documents open in the one program ("already open only
// brings its window forward"). The runtime folder is a session's, so two sessions of one
// user may each run a program; each keeps its working files and AutoRecover copies in a
// folder of its own (RunningProgramFolder).
//
// The first start holds a lock file and listens on a local socket, both in the user's
// runtime folder. The lock is the kernel's lock on the open file, so it goes with the
// process however that ends: a program that died leaves nothing to clean up, and taking
// the lock writes nothing to the disk. A later start finds the lock held, hands its files
// (absolute paths) to the first through the socket and ends; without files it asks the
// first to bring its front window forward. When the first does not answer in time (frozen, or still busy),
// the later start says so in an alert before it ends, rather than ending without a word.
// When the first is quitting (its quit decided, its documents closing or its settings being
// written), it takes no files: it tells the later start so and keeps its connection until
// it has let go of the lock, at its very end. The later start waits for that and then runs
// as the program itself, with its files; it says so when the first has not ended in time.
//
// Without a runtime folder the lock and the socket lie in a folder of the user's in the
// system's temporary folder, which another user could have made first. It is used only when
// it is the user's own (made so that only the user may use it, checked before use); when it
// is not, each start runs on its own and says why on its error output.

#include <QString>
#include <QStringList>

#include <functional>

class QDeadlineTimer;
class QSocketNotifier;

class SingleInstance
{
public:
    // Tries to become the running program (the lock).
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Whether this process runs the program: it holds the lock, or it runs on its own.
    bool isRunningProgram() const;
    // Whether it runs on its own because the folder of the lock and the socket is not the
    // user's own: it neither listens nor hands files over.
    bool runsWithoutHandOver() const;

    // The running program: listens for later starts (false without the lock); each start's files reach the
    // handler (none: bring the front window forward) on a later turn of the event loop,
    // once the start was told they arrived. Once `quitting` says the program quits, later
    // starts are told so instead, and wait for its end. Needs the application object.
    bool listen(std::function<void(const QStringList& files)> handler,
                std::function<bool()> quitting = {});
    // The later starts told that this program quits, waiting for its end.
    int laterStartsWaitingForTheEnd() const;

    // How a later start's hand-over ended.
    enum class HandOver {
        Handed,        // the running program has the files
        NotAnswered,   // it could not be reached, or did not answer in time
        StillQuitting, // it was quitting and had not ended when the wait for it was up
        TookOver,      // it has ended (its quit, or it died): this process is the program
    };
    // A later start: hands the files (made absolute) to the running program, waiting up
    // to `timeoutMilliseconds` for it to listen; when it is quitting, waits up to
    // `quitMilliseconds` for it to end. A program gone meanwhile leaves its place to this
    // process, which takes the lock.
    HandOver handOver(const QStringList& files, int timeoutMilliseconds = 5000,
                      int quitMilliseconds = 60000);
    // After a hand-over that was not answered: tells the user (an alert, and the error
    // output) that the running program does not answer and the files were not opened.
    // Needs the application object.
    static void alertRunningProgramDoesNotAnswer(const QStringList& files);
    // The same after a running program that was still quitting when the wait was up.
    static void alertRunningProgramStillQuits(const QStringList& files);

    // The lock file and the socket of the user's running program.
    static QString lockFilePath();
    static QString serverName();

private:
    // Takes the lock when it is free; whether this process holds it.
    bool takeLock();
    // A connection to the running program's socket, waiting for it to listen until the
    // deadline; -1 when there is none by then, or when the program is gone and this
    // process took the lock.
    int connectedBefore(const QDeadlineTimer& deadline);

    // The open lock file while this process holds the lock, else -1.
    int _lockDescriptor = -1;
    bool _withoutHandOver = false;
    // The socket later starts reach while this process listens, and its watch.
    int _serverDescriptor = -1;
    QSocketNotifier* _server = nullptr;
    int _waitingForTheEnd = 0;
};
