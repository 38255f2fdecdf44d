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
// The job is long work of the program (DocumentController::run()), in two operations: its
// sending, then its following. Every request to the print system is made on their workers,
// never on the window's thread, and waits at most answerLimitMs() for the server: a stopped
// or overloaded server is told as one that does not answer, and one that went away as such,
// instead of freezing the window. While the document is sent the window shows how far it
// is, after a moment, with Cancel (the job is then taken off the queue and nothing is said);
// once the print system has it all, the job is followed unseen, by asking for its state a
// few times a second (the print server tells it only when asked: it keeps no request
// waiting for the job's events). The job's end (Quit, its context closed) stops its work as
// any operation is stopped: the print system keeps a job it has whole, and one it had in
// part is taken off its queue.

#include "platform/core/VeltrinPlatformExport.h"
#include "platform/ui/PrintConnection.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace platform {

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
    int id() const;
    QString queue() const;
    // Whether the print system has the whole document (the job is followed there now).
    bool handedOver() const;
    // Called once when the job ends without being printed, with the reason. The job is
    // followed while the context lives (it becomes the job's parent); until this is called,
    // while the application does.
    void whenFailed(QObject* context, FailureHandler handler);
    // The user's Cancel: the job is taken off the queue, the job ends and nothing is said.
    void cancel();

    // What the job's workers share with it (PrintJob.cpp).
    struct Shared;

private:
    explicit PrintJob(std::shared_ptr<Shared> shared);
    // The sending of the document, then, once the print system has it all, its following.
    void send(QWidget* window, const QByteArray& title, const QList<Option>& options);
    void follow();
    // The job's end: with a reason, a failure the caller hears of; without, a job printed,
    // left to the print system, or cancelled.
    void end(const QString& failure = QString());

    std::shared_ptr<Shared> _shared;
    quint64 _operation = 0;
    FailureHandler _failed;
    bool _ended = false;
};

} // namespace platform
