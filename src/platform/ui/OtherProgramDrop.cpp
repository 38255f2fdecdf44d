#include "platform/ui/OtherProgramDrop.h"

#include "platform/core/Error.h"
#include "platform/core/Strings.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/X11ClipboardOwner.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

namespace {

const QString plainText = QStringLiteral("text/plain");
const QString uriList = QStringLiteral("text/uri-list");
const QString mozUrl = QStringLiteral("text/x-moz-url");
// The targets of text, in the order they are asked for: those whose encoding is known
// first, Latin-1 last.
const QStringList textTargets{QStringLiteral("UTF8_STRING"),
                              QStringLiteral("text/plain;charset=utf-8"), plainText,
                              QStringLiteral("STRING"), QStringLiteral("TEXT")};

bool isLatin1Target(const QString& target)
{
    return target == QLatin1String("STRING") || target == QLatin1String("TEXT");
}

// The formats a drag offers, of the targets it lists, as the platform names them when it
// reads the drag itself: its text targets are plain text, a browser's address is an
// address list.
QStringList formatsOfTargets(const QStringList& targets)
{
    QStringList formats;
    for (const QString& target : targets) {
        QString format = target;
        if (target == QLatin1String("UTF8_STRING") || isLatin1Target(target))
            format = plainText;
        else if (target == mozUrl)
            format = uriList;
        else if (target == QLatin1String("PIXMAP") || target == QLatin1String("BITMAP"))
            continue; // a picture on the display, no data
        if (!formats.contains(format))
            formats.append(format);
    }
    return formats;
}

// The target asked for the format; null when none offered gives it.
QString targetForFormat(const QString& format, const QStringList& targets)
{
    QStringList candidates{format};
    if (format == plainText)
        candidates = textTargets;
    else if (format == uriList)
        candidates = {uriList, mozUrl};
    for (const QString& candidate : std::as_const(candidates)) {
        if (targets.contains(candidate))
            return candidate;
    }
    return QString();
}

// Text a browser may give as UTF-16 (with or without its byte-order mark).
bool looksLikeUtf16(const QByteArray& data)
{
    if (data.size() < 2)
        return false;
    const auto first = quint8(data.at(0));
    const auto second = quint8(data.at(1));
    return (first == 0xff && second == 0xfe) || (first == 0xfe && second == 0xff)
           || (first != 0 && second == 0) || (first == 0 && second != 0);
}

QString textOf(const QByteArray& data)
{
    if (!looksLikeUtf16(data))
        return QString::fromUtf8(data);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
}

// The format's data, of what its target gave: text as UTF-8, addresses as an address list.
QByteArray formatData(const QString& format, const QString& target, const QByteArray& given)
{
    if (format == plainText && isLatin1Target(target))
        return QString::fromLatin1(given).toUtf8();
    if (format == uriList && target == mozUrl) {
        // The address on the first line, its title on the second.
        const QString address = textOf(given).section(u'\n', 0, 0).trimmed();
        return address.isEmpty() ? QByteArray() : address.toUtf8() + "\r\n";
    }
    if (format == uriList && looksLikeUtf16(given))
        return textOf(given).toUtf8();
    return given;
}

struct Offer
{
    QPointer<QWidget> destination;
    QPointer<Document> document;
    OtherProgramDrop::Wanted wanted;
    OtherProgramDrop::Take take;
};

// What the reading found, handed from the worker to the window's thread.
struct Found
{
    ClipboardOwner::Answer answer = ClipboardOwner::Answer::Silent;
    QStringList offered;
    QHash<QString, QByteArray> read;
    bool broughtNothing = false;
};

// Reads the drop's formats as `wanted` names them, each once, within the deadline and the
// bound in all.
void readDrop(ClipboardOwner& source, const OtherProgramDrop::Wanted& wanted, qint64 largest,
              const QDeadlineTimer& deadline, const std::atomic<bool>& stop, Found* found)
{
    QStringList targets;
    found->answer = source.formats(largest, deadline, stop, &targets);
    if (found->answer != ClipboardOwner::Answer::Given)
        return;
    found->offered = formatsOfTargets(targets);
    QMimeData offeredData;
    for (const QString& format : std::as_const(found->offered))
        offeredData.setData(format, QByteArray());
    QMimeData readData;
    const Pasteboard offered(&offeredData);
    const Pasteboard read(&readData);
    QStringList asked;
    qint64 left = largest;
    for (;;) {
        QStringList next;
        for (const QString& format : wanted(offered, read)) {
            if (found->offered.contains(format) && !asked.contains(format)
                && !next.contains(format))
                next.append(format);
        }
        if (next.isEmpty())
            break;
        for (const QString& format : std::as_const(next)) {
            asked.append(format);
            const QString target = targetForFormat(format, targets);
            QByteArray given;
            found->answer = source.data(target, left, deadline, stop, &given);
            if (found->answer != ClipboardOwner::Answer::Given) {
                found->read.clear();
                return;
            }
            left -= given.size();
            const QByteArray data = formatData(format, target, given);
            readData.setData(format, data);
            found->read.insert(format, data);
        }
    }
    found->broughtNothing = !asked.isEmpty()
                            && std::all_of(found->read.cbegin(), found->read.cend(),
                                           [](const QByteArray& data) { return data.isEmpty(); });
}

QNativeInterface::QX11Application* x11Application()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return application ? application->nativeInterface<QNativeInterface::QX11Application>()
                       : nullptr;
}

// The atoms of the drag protocol, on the platform's own connection to the display.
struct DragAtoms
{
    xcb_atom_t enter = XCB_NONE;
    xcb_atom_t leave = XCB_NONE;
    xcb_atom_t drop = XCB_NONE;
    xcb_atom_t finished = XCB_NONE;
    xcb_atom_t copy = XCB_NONE;
};

QString dialogString(const char* key)
{
    return LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
}

std::atomic<int>& progressDelay()
{
    // As a paste's asking of another program: a program that answers at once shows nothing.
    static std::atomic<int> delay{250};
    return delay;
}

// One drop being read: an operation of the document controller, its progress and Cancel
// shown once it takes a moment, as a paste's asking of the clipboard is. Tells the other
// program, once, whether it was taken.
class DropReading final : public QObject
{
public:
    DropReading(Offer offer, X11DragTypes types, std::uint32_t time, std::uint32_t target,
                DragAtoms atoms)
        : QObject(QCoreApplication::instance()),
          _offer(std::move(offer)),
          _types(types),
          _time(time),
          _target(target),
          _atoms(atoms)
    {
        readings().append(this);
    }

    ~DropReading() override
    {
        readings().removeOne(this);
        if (_running)
            DocumentController::sharedDocumentController().stop(_running);
        tellSource(false);
    }

    DropReading(const DropReading&) = delete;
    DropReading& operator=(const DropReading&) = delete;

    static QList<DropReading*>& readings()
    {
        static QList<DropReading*> list;
        return list;
    }

    const QWidget* destination() const { return _offer.destination; }

    void start()
    {
        auto found = std::make_shared<Found>();
        DocumentController::LongWork reading;
        reading.owner = this;
        reading.document = _offer.document;
        reading.window = _offer.destination ? _offer.destination->window() : nullptr;
        reading.progressDelayMs = progressDelay().load();
        // A wait: how much is still to come is the other program's to know.
        reading.indeterminate = true;
        reading.title = dialogString("Dropping");
        reading.message = dialogString("Waiting for the program the drop came from\u2026");
        // The design stays the user's meanwhile: the drop is placed once it is read.
        reading.holdsDocument = false;
        if (_offer.document)
            reading.busy = dialogString("A drop is being read into \u201c%1\u201d.")
                               .arg(_offer.document->displayName());
        reading.work = [types = _types, time = _time, wanted = _offer.wanted, stop = _stop,
                        deadline = QDeadlineTimer(ClipboardReading::answerLimitMs()),
                        largest = ClipboardReading::largestAnswerBytes(),
                        found](WorkProgress&, Error*) {
            // The connection to the display is the worker's own, as a paste's is.
            const std::unique_ptr<ClipboardOwner> source = makeX11DragSource(types, time);
            readDrop(*source, wanted, largest, deadline, *stop, found.get());
            return true;
        };
        reading.stopping = [stop = _stop] { stop->store(true); };
        reading.ended = [this, found](const Error& error) {
            _running = 0;
            bool taken = false;
            if (error.domain != CancelledErrorDomain && _offer.destination && _offer.take) {
                QMimeData data;
                for (const QString& format : std::as_const(found->offered))
                    data.setData(format, found->read.value(format));
                Pasteboard pasteboard(&data);
                taken = _offer.take({found->answer, pasteboard, found->broughtNothing});
            }
            tellSource(taken);
            deleteLater();
        };
        _running = DocumentController::sharedDocumentController().run(std::move(reading));
        if (!_running)
            deleteLater();
    }

private:
    // The drop's end, as the drag protocol tells it: taken (copied) or not.
    void tellSource(bool taken)
    {
        if (std::exchange(_told, true))
            return;
        QNativeInterface::QX11Application* x11 = x11Application();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return;
        xcb_client_message_event_t finished{};
        finished.response_type = XCB_CLIENT_MESSAGE;
        finished.format = 32;
        finished.window = _types.source;
        finished.type = _atoms.finished;
        finished.data.data32[0] = _target;
        finished.data.data32[1] = taken ? 1 : 0;
        finished.data.data32[2] = taken ? _atoms.copy : XCB_NONE;
        xcb_send_event(connection, 0, _types.source, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&finished));
        xcb_flush(connection);
    }

    Offer _offer;
    X11DragTypes _types;
    std::uint32_t _time;
    std::uint32_t _target;
    DragAtoms _atoms;
    std::shared_ptr<std::atomic<bool>> _stop = std::make_shared<std::atomic<bool>>(false);
    quint64 _running = 0;
    bool _told = false;
};

// Sees the drag protocol's messages before the platform does: what each drag entering a
// window of the program offers, and its drop, which it takes for the destination offered.
class DropWatch final : public QAbstractNativeEventFilter
{
public:
    explicit DropWatch(xcb_connection_t* connection)
    {
        const auto atom = [connection](const char* name) {
            const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
                xcb_intern_atom_reply(
                    connection, xcb_intern_atom(connection, 0, std::uint16_t(qstrlen(name)), name),
                    nullptr),
                &std::free);
            return reply ? reply->atom : xcb_atom_t(XCB_NONE);
        };
        _atoms = {atom("XdndEnter"), atom("XdndLeave"), atom("XdndDrop"), atom("XdndFinished"),
                  atom("XdndActionCopy")};
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        auto* received = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (received->format != 32)
            return false;
        const std::uint32_t* data = received->data.data32;
        if (received->type == _atoms.enter) {
            _entered = X11DragTypes{data[0], {data[2], data[3], data[4]}, (data[1] & 1) != 0};
            return false;
        }
        if (received->type != _atoms.drop || !offer)
            return false;
        Offer taken = std::exchange(*offer, {});
        offer.reset();
        if (!taken.destination || data[0] != _entered.source
            || !isWindowOf(taken.destination, received->window))
            return false;
        // For the platform the drag leaves: it asks the other program for nothing.
        received->type = _atoms.leave;
        // Begun once the platform is done with the message.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [taken = std::move(taken), types = _entered, time = data[2], target = received->window,
             atoms = _atoms]() mutable {
                (new DropReading(std::move(taken), types, time, target, atoms))->start();
            },
            Qt::QueuedConnection);
        return false;
    }

    std::optional<Offer> offer;

private:
    static bool isWindowOf(const QWidget* destination, xcb_window_t window)
    {
        const QWindow* shown = destination->window()->windowHandle();
        return shown && shown->winId() == window;
    }

    DragAtoms _atoms;
    X11DragTypes _entered;
};

// The watch, installed in the application once a destination is first made; none elsewhere
// than on X.
DropWatch* dropWatch()
{
    static std::unique_ptr<DropWatch> watch;
    static QPointer<QCoreApplication> watched;
    QCoreApplication* application = QCoreApplication::instance();
    if (watch && watched == application)
        return watch.get();
    QNativeInterface::QX11Application* x11 = x11Application();
    if (!application || !x11 || !x11->connection()
        || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    watch = std::make_unique<DropWatch>(x11->connection());
    application->installNativeEventFilter(watch.get());
    watched = application;
    return watch.get();
}

} // namespace

void OtherProgramDrop::watchDrags()
{
    dropWatch();
}

void OtherProgramDrop::offer(QWidget* destination, Document* document, Wanted wanted, Take take)
{
    if (DropWatch* watch = dropWatch())
        watch->offer = Offer{destination, document, std::move(wanted), std::move(take)};
}

void OtherProgramDrop::withdraw(const QWidget* destination)
{
    DropWatch* watch = dropWatch();
    if (watch && watch->offer && watch->offer->destination == destination)
        watch->offer.reset();
}

bool OtherProgramDrop::isReading(const QWidget* destination)
{
    const QList<DropReading*>& readings = DropReading::readings();
    return std::any_of(readings.cbegin(), readings.cend(), [destination](const DropReading* r) {
        return r->destination() == destination;
    });
}

int OtherProgramDrop::progressDelayMs()
{
    return progressDelay().load();
}

void OtherProgramDrop::setProgressDelayMs(int ms)
{
    progressDelay().store(ms);
}

} // namespace platform
