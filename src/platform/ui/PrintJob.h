#pragma once

// A job of the print system: a PDF file handed to a print queue, then followed there until
// it ends. Qt's print engine hands its file to the queue and answers success whatever the
// print system made of it, so a queue that refuses jobs, a stopped printer, a backend that
// fails or a full spool folder went unnoticed: nothing came out and the user heard nothing.
// Here the job's creation and the writing of its document are checked, and the job is then
// watched until it is printed or ends without being printed: cancelled, aborted, stopped,
// held by the print system, waiting on a stopped printer, or lost by the print system. A
// job that will not print is taken off its queue (it would block the queue, or come out
// long after the user was told it failed), and the caller hears the print system's own
// reason, the queue's own message (an operator's "Moving offices") included.
//
// Every request to the print system is made on a worker thread of the job's own, never on
// the window's, and waits at most answerLimitMs() for the server: a stopped or overloaded
// server is told as one that does not answer, and one that went away as such, instead of
// freezing the window. While the document is sent the window shows how far it is, after a
// moment, with Cancel (the job is then taken off the queue and nothing is said); once the
// print system has it all, the job is followed quietly. The job's end (Quit, its context
// closed) stops the worker and joins it at once: the print system keeps a job it has
// whole, and one it had in part is taken off its queue.

#include "platform/core/VeltrinPlatformExport.h"
#include "platform/ui/PrintConnection.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QTimer;
class QWidget;

namespace platform {

class ProgressWindow;

class VELTRIN_PLATFORM_EXPORT PrintJob : public QObject
{
public:
    using Option = PrintConnection::Option;
    using FailureHandler = std::function<void(const QString& reason)>;

    // How often the job is looked at, and for how long at most: a job still waiting after
    // that (a long queue before it) is left to the print system.
    static constexpr int pollIntervalMs = 250;
    static constexpr int followingLimitMs = 5 * 60 * 1000;
    // How long the document may be on its way before the window shows it.
    static constexpr int progressDelayMs = 500;
    // How long a request may wait for the server's answer; tests shorten it.
    static int answerLimitMs();
    static void setAnswerLimitMs(int ms);

    // Hands the PDF file to the queue (a printer's name; an instance's "/name" is the
    // queue's) as a job of that title with the options, on the job's worker: returns at
    // once. The file is opened here (it may be removed once this returns). The job, which
    // deletes itself once it ends, or nullptr with *error when the file cannot be opened.
    // The progress of the sending shows on the window (none: a window of its own).
    static PrintJob* submit(const QString& queue, const QString& pdfPath, const QString& title,
                            const QList<Option>& options, QWidget* window, QString* error);
    ~PrintJob() override;

    // The job's number on its queue; 0 until the print system made the job.
    int id() const { return _id.load(); }
    QString queue() const { return _queue; }
    // Whether the print system has the whole document (the job is followed there now).
    bool handedOver() const { return _handedOver.load(); }
    // Called once when the job ends without being printed, with the reason. The job is
    // followed while the context lives (it becomes the job's parent); until this is called,
    // while the application does.
    void whenFailed(QObject* context, FailureHandler handler);
    // The user's Cancel while the document is on its way: the sending stops, the job is
    // taken off the queue, the job ends and nothing is said.
    void cancel();

private:
    PrintJob(const QString& queue, int file, qint64 size, QWidget* window);
    // The worker's whole work: the job made, its document sent, the job followed.
    void work(const QByteArray& title, const QList<Option>& options);
    void follow(PrintConnection& connection);
    // Has end() called on the window's thread (not once the job is gone).
    void tell(const QString& failure);
    // The job's end, told on the window's thread: with a reason, a failure the caller
    // hears of; without, a job printed, left to the print system, or cancelled.
    void end(const QString& failure = QString());
    // Takes the job off its queue, whether or not the job's worker was told to stop; the
    // reason followed by what came of it.
    QString takeOffQueue(PrintConnection* connection, const QString& reason);
    // Waits the poll interval, or less when told to stop; false when told.
    bool pause();
    void showProgress();
    void endProgress();

    const QString _queue;
    const QByteArray _queueName;
    const int _file;
    const qint64 _size;
    QPointer<QWidget> _window;
    std::atomic<int> _id{0};
    std::atomic<bool> _handedOver{false};
    std::atomic<qint64> _sent{0};
    std::atomic<bool> _stop{false};
    std::atomic<bool> _cancelled{false};
    std::mutex _pauseMutex;
    std::condition_variable _wake;
    std::thread _worker;
    QTimer* _progressTimer;
    ProgressWindow* _progress = nullptr;
    FailureHandler _failed;
    bool _ended = false;
};

} // namespace platform
