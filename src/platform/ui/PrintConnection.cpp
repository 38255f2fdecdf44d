/*
 * Talks to the print server over IPP through a client library opened at run time with dlopen. Each
 * function in the list is resolved into a Library of typed pointers, kept in one process-wide
 * record guarded by a mutex. A request runs through begin() (clear the last results, get the
 * library, check the stop flag, set a deadline, connect), then one send, then answered() or
 * brokenOff(). The library's timeout callback keepWaiting() checks the stop flag and the deadline,
 * so a wait can end early. checkServer() runs one such request as DocumentController work and
 * hands its outcome to a callback.
 */
#include "platform/ui/PrintConnection.h"

#include "platform/core/Error.h"
#include "platform/core/FileNames.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/DocumentController.h"

#include <QMetaObject>
#include <QObject>

#include <cups/cups.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

namespace platform {

// The client library's functions this program calls, each resolved by its name. (Their
// types come from the library's headers; nothing here links the library itself.)
#define VELTRIN_CUPS_FUNCTIONS(F)                                                                  \
    F(cupsServer)                                                                                  \
    F(ippPort)                                                                                     \
    F(cupsEncryption)                                                                              \
    F(cupsUser)                                                                                    \
    F(cupsLastErrorString)                                                                         \
    F(httpConnect2)                                                                                \
    F(httpClose)                                                                                   \
    F(httpSetTimeout)                                                                              \
    F(httpAssembleURIf)                                                                            \
    F(ippNewRequest)                                                                               \
    F(ippAddString)                                                                                \
    F(ippAddStrings)                                                                               \
    F(ippAddInteger)                                                                               \
    F(ippAddBoolean)                                                                               \
    F(ippDelete)                                                                                   \
    F(ippFindAttribute)                                                                            \
    F(ippGetInteger)                                                                               \
    F(ippGetString)                                                                                \
    F(ippGetCount)                                                                                 \
    F(ippGetStatusCode)                                                                            \
    F(ippErrorString)                                                                              \
    F(cupsEncodeOptions2)                                                                          \
    F(cupsAddOption)                                                                               \
    F(cupsFreeOptions)                                                                             \
    F(cupsDoRequest)                                                                               \
    F(cupsSendRequest)                                                                             \
    F(cupsWriteRequestData)                                                                        \
    F(cupsGetResponse)

// Holds one pointer per listed function, each typed as that function's own declaration; every
// pointer is null until resolved.
struct PrintConnection::Library
{
// Each name expands to a member of the matching function-pointer type, initialised to nullptr.
#define VELTRIN_CUPS_DECLARE(name) decltype(&::name) name = nullptr;
    VELTRIN_CUPS_FUNCTIONS(VELTRIN_CUPS_DECLARE)
#undef VELTRIN_CUPS_DECLARE
};

namespace {

// The library as loaded for the process: tried once, kept loaded to the end.
struct LoadedLibrary
{
    // Guards every field below; library(), libraryFileName() and setLibraryFileName() each lock it
    // before touching them.
    std::mutex mutex;
    QString fileName = QStringLiteral("libcups.so.2");
    // Once true, no new load is tried until setLibraryFileName() clears it, so a failed load keeps
    // giving the same reason.
    bool tried = false;
    // Set only when every listed function resolved; if one is missing, it stays empty and error
    // names the missing functions.
    std::optional<PrintConnection::Library> functions;
    QString error;
};

LoadedLibrary& loadedLibrary()
{
    // A function-local static is built on the first call, and C++ makes that first construction
    // thread-safe.
    static LoadedLibrary loaded;
    return loaded;
}

// A text as a sentence of its own.
QString sentence(const QString& text)
{
    // For example, " no route " becomes "no route." and "Done!" stays as it is; an empty text
    // stays empty rather than becoming a lone period.
    QString s = text.trimmed();
    if (!s.isEmpty() && !s.endsWith(u'.') && !s.endsWith(u'!') && !s.endsWith(u'?'))
        s += u'.';
    return s;
}

} // namespace

// Loads at most once per file name and returns the shared table; error must not be null, since it
// is written on failure.
const PrintConnection::Library* PrintConnection::library(QString* error)
{
    LoadedLibrary& loaded = loadedLibrary();
    const std::lock_guard lock(loaded.mutex);
    if (!loaded.tried) {
        loaded.tried = true;
        // (Never closed: the handle stays for the process.)
        void* handle = dlopen(nativeFromPath(loaded.fileName).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            loaded.error = QString::fromLocal8Bit(dlerror());
        } else {
            Library functions;
            QStringList missing;
// Looks each name up by its own spelling and collects every missing one, rather than stopping at
// the first.
#define VELTRIN_CUPS_RESOLVE(name)                                                                 \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(handle, #name));             \
    if (!functions.name)                                                                           \
        missing << QStringLiteral(#name);
            VELTRIN_CUPS_FUNCTIONS(VELTRIN_CUPS_RESOLVE)
#undef VELTRIN_CUPS_RESOLVE
            if (missing.isEmpty())
                loaded.functions = functions;
            else
                loaded.error =
                    QStringLiteral("it lacks %1").arg(missing.join(QStringLiteral(", ")));
        }
    }
    // The message is rebuilt from the stored reason on every call, so each later caller gets the
    // same sentence.
    if (!loaded.functions) {
        *error = sentence(QStringLiteral("The print system's library (%1) cannot be loaded: %2")
                              .arg(loaded.fileName, loaded.error));
        return nullptr;
    }
    // Points into the static record; setLibraryFileName() resets that storage, so no pointer from
    // here may be kept across such a call.
    return &*loaded.functions;
}

// Unlike library(), this accepts a null error pointer.
bool PrintConnection::loadLibrary(QString* error)
{
    QString reason;
    const bool loaded = library(&reason);
    if (!loaded && error)
        *error = reason;
    return loaded;
}

QString PrintConnection::libraryFileName()
{
    LoadedLibrary& loaded = loadedLibrary();
    const std::lock_guard lock(loaded.mutex);
    return loaded.fileName;
}

void PrintConnection::setLibraryFileName(const QString& fileName)
{
    LoadedLibrary& loaded = loadedLibrary();
    const std::lock_guard lock(loaded.mutex);
    loaded.fileName = fileName;
    // Clearing tried makes the next library() call open the new file.
    loaded.tried = false;
    loaded.error.clear();
    // (A library loaded before stays mapped: nothing may point into a closed one.)
    loaded.functions.reset();
}

// ==== Requests ==========================================================================

namespace {

// The address of a queue, as the print system's requests name it.
QByteArray queueAddress(const PrintConnection::Library& cups, const QByteArray& queue)
{
    // Builds an ipp URI for localhost, on the port ippPort() reports, with the queue name placed
    // in the /printers/ path.
    char uri[HTTP_MAX_URI];
    cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                          cups.ippPort(), "/printers/%s", queue.constData());
    return QByteArray(uri);
}

// Adds printer-uri only for a non-empty queue and job-id only for a positive job; the requesting
// user's name is added every time.
ipp_t* newRequest(const PrintConnection::Library& cups, ipp_op_t operation, const QByteArray& queue,
                  int job)
{
    ipp_t* request = cups.ippNewRequest(operation);
    if (!queue.isEmpty())
        cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                          queueAddress(cups, queue).constData());
    if (job > 0)
        cups.ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                      cups.cupsUser());
    return request;
}

// The attribute count comes from the initializer list, whose begin() gives the array of names.
void askFor(const PrintConnection::Library& cups, ipp_t* request,
            const std::initializer_list<const char*>& attributes)
{
    cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       int(attributes.size()), nullptr, attributes.begin());
}

// Returns 0 when the answer lacks the attribute, a value outside the IPP states the header lists.
int enumValue(const PrintConnection::Library& cups, ipp_t* answer, const char* name)
{
    ipp_attribute_t* attribute = cups.ippFindAttribute(answer, name, IPP_TAG_ENUM);
    return attribute ? cups.ippGetInteger(attribute, 0) : 0;
}

// IPP_TAG_ZERO matches the attribute whatever its value tag; null and empty values are skipped.
QStringList strings(const PrintConnection::Library& cups, ipp_t* answer, const char* name)
{
    QStringList values;
    if (ipp_attribute_t* attribute = cups.ippFindAttribute(answer, name, IPP_TAG_ZERO))
        for (int i = 0; i < cups.ippGetCount(attribute); ++i)
            if (const char* value = cups.ippGetString(attribute, i, nullptr); value && *value)
                values << QString::fromUtf8(value);
    return values;
}

// Gives the HTTP path a queue's requests are posted to, e.g. "Office" gives "/printers/Office".
QByteArray resourceOf(const QByteArray& queue)
{
    return QByteArrayLiteral("/printers/") + queue;
}

} // namespace

// Only a reference to stop is kept, so the atomic must outlive the connection.
PrintConnection::PrintConnection(const std::atomic<bool>& stop, int answerLimitMs)
    : _stop(stop), _answerLimitMs(answerLimitMs)
{}

// The connection is closed only if the library can still be had; it cannot be closed without its
// functions.
PrintConnection::~PrintConnection()
{
    QString unused;
    if (_http)
        if (const Library* cups = library(&unused))
            cups->httpClose(_http);
}

// The library calls this during each wait: 1 keeps waiting, 0 gives up. _gaveUp marks that the
// outcome was decided here.
int PrintConnection::keepWaiting(_http_s*, void* connection)
{
    auto* self = static_cast<PrintConnection*>(connection);
    if (self->_stop.load())
        self->_ended = Outcome::Stopped;
    else if (self->_deadline.hasExpired())
        self->_ended = Outcome::NoAnswer;
    else
        return 1;
    self->_gaveUp = true;
    return 0;
}

bool PrintConnection::connect(const Library& cups)
{
    if (_http)
        return true;
    // errno is cleared so that a failure that sets none falls back to ECONNREFUSED below instead
    // of reporting a stale error.
    errno = 0;
    // Connects to the configured server and port, any address family, with the configured
    // encryption, blocking, the connect itself bounded by the answer limit.
    _http = cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
                              cups.cupsEncryption(), 1, _answerLimitMs, nullptr);
    if (!_http) {
        const int error = errno;
        _ended = Outcome::Unreachable;
        _message = sentence(QString::fromLocal8Bit(std::strerror(error ? error : ECONNREFUSED)));
        return false;
    }
    // Every wait of the connection asks keepWaiting() a few times a second.
    cups.httpSetTimeout(_http, 0.1, &PrintConnection::keepWaiting, this);
    return true;
}

// _ended is not reset here; it is only set when an outcome arises, so callers read it only after a
// nullptr return.
const PrintConnection::Library* PrintConnection::begin()
{
    _succeeded = false;
    _notFound = false;
    _gaveUp = false;
    _message.clear();
    QString error;
    // The library is checked before the stop flag, so a missing library is reported as NoLibrary
    // even when a stop was asked for.
    const Library* cups = library(&error);
    if (!cups) {
        _ended = Outcome::NoLibrary;
        _message = error;
        return nullptr;
    }
    if (_stop.load()) {
        _ended = Outcome::Stopped;
        return nullptr;
    }
    // The deadline that keepWaiting() checks starts here, before the connection is made.
    _deadline.setRemainingTime(_answerLimitMs);
    return connect(*cups) ? cups : nullptr;
}

// If keepWaiting() gave up, its outcome stands; otherwise the library's last error is taken before
// reconnecting, which may replace it.
PrintConnection::Outcome PrintConnection::brokenOff(const Library& cups)
{
    // What is left of the exchange is of no use: the next request connects anew.
    cups.httpClose(_http);
    _http = nullptr;
    if (_gaveUp)
        return _ended;
    const QString said = sentence(QString::fromUtf8(cups.cupsLastErrorString()));
    // A server that went away (stopped, killed) refuses a new connection: told as such.
    if (!connect(cups))
        return Outcome::Unreachable;
    _message = said;
    return Outcome::Failed;
}

// Statuses up to IPP_STATUS_OK_CONFLICTING form IPP's successful range; anything above, including
// not-found, is a refusal that still counts as Answered.
PrintConnection::Outcome PrintConnection::answered(const Library& cups, _ipp_s* answer)
{
    const ipp_status_t status = cups.ippGetStatusCode(answer);
    _succeeded = status <= IPP_STATUS_OK_CONFLICTING;
    _notFound = status == IPP_STATUS_ERROR_NOT_FOUND;
    const QString said = QString::fromUtf8(cups.cupsLastErrorString());
    // The library's last error text is preferred; the status's generic name is used only when that
    // text is empty.
    _message = sentence(said.isEmpty() ? QString::fromUtf8(cups.ippErrorString(status)) : said);
    return Outcome::Answered;
}

// make's request is consumed by cupsDoRequest; read sees the answer only before it is deleted, so
// it must copy what it needs.
PrintConnection::Outcome
PrintConnection::exchange(const std::function<_ipp_s*(const Library& cups)>& make,
                          const QByteArray& resource,
                          const std::function<void(const Library& cups, _ipp_s* answer)>& read)
{
    const Library* cups = begin();
    if (!cups)
        return _ended;
    // (The request goes with the exchange.)
    ipp_t* answer = cups->cupsDoRequest(_http, make(*cups), resource.constData());
    // A null answer means the transport broke or keepWaiting() gave up; brokenOff() tells which.
    if (!answer)
        return brokenOff(*cups);
    const Outcome outcome = answered(*cups, answer);
    if (read)
        read(*cups, answer);
    cups->ippDelete(answer);
    return outcome;
}

// Only the outcome and message matter here: the answer is not read.
PrintConnection::Outcome PrintConnection::askDefaultPrinter()
{
    return exchange(
        [](const Library& cups) { return newRequest(cups, IPP_OP_CUPS_GET_DEFAULT, {}, 0); }, "/");
}

// *id stays 0 unless the answer carries a job-id, so any failure leaves it at 0.
PrintConnection::Outcome PrintConnection::createJob(const QByteArray& queue,
                                                    const QByteArray& title,
                                                    const QList<Option>& options, int* id)
{
    *id = 0;
    const auto make = [&](const Library& cups) {
        ipp_t* request = newRequest(cups, IPP_OP_CREATE_JOB, queue, 0);
        cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                          title.constData());
        cups_option_t* jobOptions = nullptr;
        int count = 0;
        for (const Option& option : options)
            count = cups.cupsAddOption(option.first.constData(), option.second.constData(), count,
                                       &jobOptions);
        // The same options are encoded into both the operation group and the job group.
        cups.cupsEncodeOptions2(request, count, jobOptions, IPP_TAG_OPERATION);
        cups.cupsEncodeOptions2(request, count, jobOptions, IPP_TAG_JOB);
        // Freed once encoded, before the request is sent.
        cups.cupsFreeOptions(count, jobOptions);
        return request;
    };
    return exchange(make, resourceOf(queue), [id](const Library& cups, ipp_t* answer) {
        if (ipp_attribute_t* job = cups.ippFindAttribute(answer, "job-id", IPP_TAG_INTEGER))
            *id = cups.ippGetInteger(job, 0);
    });
}

// Does not use exchange(), because the document body is streamed after the request header is sent.
PrintConnection::Outcome
PrintConnection::sendDocument(const QByteArray& queue, int id, const QByteArray& title,
                              const std::function<bool(QByteArray* piece)>& next,
                              const std::function<void(qint64 sent)>& sent)
{
    const Library* cups = begin();
    if (!cups)
        return _ended;
    ipp_t* request = newRequest(*cups, IPP_OP_SEND_DOCUMENT, queue, id);
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr,
                       title.constData());
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                       CUPS_FORMAT_PDF);
    // Marks this as the job's only document.
    cups->ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", 1);
    const QByteArray resource = resourceOf(queue);
    http_status_t status =
        cups->cupsSendRequest(_http, request, resource.constData(), CUPS_LENGTH_VARIABLE);
    // Deleted as soon as it is sent; only the answer is needed from here on.
    cups->ippDelete(request);
    qint64 total = 0;
    // Any status other than HTTP_STATUS_CONTINUE ends the loop, and the answer is still read
    // below.
    while (status == HTTP_STATUS_CONTINUE) {
        QByteArray piece;
        if (!next(&piece)) {
            // The rest cannot be read: the request is broken off, not finished short.
            cups->httpClose(_http);
            _http = nullptr;
            return Outcome::Failed;
        }
        if (piece.isEmpty())
            break;
        // Each piece the server takes counts as an answer.
        _deadline.setRemainingTime(_answerLimitMs);
        status = cups->cupsWriteRequestData(_http, piece.constData(), size_t(piece.size()));
        if (status == HTTP_STATUS_CONTINUE) {
            // Only pieces the server accepted are counted before sent is told.
            total += piece.size();
            sent(total);
        }
    }
    // Waiting for the answer after the last piece gets a full limit of its own.
    _deadline.setRemainingTime(_answerLimitMs);
    ipp_t* answer = cups->cupsGetResponse(_http, resource.constData());
    if (!answer)
        return brokenOff(*cups);
    const Outcome outcome = answered(*cups, answer);
    cups->ippDelete(answer);
    return outcome;
}

PrintConnection::Outcome PrintConnection::jobState(const QByteArray& queue, int id, JobState* state)
{
    const auto make = [&](const Library& cups) {
        ipp_t* request = newRequest(cups, IPP_OP_GET_JOB_ATTRIBUTES, queue, id);
        askFor(cups, request, {"job-state", "job-state-reasons", "job-printer-state-message"});
        return request;
    };
    const auto read = [state](const Library& cups, ipp_t* answer) {
        state->state = enumValue(cups, answer, "job-state");
        state->reasons = strings(cups, answer, "job-state-reasons");
        state->printerMessage = strings(cups, answer, "job-printer-state-message").join(u' ');
    };
    // Asking is harmless: an exchange broken off is tried once more, on a new connection.
    const Outcome outcome = exchange(make, "/", read);
    // Only Failed is retried; brokenOff() has already reconnected, while NoAnswer, Unreachable and
    // Stopped are returned as they are.
    return outcome == Outcome::Failed ? exchange(make, "/", read) : outcome;
}

PrintConnection::Outcome PrintConnection::queueState(const QByteArray& queue, QueueState* state)
{
    const auto make = [&](const Library& cups) {
        ipp_t* request = newRequest(cups, IPP_OP_GET_PRINTER_ATTRIBUTES, queue, 0);
        askFor(cups, request, {"printer-state", "printer-state-message"});
        return request;
    };
    const auto read = [state](const Library& cups, ipp_t* answer) {
        state->state = enumValue(cups, answer, "printer-state");
        state->message = strings(cups, answer, "printer-state-message").join(u' ');
    };
    const Outcome outcome = exchange(make, "/", read);
    // The same single retry on Failed as for a job's state.
    return outcome == Outcome::Failed ? exchange(make, "/", read) : outcome;
}

// Posted to "/jobs/" and not to the queue's path; the queue still names the printer inside the
// request.
PrintConnection::Outcome PrintConnection::cancelJob(const QByteArray& queue, int id)
{
    return exchange(
        [&](const Library& cups) { return newRequest(cups, IPP_OP_CANCEL_JOB, queue, id); },
        "/jobs/");
}

// ==== The check before the print panel ==================================================

namespace {

// Empty until a test sets it; checkServer() calls it only when it is set.
std::function<void()>& checkedHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

// The shared Check is kept alive by the destroyed connection, the worker and the ended callback,
// whichever finishes last.
void PrintConnection::checkServer(QObject* context, int limitMs,
                                  std::function<void(Outcome, const QString&)> answered)
{
    // What the check's worker found, and what stops it: the context's going alone. A quit
    // stops the program's operations before it asks about the documents, and may then be
    // cancelled: the command that waits for the answer still hears it then.
    struct Check
    {
        // The worker's PrintConnection reads this flag through its reference, so setting it ends a
        // wait in progress.
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::optional<Outcome> outcome;
        QString message;
        QMetaObject::Connection contextGoes;
    };
    const auto check = std::make_shared<Check>();
    // (Connected before the operation watches the context: the request is told to end before
    // the operation waits for it.)
    check->contextGoes =
        QObject::connect(context, &QObject::destroyed, [check] { check->stop.store(true); });
    DocumentController::LongWork asking;
    asking.owner = context;
    asking.shown = false;
    asking.title = QStringLiteral("The check of the print server");
    // Each check builds its own connection on the worker's thread; the work always reports
    // success, and the outcome travels through check.
    asking.work = [check, limitMs](WorkProgress&, Error*) {
        PrintConnection connection(check->stop, limitMs);
        const Outcome outcome = connection.askDefaultPrinter();
        const std::lock_guard lock(check->mutex);
        check->outcome = outcome;
        check->message = connection.message();
        return true;
    };
    asking.ended = [check, answered = std::move(answered)](const Error&) {
        QObject::disconnect(check->contextGoes);
        // Stays NoAnswer if the worker never stored an outcome.
        Outcome outcome = Outcome::NoAnswer;
        QString message;
        {
            // (A worker let go has no answer: the server did not give one in time.)
            const std::lock_guard lock(check->mutex);
            if (check->outcome) {
                outcome = *check->outcome;
                message = check->message;
            }
        }
        // The hook runs before answered, so a test can act between the check and what the caller
        // does with it.
        if (const auto& hook = checkedHook())
            hook();
        answered(outcome, message);
    };
    DocumentController::sharedDocumentController().run(std::move(asking));
}

// Replaces any earlier hook; an empty function turns it off.
void PrintConnection::setServerCheckedHook(std::function<void()> hook)
{
    checkedHook() = std::move(hook);
}

} // namespace platform
