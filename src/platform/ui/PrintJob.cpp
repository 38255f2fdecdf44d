#include "platform/ui/PrintJob.h"

#include "platform/core/Error.h"
#include "platform/core/FileNames.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/DocumentController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// IPP's job and printer states.
enum : int {
    JobPending = 3,
    JobHeld = 4,
    JobProcessing = 5,
    JobStopped = 6,
    JobCancelled = 7,
    JobAborted = 8,
    JobCompleted = 9,
    PrinterStopped = 5,
};

// How long taking a job off its queue may wait, whatever else: a job is taken off when it
// will not print, or as the program quits, neither of which waits for a server that does
// not answer.
constexpr int takingOffLimitMs = 1000;

std::atomic<int>& answerLimit()
{
    static std::atomic<int> limit{10000};
    return limit;
}

// The queue of a printer's name: an instance ("queue/instance") prints on its queue.
QByteArray queueOf(const QString& printer)
{
    return printer.section(u'/', 0, 0).toUtf8();
}

// A text as a sentence of its own.
QString sentence(const QString& text)
{
    QString s = text.trimmed();
    if (!s.isEmpty() && !s.endsWith(u'.') && !s.endsWith(u'!') && !s.endsWith(u'?'))
        s += u'.';
    return s;
}

// Why a request of the job met no answer, in plain words: while it was made or sent (the
// job was not sent), or while it was followed (it may not print).
QString lostTouch(PrintConnection::Outcome outcome, const QString& queue, bool following,
                  const QString& said)
{
    using Outcome = PrintConnection::Outcome;
    switch (outcome) {
    case Outcome::NoAnswer:
        return following ? QStringLiteral("The print server stopped answering while the job on "
                                          "\u201c%1\u201d waited to print: it may not print.")
                               .arg(queue)
                         : QStringLiteral("The print server does not answer (it may be stopped, "
                                          "or too busy), so the job for \u201c%1\u201d was not "
                                          "sent.")
                               .arg(queue);
    case Outcome::Unreachable:
        return following ? QStringLiteral("The print server went away while the job on "
                                          "\u201c%1\u201d waited to print: it may not print.")
                               .arg(queue)
                         : QStringLiteral("The print server cannot be reached (it is not "
                                          "running), so the job for \u201c%1\u201d was not sent.")
                               .arg(queue);
    case Outcome::NoLibrary: return said;
    default:
        return following ? QStringLiteral("The print system cannot tell how the job on "
                                          "\u201c%1\u201d is doing: %2")
                               .arg(queue, said)
                         : QStringLiteral("The print system could not take the job for "
                                          "\u201c%1\u201d: %2")
                               .arg(queue, said);
    }
}

} // namespace

int PrintJob::answerLimitMs()
{
    return answerLimit().load();
}

void PrintJob::setAnswerLimitMs(int ms)
{
    answerLimit().store(ms);
}

// What the job's workers share with it: the file, what the print system made of the job, and
// what stops the work. A worker let go keeps it to its end.
struct PrintJob::Shared
{
    Shared(const QString& printer, int descriptor, qint64 bytes)
        : queue(printer), queueName(queueOf(printer)), file(descriptor), size(bytes)
    {}
    ~Shared() { ::close(file); }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    const QString queue;
    const QByteArray queueName;
    const int file;
    const qint64 size;
    std::atomic<int> id{0};
    std::atomic<bool> handedOver{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> cancelled{false};
    std::mutex pauseMutex;
    std::condition_variable wake;

    // From the window's thread: the request under way ends, and the worker's wait.
    void stopWork()
    {
        {
            const std::lock_guard lock(pauseMutex);
            stop.store(true);
        }
        wake.notify_all();
    }
    // Waits the poll interval, or less when told to stop; false when told.
    bool pause()
    {
        std::unique_lock lock(pauseMutex);
        return !wake.wait_for(lock, std::chrono::milliseconds(pollIntervalMs),
                              [this] { return stop.load(); });
    }

    // On a worker: the job made and its document sent; false with the reason when it failed
    // (none when it was stopped).
    bool send(const QByteArray& title, const QList<Option>& options, WorkProgress& progress,
              QString* failure);
    // On a worker: the job followed until it ends; false with the reason when it did not
    // print.
    bool follow(QString* failure);
    // Takes the job off its queue, whether or not the worker was told to stop; the reason
    // followed by what came of it.
    QString takeOffQueue(PrintConnection* connection, const QString& reason);
};

PrintJob::PrintJob(std::shared_ptr<Shared> shared) : _shared(std::move(shared))
{}

PrintJob::~PrintJob() = default;

int PrintJob::id() const
{
    return _shared->id.load();
}

QString PrintJob::queue() const
{
    return _shared->queue;
}

bool PrintJob::handedOver() const
{
    return _shared->handedOver.load();
}

PrintJob* PrintJob::submit(const QString& queue, const QString& pdfPath, const QString& title,
                           const QList<Option>& options, QWidget* window, QString* error)
{
    const int file = ::open(nativeFromPath(pdfPath).constData(), O_RDONLY | O_CLOEXEC);
    struct stat status = {};
    if (file < 0 || ::fstat(file, &status) != 0) {
        *error = sentence(QString::fromLocal8Bit(std::strerror(errno)));
        if (file >= 0)
            ::close(file);
        return nullptr;
    }
    auto* job = new PrintJob(std::make_shared<Shared>(queue, file, qint64(status.st_size)));
    job->setParent(QCoreApplication::instance());
    job->send(window, (title.isEmpty() ? QCoreApplication::applicationName() : title).toUtf8(),
              options);
    return job;
}

void PrintJob::whenFailed(QObject* context, FailureHandler handler)
{
    // The job is followed as long as someone is there to hear of it.
    setParent(context);
    _failed = std::move(handler);
}

void PrintJob::cancel()
{
    _shared->cancelled.store(true);
    DocumentController::sharedDocumentController().stop(_operation);
}

void PrintJob::send(QWidget* window, const QByteArray& title, const QList<Option>& options)
{
    DocumentController::LongWork sending;
    sending.owner = this;
    sending.title = QStringLiteral("Printing");
    sending.message = QStringLiteral("Sending the job to \u201c%1\u201d\u2026").arg(_shared->queue);
    sending.window = window;
    sending.progressDelayMs = progressDelayMs;
    sending.holdsDocument = false;
    sending.work = [shared = _shared, title, options](WorkProgress& progress, Error* error) {
        QString failure;
        if (shared->send(title, options, progress, &failure))
            return true;
        return Error::fail(error, failure.isEmpty() ? CancelledErrorDomain : QString(), 0, failure);
    };
    sending.stopping = [shared = _shared] { shared->stopWork(); };
    sending.ended = [this](const Error& error) {
        if (error.description.isEmpty())
            follow();
        else
            end(error.domain == CancelledErrorDomain ? QString() : error.description);
    };
    _operation = DocumentController::sharedDocumentController().run(std::move(sending));
}

void PrintJob::follow()
{
    DocumentController::LongWork following;
    following.owner = this;
    following.title = QStringLiteral("Following the job on \u201c%1\u201d").arg(_shared->queue);
    following.shown = false;
    following.work = [shared = _shared](WorkProgress&, Error* error) {
        QString failure;
        return shared->follow(&failure) || Error::fail(error, QString(), 0, failure);
    };
    following.stopping = [shared = _shared] { shared->stopWork(); };
    following.ended = [this](const Error& error) {
        end(error.domain == CancelledErrorDomain ? QString() : error.description);
    };
    _operation = DocumentController::sharedDocumentController().run(std::move(following));
}

void PrintJob::end(const QString& failure)
{
    if (_ended)
        return;
    _ended = true;
    deleteLater();
    if (!failure.isEmpty() && !_shared->cancelled.load() && _failed)
        _failed(failure);
}

// ==== On the job's workers ==============================================================

bool PrintJob::Shared::send(const QByteArray& title, const QList<Option>& options,
                            WorkProgress& progress, QString* failure)
{
    using Outcome = PrintConnection::Outcome;
    PrintConnection connection(stop, answerLimitMs());

    int made = 0;
    Outcome outcome = connection.createJob(queueName, title, options, &made);
    if (outcome == Outcome::Stopped)
        return false;
    if (outcome != Outcome::Answered) {
        *failure = lostTouch(outcome, queue, false, connection.message());
        return false;
    }
    if (!connection.succeeded() || made <= 0) {
        // The queue's own message says why it takes no jobs (an operator's reason).
        *failure = QStringLiteral("The print system refused the job for \u201c%1\u201d: %2")
                       .arg(queue, connection.message());
        PrintConnection::QueueState state;
        if (connection.queueState(queueName, &state) == Outcome::Answered && connection.succeeded()
            && !state.message.isEmpty())
            *failure +=
                QStringLiteral(" The queue\u2019s message: \u201c%1\u201d.").arg(state.message);
        return false;
    }
    id.store(made);

    // The document in pieces; the print system answers each (a full spool folder refuses one).
    QString unreadable;
    const auto next = [this, &unreadable](QByteArray* piece) {
        piece->resize(64 * 1024);
        ssize_t got = 0;
        do
            got = ::read(file, piece->data(), size_t(piece->size()));
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            unreadable = sentence(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        piece->resize(got);
        return true;
    };
    outcome = connection.sendDocument(queueName, made, title, next, [this, &progress](qint64 sent) {
        progress.setFraction(size > 0 ? double(sent) / double(size) : 0.0);
    });
    if (outcome == Outcome::Answered && connection.succeeded()) {
        handedOver.store(true);
        return true;
    }
    if (outcome == Outcome::Stopped) {
        // Cancelled, or the program quits: a job the print system has in part is of no use.
        takeOffQueue(nullptr, QString());
        return false;
    }
    *failure =
        lostTouch(outcome, queue, false, unreadable.isEmpty() ? connection.message() : unreadable);
    // A server that answers gets the job taken off; one that does not is not waited for.
    if (outcome == Outcome::Answered || outcome == Outcome::Failed)
        *failure = takeOffQueue(nullptr, *failure);
    return false;
}

bool PrintJob::Shared::follow(QString* failure)
{
    using Outcome = PrintConnection::Outcome;
    PrintConnection connection(stop, answerLimitMs());
    QElapsedTimer following;
    following.start();
    while (pause()) {
        if (following.elapsed() >= followingLimitMs)
            return true;
        PrintConnection::JobState job;
        connection.setAnswerLimitMs(answerLimitMs());
        const Outcome outcome = connection.jobState(queueName, id.load(), &job);
        if (outcome == Outcome::Stopped)
            break;
        if (outcome != Outcome::Answered) {
            *failure = lostTouch(outcome, queue, true, connection.message());
            return false;
        }
        if (!connection.succeeded()) {
            *failure = connection.notFound()
                           ? QStringLiteral("The print system lost the job on \u201c%1\u201d "
                                            "before it was printed.")
                                 .arg(queue)
                           : lostTouch(Outcome::Failed, queue, true, connection.message());
            return false;
        }
        if (job.state == JobCompleted)
            return true;
        // The reason the print system gives: the printer's message while the job was on
        // it, else the job's state reasons.
        const auto reason = [&job](const QString& printerMessage) {
            return sentence(!job.printerMessage.isEmpty() ? job.printerMessage
                            : !printerMessage.isEmpty()   ? printerMessage
                                                          : job.reasons.join(QStringLiteral(", ")));
        };
        switch (job.state) {
        case JobCancelled:
            *failure = QStringLiteral("The job on \u201c%1\u201d was cancelled: %2")
                           .arg(queue, reason({}));
            return false;
        case JobAborted:
            *failure = QStringLiteral("The print system gave up the job on \u201c%1\u201d: %2")
                           .arg(queue, reason({}));
            return false;
        case JobStopped:
            *failure = takeOffQueue(
                &connection,
                QStringLiteral("The job on \u201c%1\u201d was stopped: %2").arg(queue, reason({})));
            return false;
        case JobHeld: {
            // Held at the user's own wish (the panel's job options), or while its document
            // still came in: it waits as asked. Held by the print system (a backend that
            // could not send it): it failed.
            const bool asked =
                std::all_of(job.reasons.cbegin(), job.reasons.cend(), [](const QString& r) {
                    return r == QLatin1String("job-hold-until-specified")
                           || r == QLatin1String("job-incoming") || r == QLatin1String("none");
                });
            if (job.reasons.contains(QLatin1String("cups-held-for-authentication"))) {
                // The printer wants a name and password the program has none of: the
                // print system's keyword for it means nothing to the user.
                QString said = QStringLiteral("The printer \u201c%1\u201d asks for a name "
                                              "and password before it prints, so the job was "
                                              "held and not printed.")
                                   .arg(queue);
                if (!job.printerMessage.isEmpty())
                    said += u' ' + sentence(job.printerMessage);
                *failure = takeOffQueue(&connection, said);
                return false;
            }
            if (!asked) {
                *failure = takeOffQueue(
                    &connection,
                    QStringLiteral("The print system held the job on \u201c%1\u201d: %2")
                        .arg(queue, reason({})));
                return false;
            }
            break;
        }
        default: {
            // Pending or printing: on a stopped printer it goes nowhere.
            PrintConnection::QueueState state;
            const bool answered = connection.queueState(queueName, &state) == Outcome::Answered
                                  && connection.succeeded();
            const bool stopped = job.reasons.contains(QLatin1String("printer-stopped"))
                                 || (answered && state.state == PrinterStopped);
            if (stopped) {
                *failure = takeOffQueue(
                    &connection,
                    QStringLiteral("The printer \u201c%1\u201d is stopped: %2")
                        .arg(queue,
                             sentence(state.message.isEmpty() ? reason({}) : state.message)));
                return false;
            }
            break;
        }
        }
    }
    // Told to stop: by the user's Cancel, the job goes; as the program quits, the print
    // system keeps it.
    if (cancelled.load())
        takeOffQueue(nullptr, QString());
    return true;
}

QString PrintJob::Shared::takeOffQueue(PrintConnection* connection, const QString& reason)
{
    if (id.load() <= 0)
        return reason;
    // A connection of its own when the job's was told to stop (a Cancel, the program quits).
    const std::atomic<bool> goOn{false};
    PrintConnection own(goOn, std::min(answerLimitMs(), takingOffLimitMs));
    PrintConnection& used = connection && !stop.load() ? *connection : own;
    const bool taken = used.cancelJob(queueName, id.load()) == PrintConnection::Outcome::Answered
                       && used.succeeded();
    if (!taken || reason.isEmpty())
        return reason;
    return reason + QStringLiteral(" The job was taken off the queue.");
}

} // namespace platform
