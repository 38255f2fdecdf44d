#include "platform/ui/PrintJob.h"

#include "platform/core/FileNames.h"
#include "platform/ui/ProgressWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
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
QByteArray queueName(const QString& printer)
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

PrintJob::PrintJob(const QString& queue, int file, qint64 size, QWidget* window)
    : _queue(queue),
      _queueName(queueName(queue)),
      _file(file),
      _size(size),
      _window(window),
      _progressTimer(new QTimer(this))
{
    _progressTimer->setObjectName(QStringLiteral("printJobProgress"));
    _progressTimer->setInterval(progressDelayMs);
    connect(_progressTimer, &QTimer::timeout, this, &PrintJob::showProgress);
    _progressTimer->start();
}

PrintJob::~PrintJob()
{
    {
        const std::lock_guard lock(_pauseMutex);
        _stop.store(true);
    }
    _wake.notify_all();
    if (_worker.joinable())
        _worker.join();
    ::close(_file);
    endProgress();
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
    auto* job = new PrintJob(queue, file, qint64(status.st_size), window);
    job->setParent(QCoreApplication::instance());
    job->_worker = std::thread(
        [job, title = (title.isEmpty() ? QCoreApplication::applicationName() : title).toUtf8(),
         options] { job->work(title, options); });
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
    {
        const std::lock_guard lock(_pauseMutex);
        _cancelled.store(true);
        _stop.store(true);
    }
    _wake.notify_all();
}

// ==== On the job's worker ===============================================================

void PrintJob::work(const QByteArray& title, const QList<Option>& options)
{
    using Outcome = PrintConnection::Outcome;
    PrintConnection connection(_stop, answerLimitMs());

    int id = 0;
    Outcome outcome = connection.createJob(_queueName, title, options, &id);
    if (outcome == Outcome::Stopped) {
        tell({});
        return;
    }
    if (outcome != Outcome::Answered) {
        tell(lostTouch(outcome, _queue, false, connection.message()));
        return;
    }
    if (!connection.succeeded() || id <= 0) {
        // The queue's own message says why it takes no jobs (an operator's reason).
        QString reason = QStringLiteral("The print system refused the job for \u201c%1\u201d: %2")
                             .arg(_queue, connection.message());
        PrintConnection::QueueState queue;
        if (connection.queueState(_queueName, &queue) == Outcome::Answered && connection.succeeded()
            && !queue.message.isEmpty())
            reason +=
                QStringLiteral(" The queue\u2019s message: \u201c%1\u201d.").arg(queue.message);
        tell(reason);
        return;
    }
    _id.store(id);

    // The document in pieces; the print system answers each (a full spool folder refuses one).
    QString unreadable;
    const auto next = [this, &unreadable](QByteArray* piece) {
        piece->resize(64 * 1024);
        ssize_t got = 0;
        do
            got = ::read(_file, piece->data(), size_t(piece->size()));
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            unreadable = sentence(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        piece->resize(got);
        return true;
    };
    outcome = connection.sendDocument(_queueName, id, title, next,
                                      [this](qint64 sent) { _sent.store(sent); });
    if (outcome == Outcome::Answered && connection.succeeded()) {
        _handedOver.store(true);
        QMetaObject::invokeMethod(
            this, [this] { endProgress(); }, Qt::QueuedConnection);
        follow(connection);
        return;
    }
    if (outcome == Outcome::Stopped) {
        // Cancelled, or the program quits: a job the print system has in part is of no use.
        takeOffQueue(nullptr, QString());
        tell({});
        return;
    }
    QString reason =
        lostTouch(outcome, _queue, false, unreadable.isEmpty() ? connection.message() : unreadable);
    // A server that answers gets the job taken off; one that does not is not waited for.
    if (outcome == Outcome::Answered || outcome == Outcome::Failed)
        reason = takeOffQueue(nullptr, reason);
    tell(reason);
}

void PrintJob::tell(const QString& failure)
{
    // (Dropped when the job is gone first.)
    QMetaObject::invokeMethod(
        this, [this, failure] { end(failure); }, Qt::QueuedConnection);
}

void PrintJob::follow(PrintConnection& connection)
{
    using Outcome = PrintConnection::Outcome;
    QElapsedTimer following;
    following.start();
    while (pause()) {
        if (following.elapsed() >= followingLimitMs) {
            tell({});
            return;
        }
        PrintConnection::JobState job;
        connection.setAnswerLimitMs(answerLimitMs());
        const Outcome outcome = connection.jobState(_queueName, id(), &job);
        if (outcome == Outcome::Stopped)
            break;
        if (outcome != Outcome::Answered) {
            tell(lostTouch(outcome, _queue, true, connection.message()));
            return;
        }
        if (!connection.succeeded()) {
            tell(connection.notFound()
                     ? QStringLiteral("The print system lost the job on \u201c%1\u201d before it "
                                      "was printed.")
                           .arg(_queue)
                     : lostTouch(Outcome::Failed, _queue, true, connection.message()));
            return;
        }
        if (job.state == JobCompleted) {
            tell({});
            return;
        }
        // The reason the print system gives: the printer's message while the job was on
        // it, else the job's state reasons.
        const auto reason = [&job](const QString& printerMessage) {
            return sentence(!job.printerMessage.isEmpty() ? job.printerMessage
                            : !printerMessage.isEmpty()   ? printerMessage
                                                          : job.reasons.join(QStringLiteral(", ")));
        };
        switch (job.state) {
        case JobCancelled:
            tell(QStringLiteral("The job on \u201c%1\u201d was cancelled: %2")
                     .arg(_queue, reason({})));
            return;
        case JobAborted:
            tell(QStringLiteral("The print system gave up the job on \u201c%1\u201d: %2")
                     .arg(_queue, reason({})));
            return;
        case JobStopped:
            tell(takeOffQueue(&connection,
                              QStringLiteral("The job on \u201c%1\u201d was stopped: %2")
                                  .arg(_queue, reason({}))));
            return;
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
                                   .arg(_queue);
                if (!job.printerMessage.isEmpty())
                    said += u' ' + sentence(job.printerMessage);
                tell(takeOffQueue(&connection, said));
                return;
            }
            if (!asked) {
                tell(takeOffQueue(
                    &connection,
                    QStringLiteral("The print system held the job on \u201c%1\u201d: %2")
                        .arg(_queue, reason({}))));
                return;
            }
            break;
        }
        default: {
            // Pending or printing: on a stopped printer it goes nowhere.
            PrintConnection::QueueState queue;
            const bool answered = connection.queueState(_queueName, &queue) == Outcome::Answered
                                  && connection.succeeded();
            const bool stopped = job.reasons.contains(QLatin1String("printer-stopped"))
                                 || (answered && queue.state == PrinterStopped);
            if (stopped) {
                tell(takeOffQueue(
                    &connection,
                    QStringLiteral("The printer \u201c%1\u201d is stopped: %2")
                        .arg(_queue,
                             sentence(queue.message.isEmpty() ? reason({}) : queue.message))));
                return;
            }
            break;
        }
        }
    }
    // Told to stop: by the user's Cancel, the job goes; as the program quits, the print
    // system keeps it.
    if (_cancelled.load()) {
        takeOffQueue(nullptr, QString());
        tell({});
    }
}

QString PrintJob::takeOffQueue(PrintConnection* connection, const QString& reason)
{
    if (id() <= 0)
        return reason;
    // A connection of its own when the job's was told to stop (a Cancel, the program quits).
    const std::atomic<bool> goOn{false};
    PrintConnection own(goOn, std::min(answerLimitMs(), takingOffLimitMs));
    PrintConnection& used = connection && !_stop.load() ? *connection : own;
    const bool taken =
        used.cancelJob(_queueName, id()) == PrintConnection::Outcome::Answered && used.succeeded();
    if (!taken || reason.isEmpty())
        return reason;
    return reason + QStringLiteral(" The job was taken off the queue.");
}

bool PrintJob::pause()
{
    std::unique_lock lock(_pauseMutex);
    return !_wake.wait_for(lock, std::chrono::milliseconds(pollIntervalMs),
                           [this] { return _stop.load(); });
}

// ==== On the window's thread ============================================================

void PrintJob::end(const QString& failure)
{
    if (_ended)
        return;
    _ended = true;
    endProgress();
    deleteLater();
    if (!failure.isEmpty() && !_cancelled.load() && _failed)
        _failed(failure);
}

void PrintJob::showProgress()
{
    if (_ended || _handedOver.load()) {
        endProgress();
        return;
    }
    if (!_progress) {
        _progress =
            ProgressWindow::startProgressWindowWithTitle(QStringLiteral("Printing"), 1.0, _window);
        if (!_progress) {
            _progressTimer->stop();
            return;
        }
        _progress->setMessage(
            QStringLiteral("Sending the job to \u201c%1\u201d\u2026").arg(_queue));
        _progress->setCancelAction([this] { cancel(); });
        // From now on the bar follows the sending.
        _progressTimer->setInterval(100);
    }
    const double done = _size > 0 ? double(_sent.load()) / double(_size) : 0.0;
    if (done != _progress->value())
        _progress->setValue(done);
}

void PrintJob::endProgress()
{
    _progressTimer->stop();
    if (ProgressWindow* progress = std::exchange(_progress, nullptr))
        progress->endProgressWindow();
}

} // namespace platform
