#pragma once

// A connection to the print server, made and used by one worker thread, never the window's:
// a print server that is stopped or overloaded keeps a request waiting for as long as it
// likes, and one that went away refuses it. Every request here waits at most the answer
// limit, and ends at once when the thread is told to stop (the stop flag, set from any
// thread), so whoever owns the worker can always join it quickly. How each request ended
// says which of these it met, so the user can be told in plain words.
//
// The print system's client library (libcups.so.2, with its own libraries: TLS, Kerberos,
// service discovery) is loaded here, when printing first needs it, not at every start:
// its functions are resolved once, in one place, and a missing library is an outcome of
// its own with its reason.

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <utility>

class QObject;
struct _http_s;
struct _ipp_s;

namespace platform {

class VELTRIN_PLATFORM_EXPORT PrintConnection
{
public:
    enum class Outcome {
        Answered,    // the server answered (which may be a refusal: succeeded(), message())
        NoAnswer,    // no answer within the limit: a server stopped or overloaded
        Unreachable, // nothing answers at the server's address: not running, or gone
        Failed,      // the exchange broke off (message() says how)
        Stopped,     // the thread was told to stop
        NoLibrary,   // the client library cannot be loaded (message() says why)
    };

    using Option = std::pair<QByteArray, QByteArray>;

    struct JobState
    {
        int state = 0; // IPP job state: 3 pending ... 9 completed
        QStringList reasons;
        QString printerMessage; // what the printer said while it had the job
    };
    struct QueueState
    {
        int state = 0;   // IPP printer state: 3 idle, 4 processing, 5 stopped
        QString message; // the operator's or the printer's own message
    };

    // stop: set (from any thread) to end the request under way and every later one;
    // answerLimitMs: how long a request may wait for the server.
    PrintConnection(const std::atomic<bool>& stop, int answerLimitMs);
    ~PrintConnection();
    PrintConnection(const PrintConnection&) = delete;
    PrintConnection& operator=(const PrintConnection&) = delete;

    // How long the next requests may wait for the server.
    void setAnswerLimitMs(int ms) { _answerLimitMs = ms; }

    // The requests. The queue is a printer's name; a job is its number there.
    Outcome askDefaultPrinter();
    Outcome createJob(const QByteArray& queue, const QByteArray& title,
                      const QList<Option>& options, int* id);
    // The job's one document, PDF, handed over piece by piece by `next` (an empty piece
    // ends it; false: it cannot be read, the request is broken off and Failed). `sent` is
    // told the bytes handed over so far. Each piece waits at most the answer limit.
    Outcome sendDocument(const QByteArray& queue, int id, const QByteArray& title,
                         const std::function<bool(QByteArray* piece)>& next,
                         const std::function<void(qint64 sent)>& sent);
    Outcome jobState(const QByteArray& queue, int id, JobState* state);
    Outcome queueState(const QByteArray& queue, QueueState* state);
    Outcome cancelJob(const QByteArray& queue, int id);

    // After Answered: whether the server did what was asked. After any outcome: what was
    // said, as a sentence (the server's message, or the reason the exchange broke off).
    bool succeeded() const { return _succeeded; }
    // Whether the server answered that it knows no such job or queue.
    bool notFound() const { return _notFound; }
    QString message() const { return _message; }

    // Loads the client library (once; any thread); false with the reason when it cannot.
    static bool loadLibrary(QString* error);
    // The file the library is loaded from ("libcups.so.2"); tests name a missing one. The
    // library loaded already is forgotten (no worker may be running).
    static QString libraryFileName();
    static void setLibraryFileName(const QString& fileName);

    // Asks the print server, off the window's thread (an operation of the program:
    // DocumentController::run()), whether it answers, within limitMs, and tells `answered`
    // on the window's thread how that went (Answered also when it answers with a refusal: it
    // answers; NoAnswer too when a quit let its worker go). Nothing is told once the context
    // is gone; the request is then stopped and its worker waited for.
    static void checkServer(QObject* context, int limitMs,
                            std::function<void(Outcome outcome, const QString& message)> answered);
    // Tests: run on the context's thread as each check has its answer, before whoever asked
    // hears it (a test stops the server there, between the check and what follows it).
    static void setServerCheckedHook(std::function<void()> hook);

    // The client library's functions (PrintConnection.cpp).
    struct Library;

private:
    static const Library* library(QString* error);
    static int keepWaiting(_http_s* http, void* connection);
    // The connection, made when there is none; false with the outcome set.
    bool connect(const Library& cups);
    // Before each exchange: a fresh deadline, the library and the connection; nullptr
    // (the outcome set) when the thread was told to stop, or there is neither.
    const Library* begin();
    // One request made by `make`, its answer read by `read`.
    Outcome exchange(const std::function<_ipp_s*(const Library& cups)>& make,
                     const QByteArray& resource,
                     const std::function<void(const Library& cups, _ipp_s* answer)>& read = {});
    // After an exchange that got no answer: why; the connection is dropped.
    Outcome brokenOff(const Library& cups);
    Outcome answered(const Library& cups, _ipp_s* answer);

    const std::atomic<bool>& _stop;
    int _answerLimitMs;
    _http_s* _http = nullptr;
    QDeadlineTimer _deadline;
    Outcome _ended = Outcome::Answered;
    bool _gaveUp = false;
    bool _succeeded = false;
    bool _notFound = false;
    QString _message;
};

} // namespace platform
