#pragma once

// A job of the print system: a PDF file handed to a print queue, then followed there until
// it ends. Qt's print engine hands its file to the queue and answers success whatever the
// print system made of it, so a queue that refuses jobs, a stopped printer, a backend that
// fails or a full spool folder went unnoticed: nothing came out and the user heard nothing.
// Here the job's creation and the writing of its document are checked, and the job is then
// watched on a timer (the program stays usable meanwhile) until it is printed or ends
// without being printed: cancelled, aborted, stopped, held by the print system, or waiting
// on a stopped printer. A job that will not print is taken off its queue (it would block
// the queue, or come out long after the user was told it failed), and the caller hears the
// print system's own reason.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class QTimer;

namespace platform {

class PrintJob : public QObject
{
public:
    using Option = std::pair<QByteArray, QByteArray>;
    using FailureHandler = std::function<void(const QString& reason)>;

    // How often the job is looked at, and for how long at most: a job still waiting after
    // that (a long queue before it) is left to the print system.
    static constexpr int pollIntervalMs = 250;
    static constexpr int followingLimitMs = 5 * 60 * 1000;

    // Hands the PDF file to the queue (a printer's name; an instance's "/name" is the
    // queue's) as a job of that title with the options. The job, followed from now on and
    // deleting itself once it ends, or nullptr with *error, the print system's reason.
    static PrintJob* submit(const QString& queue, const QString& pdfPath, const QString& title,
                            const QList<Option>& options, QString* error);

    int id() const { return _id; }
    QString queue() const { return _queue; }
    // Called once when the job ends without being printed, with the reason. The job is
    // followed while the context lives (it becomes the job's parent); until this is called,
    // while the application does.
    void whenFailed(QObject* context, FailureHandler handler);

private:
    PrintJob(const QString& queue, int id);
    void check();
    void fail(const QString& reason, bool stillQueued);

    const QString _queue;
    const int _id;
    QTimer* _timer;
    int _checks = 0;
    FailureHandler _failed;
};

} // namespace platform
