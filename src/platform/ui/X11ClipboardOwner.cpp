#include "platform/ui/X11ClipboardOwner.h"

#include <QtGlobal>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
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

// The owner of a selection: the clipboard (asked as of now), or a drag's (as of its drop,
// its formats the drag's list).
class X11ClipboardOwner final : public ClipboardOwner
{
public:
    X11ClipboardOwner(const QByteArray& selection, std::uint32_t time,
                      std::optional<X11DragTypes> dragTypes)
        : _time(time), _dragTypes(std::move(dragTypes))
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
        _clipboard = atom(selection);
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
        std::vector<xcb_atom_t> atoms;
        if (_dragTypes) {
            // A drag lists its formats itself, on the display: its source is not asked.
            atoms = dragTypes();
        } else {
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
            atoms.resize(std::size_t(targets.size()) / sizeof(xcb_atom_t));
            std::memcpy(atoms.data(), targets.constData(), atoms.size() * sizeof(xcb_atom_t));
        }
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

    // The drag's formats: the three its entering named, or the list on its window.
    std::vector<xcb_atom_t> dragTypes()
    {
        std::vector<xcb_atom_t> atoms(_dragTypes->first.begin(), _dragTypes->first.end());
        if (!_dragTypes->more)
            return atoms;
        const XcbPointer<xcb_get_property_reply_t> list(xcb_get_property_reply(
            _connection,
            xcb_get_property(_connection, 0, _dragTypes->source, atom("XdndTypeList"),
                             XCB_ATOM_ATOM, 0, std::uint32_t(kLargestFormatList / 4)),
            nullptr));
        if (list && list->format == 32) {
            const auto* listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
            atoms.assign(listed, listed + xcb_get_property_value_length(list.get()) / 4);
        }
        return atoms;
    }

    // Told when the selection's owner goes (its program ended): nothing more comes then.
    void watchOwner()
    {
        const XcbPointer<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            _connection, xcb_get_selection_owner(_connection, _clipboard), nullptr));
        _owner = owner ? owner->owner : XCB_NONE;
        _ownerGone = false;
        if (_owner == XCB_NONE)
            return;
        const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(_connection, _owner, XCB_CW_EVENT_MASK, &events);
    }

    // The first event `wanted` takes, waited for until the deadline; null without one, or
    // once the owner went.
    template <typename Wanted>
    XcbPointer<xcb_generic_event_t> waitFor(Wanted wanted, const QDeadlineTimer& deadline,
                                            const std::atomic<bool>& stop)
    {
        xcb_flush(_connection);
        for (;;) {
            // Looked at before the events queued: an owner whose events never stop coming
            // (parts handed over as fast as they are taken) holds no one past the limit.
            if (xcb_connection_has_error(_connection) || stop || deadline.hasExpired()
                || _ownerGone)
                return nullptr;
            while (xcb_generic_event_t* event = xcb_poll_for_event(_connection)) {
                XcbPointer<xcb_generic_event_t> owned(event);
                const auto type = std::uint8_t(event->response_type & 0x7f);
                if (wanted(type, owned.get()))
                    return owned;
                if (type == XCB_DESTROY_NOTIFY
                    && reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == _owner) {
                    _ownerGone = true;
                    return nullptr;
                }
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
        watchOwner();
        xcb_delete_property(_connection, _window, _property);
        xcb_convert_selection(_connection, _window, _clipboard, target, _property, _time);
        const XcbPointer<xcb_generic_event_t> notified = waitFor(
            [this](std::uint8_t type, xcb_generic_event_t* event) {
                const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                return type == XCB_SELECTION_NOTIFY && notify->requestor == _window
                       && notify->selection == _clipboard;
            },
            deadline, stop);
        if (!notified)
            return _ownerGone ? Answer::CutShort : Answer::Silent;
        if (reinterpret_cast<xcb_selection_notify_event_t*>(notified.get())->property == XCB_NONE)
            return Answer::Given;
        xcb_atom_t type = XCB_NONE;
        if (!takeProperty(largestBytes, &type, answer, format))
            return Answer::TooLarge;
        if (type != _incr)
            return Answer::Given;
        // In parts: each written to the property once the last was taken, an empty one
        // last. The first value says at least how large the whole is.
        std::uint32_t atLeast = 0;
        if (answer->size() >= qsizetype(sizeof(std::uint32_t))) {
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
                // The owner went before its last part, or the time ran out.
                const bool begun = !answer->isEmpty();
                answer->clear();
                if (_ownerGone)
                    return Answer::CutShort;
                return begun ? Answer::Unfinished : Answer::Silent;
            }
            // Past the bound nothing more is read, however much the owner would send.
            QByteArray piece;
            std::uint8_t pieceFormat = 0;
            if (!takeProperty(largestBytes - answer->size(), &type, &piece, &pieceFormat)) {
                answer->clear();
                return Answer::TooLarge;
            }
            // An owner that writes a part in two steps (replaced, then added to) tells of
            // each: the second notice may come for a part already taken, and finds no
            // property. Only a property there and empty ends the answer.
            if (type == XCB_NONE)
                continue;
            if (piece.isEmpty()) {
                if (answer->size() >= qint64(atLeast))
                    return Answer::Given;
                // Less than the owner said was coming: parts were lost on the way.
                answer->clear();
                return Answer::CutShort;
            }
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

    std::uint32_t _time = XCB_CURRENT_TIME;
    std::optional<X11DragTypes> _dragTypes;
    xcb_connection_t* _connection = nullptr;
    xcb_window_t _window = XCB_NONE;
    // The selection's owner while it is asked, and whether it went meanwhile.
    xcb_window_t _owner = XCB_NONE;
    bool _ownerGone = false;
    xcb_atom_t _clipboard = XCB_NONE;
    xcb_atom_t _targets = XCB_NONE;
    xcb_atom_t _incr = XCB_NONE;
    xcb_atom_t _property = XCB_NONE;
    bool _usable = false;
};

} // namespace

std::unique_ptr<ClipboardOwner> makeX11ClipboardOwner()
{
    return std::make_unique<X11ClipboardOwner>("CLIPBOARD", XCB_CURRENT_TIME, std::nullopt);
}

std::unique_ptr<ClipboardOwner> makeX11DragSource(const X11DragTypes& types, std::uint32_t time)
{
    return std::make_unique<X11ClipboardOwner>("XdndSelection", time, types);
}

} // namespace platform
