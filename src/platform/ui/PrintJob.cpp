#include "platform/ui/PrintJob.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <cups/cups.h>

#include <algorithm>

namespace platform {

namespace {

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

// What the print system said to the last request of this thread.
QString lastError()
{
    const QString said = QString::fromUtf8(cupsLastErrorString());
    return sentence(said.isEmpty() ? QString::fromUtf8(ippErrorString(cupsLastError())) : said);
}

bool requestFailed()
{
    return cupsLastError() > IPP_STATUS_OK_CONFLICTING;
}

// A request about the queue (and the job, when one is given), the attributes asked for;
// the answer, or nullptr when the print system gave none.
ipp_t* ask(ipp_op_t operation, const QByteArray& queue, int job,
           const std::initializer_list<const char*>& attributes)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.constData());
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    if (job > 0)
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(attributes.size()), nullptr, attributes.begin());
    ipp_t* answer = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (answer && requestFailed()) {
        ippDelete(answer);
        return nullptr;
    }
    return answer;
}

int integer(ipp_t* answer, const char* name)
{
    ipp_attribute_t* attribute = ippFindAttribute(answer, name, IPP_TAG_ENUM);
    return attribute ? ippGetInteger(attribute, 0) : 0;
}

QStringList strings(ipp_t* answer, const char* name)
{
    QStringList values;
    if (ipp_attribute_t* attribute = ippFindAttribute(answer, name, IPP_TAG_ZERO))
        for (int i = 0; i < ippGetCount(attribute); ++i)
            if (const char* value = ippGetString(attribute, i, nullptr); value && *value)
                values << QString::fromUtf8(value);
    return values;
}

QString text(ipp_t* answer, const char* name)
{
    return strings(answer, name).join(u' ');
}

} // namespace

PrintJob::PrintJob(const QString& queue, int id) : _queue(queue), _id(id), _timer(new QTimer(this))
{
    _timer->setObjectName(QStringLiteral("printJobCheck"));
    _timer->setInterval(pollIntervalMs);
    connect(_timer, &QTimer::timeout, this, &PrintJob::check);
    _timer->start();
}

PrintJob* PrintJob::submit(const QString& queue, const QString& pdfPath, const QString& title,
                           const QList<Option>& options, QString* error)
{
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return nullptr;
    }
    const QByteArray name = queueName(queue);
    const QByteArray jobTitle = title.toUtf8();
    cups_option_t* jobOptions = nullptr;
    int count = 0;
    for (const Option& option : options)
        count =
            cupsAddOption(option.first.constData(), option.second.constData(), count, &jobOptions);
    const int id =
        cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), count, jobOptions);
    cupsFreeOptions(count, jobOptions);
    if (id <= 0) {
        *error = QStringLiteral("The print system refused the job for \u201c%1\u201d: %2")
                     .arg(queue, lastError());
        return nullptr;
    }
    // The document in pieces; the print system answers each (a full spool folder refuses one).
    http_status_t status = cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), id,
                                             jobTitle.constData(), CUPS_FORMAT_PDF, 1);
    bool readable = true;
    while (status == HTTP_STATUS_CONTINUE && !file.atEnd()) {
        const QByteArray piece = file.read(64 * 1024);
        if (piece.isEmpty()) {
            readable = false;
            break;
        }
        status = cupsWriteRequestData(CUPS_HTTP_DEFAULT, piece.constData(), size_t(piece.size()));
    }
    const bool written = status == HTTP_STATUS_CONTINUE && readable;
    const bool taken =
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) <= IPP_STATUS_OK_CONFLICTING;
    if (!written || !taken) {
        const QString reason = readable ? lastError() : file.errorString();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), id, 0);
        *error = QStringLiteral("The print system could not take the job for \u201c%1\u201d: %2")
                     .arg(queue, reason);
        return nullptr;
    }
    auto* job = new PrintJob(queue, id);
    job->setParent(QCoreApplication::instance());
    return job;
}

void PrintJob::whenFailed(QObject* context, FailureHandler handler)
{
    // The job is followed as long as someone is there to hear of it.
    setParent(context);
    _failed = std::move(handler);
}

void PrintJob::check()
{
    ++_checks;
    const QByteArray name = queueName(_queue);
    ipp_t* job = ask(IPP_OP_GET_JOB_ATTRIBUTES, name, _id,
                     {"job-state", "job-state-reasons", "job-printer-state-message"});
    if (!job) {
        // The job is no longer known (the print system forgot it, or went away): nothing more
        // can be said of it.
        deleteLater();
        _timer->stop();
        return;
    }
    const int state = integer(job, "job-state");
    const QStringList reasons = strings(job, "job-state-reasons");
    const QString jobMessage = text(job, "job-printer-state-message");
    ippDelete(job);

    if (state == IPP_JSTATE_COMPLETED) {
        _timer->stop();
        deleteLater();
        return;
    }
    // The reason the print system gives: the printer's message while the job was on it, else
    // the job's state reasons.
    const auto reason = [&](const QString& printerMessage) {
        const QString said = !jobMessage.isEmpty()       ? jobMessage
                             : !printerMessage.isEmpty() ? printerMessage
                                                         : reasons.join(QStringLiteral(", "));
        return sentence(said);
    };
    const QString queue = _queue;
    switch (state) {
    case IPP_JSTATE_CANCELED:
        fail(QStringLiteral("The job on \u201c%1\u201d was cancelled: %2").arg(queue, reason({})),
             false);
        return;
    case IPP_JSTATE_ABORTED:
        fail(QStringLiteral("The print system gave up the job on \u201c%1\u201d: %2")
                 .arg(queue, reason({})),
             false);
        return;
    case IPP_JSTATE_STOPPED:
        fail(QStringLiteral("The job on \u201c%1\u201d was stopped: %2").arg(queue, reason({})),
             true);
        return;
    case IPP_JSTATE_HELD: {
        // Held at the user's own wish (the panel's job options), or while its document still
        // came in: it waits as asked. Held by the print system (a backend that could not
        // send it): it failed.
        const bool asked = std::all_of(reasons.cbegin(), reasons.cend(), [](const QString& r) {
            return r == QLatin1String("job-hold-until-specified")
                   || r == QLatin1String("job-incoming") || r == QLatin1String("none");
        });
        if (!asked) {
            fail(QStringLiteral("The print system held the job on \u201c%1\u201d: %2")
                     .arg(queue, reason({})),
                 true);
            return;
        }
        break;
    }
    default: {
        // Pending or printing: on a stopped printer it goes nowhere.
        ipp_t* printer =
            ask(IPP_OP_GET_PRINTER_ATTRIBUTES, name, 0, {"printer-state", "printer-state-message"});
        const bool stopped =
            reasons.contains(QLatin1String("printer-stopped"))
            || (printer && integer(printer, "printer-state") == IPP_PSTATE_STOPPED);
        const QString printerMessage = printer ? text(printer, "printer-state-message") : QString();
        ippDelete(printer);
        if (stopped) {
            fail(QStringLiteral("The printer \u201c%1\u201d is stopped: %2")
                     .arg(queue, sentence(printerMessage.isEmpty() ? reason({}) : printerMessage)),
                 true);
            return;
        }
        break;
    }
    }
    if (_checks * pollIntervalMs >= followingLimitMs) {
        _timer->stop();
        deleteLater();
    }
}

void PrintJob::fail(const QString& reason, bool stillQueued)
{
    _timer->stop();
    deleteLater();
    QString said = reason;
    if (stillQueued
        && cupsCancelJob2(CUPS_HTTP_DEFAULT, queueName(_queue).constData(), _id, 0)
               <= IPP_STATUS_OK_CONFLICTING)
        said += QStringLiteral(" The job was taken off the queue.");
    if (_failed)
        _failed(said);
}

} // namespace platform
