#include "platform/ui/X11ClipboardOwner.h"

#include <QtGlobal>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// How often a wait looks whether it is to stop.
constexpr int kLookMs = 20;
// The longest list of formats read: 16,384 atoms.
constexpr qint64 kLargestFormatList = 64 * 1024;

struct FreeWithC
{
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using XcbPointer = std::unique_ptr<T, FreeWithC>;

class X11ClipboardOwner final : public ClipboardOwner
{
public:
    X11ClipboardOwner()
    {
        int screenNumber = 0;
        _connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(_connection)) {
            qWarning("The display cannot be reached to read the clipboard.");
            return;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(_connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem == 0)
            return;
        // An unseen window to be given the answers, told of changes to its properties (a
        // large answer comes in parts, each one such change).
        _window = xcb_generate_id(_connection);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(_connection, XCB_COPY_FROM_PARENT, _window, screens.data->root, 0, 0, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &events);
        _clipboard = atom("CLIPBOARD");
        _targets = atom("TARGETS");
        _incr = atom("INCR");
        _property = atom("VELTRIN_CLIPBOARD_ANSWER");
        _usable = _clipboard && _targets && _incr && _property;
    }

    ~X11ClipboardOwner() override
    {
        // (The window goes with the connection.)
        xcb_disconnect(_connection);
    }

    // (A list of formats has a bound of its own, far below any answer's.)
    Answer formats(qint64 /*largestBytes*/, const QDeadlineTimer& deadline,
                   const std::atomic<bool>& stop, QStringList* offered) override
    {
        offered->clear();
        if (!_usable)
            return Answer::Given;
        const XcbPointer<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            _connection, xcb_get_selection_owner(_connection, _clipboard), nullptr));
        if (!owner || owner->owner == XCB_NONE)
            return Answer::Given;
        // A list of formats is a few dozen atoms; one that is not a list of atoms, or is
        // longer than any program offers, is no clipboard's answer.
        QByteArray targets;
        std::uint8_t format = 0;
        if (const Answer answer =
                convert(_targets, kLargestFormatList, deadline, stop, &targets, &format);
            answer != Answer::Given)
            return answer == Answer::TooLarge ? Answer::Malformed : answer;
        if (!targets.isEmpty() && (format != 32 || targets.size() % sizeof(xcb_atom_t) != 0))
            return Answer::Malformed;
        std::vector<xcb_atom_t> atoms(std::size_t(targets.size()) / sizeof(xcb_atom_t));
        std::memcpy(atoms.data(), targets.constData(), atoms.size() * sizeof(xcb_atom_t));
        // The names asked for all at once: one trip to the display.
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        for (const xcb_atom_t atom : atoms) {
            if (atom != XCB_NONE)
                cookies.push_back(xcb_get_atom_name(_connection, atom));
        }
        for (const xcb_get_atom_name_cookie_t cookie : cookies) {
            const XcbPointer<xcb_get_atom_name_reply_t> name(
                xcb_get_atom_name_reply(_connection, cookie, nullptr));
            if (name) {
                offered->append(QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                                    xcb_get_atom_name_name_length(name.get())));
            }
        }
        return Answer::Given;
    }

    Answer data(const QString& mimeType, qint64 largestBytes, const QDeadlineTimer& deadline,
                const std::atomic<bool>& stop, QByteArray* data) override
    {
        data->clear();
        if (!_usable)
            return Answer::Given;
        const xcb_atom_t target = atom(mimeType.toLatin1());
        if (target == XCB_NONE)
            return Answer::Given;
        return convert(target, largestBytes, deadline, stop, data);
    }

private:
    xcb_atom_t atom(const QByteArray& name) const
    {
        const XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            _connection, xcb_intern_atom(_connection, 0, std::uint16_t(name.size()), name.data()),
            nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    // The first event `wanted` takes, waited for until the deadline; null without one.
    template <typename Wanted>
    XcbPointer<xcb_generic_event_t> waitFor(Wanted wanted, const QDeadlineTimer& deadline,
                                            const std::atomic<bool>& stop)
    {
        xcb_flush(_connection);
        for (;;) {
            // Looked at before the events queued: an owner whose events never stop coming
            // (parts handed over as fast as they are taken) holds no one past the limit.
            if (xcb_connection_has_error(_connection) || stop || deadline.hasExpired())
                return nullptr;
            while (xcb_generic_event_t* event = xcb_poll_for_event(_connection)) {
                XcbPointer<xcb_generic_event_t> owned(event);
                if (wanted(std::uint8_t(event->response_type & 0x7f), owned.get()))
                    return owned;
            }
            pollfd display{xcb_get_file_descriptor(_connection), POLLIN, 0};
            ::poll(&display, 1, int(std::clamp<qint64>(deadline.remainingTime(), 0, kLookMs)));
        }
    }

    // The owner's answer for the target into *answer, empty when it refused; read no
    // further than `largestBytes`.
    Answer convert(xcb_atom_t target, qint64 largestBytes, const QDeadlineTimer& deadline,
                   const std::atomic<bool>& stop, QByteArray* answer,
                   std::uint8_t* format = nullptr)
    {
        answer->clear();
        xcb_delete_property(_connection, _window, _property);
        xcb_convert_selection(_connection, _window, _clipboard, target, _property,
                              XCB_CURRENT_TIME);
        const XcbPointer<xcb_generic_event_t> notified = waitFor(
            [this](std::uint8_t type, xcb_generic_event_t* event) {
                const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                return type == XCB_SELECTION_NOTIFY && notify->requestor == _window
                       && notify->selection == _clipboard;
            },
            deadline, stop);
        if (!notified)
            return Answer::Silent;
        if (reinterpret_cast<xcb_selection_notify_event_t*>(notified.get())->property == XCB_NONE)
            return Answer::Given;
        xcb_atom_t type = XCB_NONE;
        if (!takeProperty(largestBytes, &type, answer, format))
            return Answer::TooLarge;
        if (type != _incr)
            return Answer::Given;
        // In parts: each written to the property once the last was taken, an empty one
        // last. The first value says at least how large the whole is.
        if (answer->size() >= qsizetype(sizeof(std::uint32_t))) {
            std::uint32_t atLeast = 0;
            std::memcpy(&atLeast, answer->constData(), sizeof(atLeast));
            if (qint64(atLeast) > largestBytes) {
                answer->clear();
                return Answer::TooLarge;
            }
        }
        answer->clear();
        for (;;) {
            const XcbPointer<xcb_generic_event_t> part = waitFor(
                [this](std::uint8_t type, xcb_generic_event_t* event) {
                    const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    return type == XCB_PROPERTY_NOTIFY && change->window == _window
                           && change->atom == _property && change->state == XCB_PROPERTY_NEW_VALUE;
                },
                deadline, stop);
            if (!part) {
                // The time ran out before the next part.
                const bool begun = !answer->isEmpty();
                answer->clear();
                return begun ? Answer::Unfinished : Answer::Silent;
            }
            // Past the bound nothing more is read, however much the owner would send.
            QByteArray piece;
            std::uint8_t pieceFormat = 0;
            if (!takeProperty(largestBytes - answer->size(), &type, &piece, &pieceFormat)) {
                answer->clear();
                return Answer::TooLarge;
            }
            if (piece.isEmpty())
                return Answer::Given;
            if (format)
                *format = pieceFormat;
            answer->append(piece);
        }
    }

    // The property's value, deleted once read whole (which asks a part-wise answer for its
    // next part), into *value, with its type and format; false when it holds more than
    // `largestBytes`.
    bool takeProperty(qint64 largestBytes, xcb_atom_t* type, QByteArray* value,
                      std::uint8_t* format = nullptr)
    {
        value->clear();
        // Asked for in 32-bit units: one unit past the bound tells a value beyond it.
        const qint64 units = std::clamp<qint64>(largestBytes / 4 + 1, 1, UINT32_MAX / 4);
        const XcbPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            _connection,
            // (The display deletes it only when the reply holds it all.)
            xcb_get_property(_connection, 1, _window, _property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             std::uint32_t(units)),
            nullptr));
        *type = reply ? reply->type : XCB_NONE;
        if (format)
            *format = reply ? reply->format : 0;
        if (!reply)
            return true;
        const int length = xcb_get_property_value_length(reply.get());
        if (reply->bytes_after > 0 || length > largestBytes)
            return false;
        *value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        return true;
    }

    xcb_connection_t* _connection = nullptr;
    xcb_window_t _window = XCB_NONE;
    xcb_atom_t _clipboard = XCB_NONE;
    xcb_atom_t _targets = XCB_NONE;
    xcb_atom_t _incr = XCB_NONE;
    xcb_atom_t _property = XCB_NONE;
    bool _usable = false;
};

} // namespace

std::unique_ptr<ClipboardOwner> makeX11ClipboardOwner()
{
    return std::make_unique<X11ClipboardOwner>();
}

} // namespace platform
