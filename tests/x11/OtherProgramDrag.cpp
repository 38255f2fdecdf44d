/*
 * Plays an Xdnd drag source from its own display connection against a given target window. A
 * background thread walks the pointer path with XdndEnter and XdndPosition messages, records each
 * XdndStatus reply, then leaves or drops and records XdndFinished. While it waits for replies, it
 * serves XdndSelection requests in one of three ways: whole, never, or as an INCR transfer cut off
 * halfway by disconnecting. Results live in _answer under _guard, and ended is set on each exit of
 * run, or in the constructor when the display is unreachable.
 */
#include "OtherProgramDrag.h"

#include "WaitFor.h"

#include <QDeadlineTimer>

#include "XcbClient.h"

#include <poll.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// The protocol version goes into the top byte of XdndEnter's second word.
constexpr std::uint32_t kProtocolVersion = 5;

template <typename T>
using XcbPointer = xcbclient::Reply<T>;

} // namespace

OtherProgramDrag::OtherProgramDrag(xcb_window_t window, QList<QPoint> path, QList<Offer> offers,
                                   QByteArray action, Handing handing)
    : _target(window),
      _path(std::move(path)),
      _offers(std::move(offers)),
      _action(action),
      _handing(handing)
{
    _connection = xcb_connect(nullptr, nullptr);
    if (!connected()) {
        _answer.ended = true;
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data;
    _source = xcb_generate_id(_connection);
    // Told of changes to its properties: the one way to learn the display's time.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(_connection, XCB_COPY_FROM_PARENT, _source, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    // _types has no TARGETS entry, so its indices line up one-to-one with _offers.
    for (const Offer& offer : std::as_const(_offers))
        _types.append(atom(offer.mimeType));
    _thread = std::thread([this] { run(); });
}

OtherProgramDrag::~OtherProgramDrag()
{
    _stop = true;
    if (_thread.joinable())
        _thread.join();
    if (_connection)
        xcb_disconnect(_connection);
}

OtherProgramDrag::Answer OtherProgramDrag::answer() const
{
    QMutexLocker locked(&_guard);
    return _answer;
}

xcb_atom_t OtherProgramDrag::atom(const QByteArray& name) const
{
    return xcbclient::atom(_connection, name);
}

// Returns an empty array when the name request fails.
QByteArray OtherProgramDrag::nameOf(xcb_atom_t atom) const
{
    const XcbPointer<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(_connection, xcb_get_atom_name(_connection, atom), nullptr));
    if (!reply)
        return {};
    return QByteArray(xcb_get_atom_name_name(reply.get()),
                      xcb_get_atom_name_name_length(reply.get()));
}

// The caller owns the returned event. The result may be null after waiting up to 20 ms with
// nothing arriving.
xcb_generic_event_t* OtherProgramDrag::nextEvent()
{
    xcb_flush(_connection);
    if (xcb_generic_event_t* event = xcb_poll_for_event(_connection))
        return event;
    // Looks at the stop flag between events.
    pollfd display{xcb_get_file_descriptor(_connection), POLLIN, 0};
    ::poll(&display, 1, 20);
    return xcb_poll_for_event(_connection);
}

// A zero-length property change triggers a PropertyNotify whose time is the server's timestamp,
// which the selection ownership and Xdnd messages need. Other events read while waiting are
// dropped. On stop, timeout or error, it falls back to XCB_CURRENT_TIME.
xcb_timestamp_t OtherProgramDrag::serverTime()
{
    const xcb_atom_t property = atom("VELTRIN_TEST_DRAG_TIME");
    xcb_change_property(_connection, XCB_PROP_MODE_REPLACE, _source, property, XCB_ATOM_STRING, 8,
                        0, nullptr);
    const QDeadlineTimer deadline(generousDeadlineMs);
    while (!_stop && !deadline.hasExpired() && !xcb_connection_has_error(_connection)) {
        const XcbPointer<xcb_generic_event_t> event(nextEvent());
        if (event && (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
    }
    return XCB_CURRENT_TIME;
}

// Every message carries the source window in its first word, and it is sent with no event mask
// directly to _target.
void OtherProgramDrag::send(xcb_atom_t type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
                            std::uint32_t d4)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = _target;
    message.type = type;
    message.data.data32[0] = _source;
    message.data.data32[1] = d1;
    message.data.data32[2] = d2;
    message.data.data32[3] = d3;
    message.data.data32[4] = d4;
    xcb_send_event(_connection, 0, _target, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
}

void OtherProgramDrag::handOver(const xcb_selection_request_event_t& request)
{
    xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
    const QByteArray type = nameOf(request.target);
    // TARGETS is matched by name because _types does not contain its atom.
    if (type == "TARGETS") {
        xcb_change_property(_connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                            XCB_ATOM_ATOM, 32, std::uint32_t(_types.size()), _types.constData());
    } else if (const qsizetype i = _types.indexOf(request.target); i >= 0) {
        {
            QMutexLocker locked(&_guard);
            _answer.asked.append(type);
        }
        const QByteArray& data = _offers.at(i).data;
        // With Never, the request is recorded but nothing is written or notified, so the requestor
        // is left waiting.
        if (_handing == Handing::Never)
            return;
        if (_handing == Handing::EndsHalfway) {
            // Said to come in parts, at least as large as the whole; told when the
            // requestor takes each.
            const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(_connection, request.requestor, XCB_CW_EVENT_MASK,
                                         &events);
            // The INCR property holds the size as one 32-bit number, here the full length.
            const auto whole = std::uint32_t(data.size());
            xcb_change_property(_connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                atom("INCR"), 32, 1, &whole);
            _partsTo = request.requestor;
            _partsProperty = property;
            _partsType = request.target;
            // Only the first half is queued. With 10 bytes, 5 bytes follow once the requestor
            // deletes the INCR property, and the next deletion drops the connection. With 0 or 1
            // byte, the part is empty, so the first deletion already disconnects.
            _nextPart = data.left(data.size() / 2);
        } else {
            xcb_change_property(_connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                request.target, 8, std::uint32_t(data.size()), data.constData());
        }
    } else {
        property = XCB_NONE; // not offered
    }
    xcbclient::notifyRequestor(_connection, request, property);
}

void OtherProgramDrag::partTaken(const xcb_property_notify_event_t& taken)
{
    // Only the deletion of the transfer property on the requestor counts as a part being taken.
    if (taken.window != _partsTo || taken.atom != _partsProperty
        || taken.state != XCB_PROPERTY_DELETE)
        return;
    if (_nextPart.isEmpty()) {
        // Killed before its next part.
        xcb_disconnect(std::exchange(_connection, nullptr));
        return;
    }
    const QByteArray part = std::exchange(_nextPart, {});
    xcb_change_property(_connection, XCB_PROP_MODE_REPLACE, _partsTo, _partsProperty, _partsType, 8,
                        std::uint32_t(part.size()), part.constData());
}

// Serves selection requests and transfer progress while waiting. It accepts a client message of
// the given type whose first word names _target. It returns false on stop, timeout, display error
// or a dropped connection.
bool OtherProgramDrag::awaitMessage(xcb_atom_t type, xcb_client_message_event_t* message)
{
    const QDeadlineTimer deadline(generousDeadlineMs);
    while (!_stop && !deadline.hasExpired() && _connection
           && !xcb_connection_has_error(_connection)) {
        const XcbPointer<xcb_generic_event_t> event(nextEvent());
        if (!event)
            continue;
        const std::uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_SELECTION_REQUEST) {
            handOver(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
        } else if (kind == XCB_PROPERTY_NOTIFY) {
            partTaken(*reinterpret_cast<xcb_property_notify_event_t*>(event.get()));
            if (!_connection)
                return false;
        } else if (kind == XCB_CLIENT_MESSAGE) {
            const auto* received = reinterpret_cast<xcb_client_message_event_t*>(event.get());
            if (received->type == type && received->data.data32[0] == _target) {
                *message = *received;
                return true;
            }
        }
    }
    return false;
}

void OtherProgramDrag::run()
{
    const auto end = [this] {
        QMutexLocker locked(&_guard);
        _answer.ended = true;
    };
    const xcb_atom_t selection = atom("XdndSelection");
    const xcb_atom_t enter = atom("XdndEnter");
    const xcb_atom_t position = atom("XdndPosition");
    const xcb_atom_t status = atom("XdndStatus");
    const xcb_atom_t leave = atom("XdndLeave");
    const xcb_atom_t drop = atom("XdndDrop");
    const xcb_atom_t finished = atom("XdndFinished");
    const xcb_atom_t action = atom(_action);

    // The data goes with the drag's selection; more than three types are listed on the
    // source's window.
    const xcb_timestamp_t time = serverTime();
    xcb_set_selection_owner(_connection, _source, selection, time);
    xcb_change_property(_connection, XCB_PROP_MODE_REPLACE, _source, atom("XdndTypeList"),
                        XCB_ATOM_ATOM, 32, std::uint32_t(_types.size()), _types.constData());
    // Slots beyond the offered types are None; with two offers, type(2) is XCB_NONE.
    const auto type = [this](qsizetype i) { return i < _types.size() ? _types.at(i) : XCB_NONE; };
    // Bit 0 is set when there are more than three types, telling the target to read XdndTypeList;
    // with version 5 and four types, the word is 0x05000001.
    send(enter, (kProtocolVersion << 24) | (_types.size() > 3 ? 1 : 0), type(0), type(1), type(2));

    xcb_client_message_event_t answered{};
    for (const QPoint& p : std::as_const(_path)) {
        // x goes in the high 16 bits and y in the low 16; for example, (10, 20) packs to
        // 0x000A0014.
        send(position, 0, (std::uint32_t(p.x()) << 16) | std::uint32_t(p.y() & 0xffff), time,
             action);
        if (!awaitMessage(status, &answered))
            return end();
        // Each reply overwrites the previous one, so only the status for the last point decides
        // whether to drop.
        QMutexLocker locked(&_guard);
        _answer.acceptedOver = answered.data.data32[1] & 1;
        _answer.actionOver = nameOf(answered.data.data32[4]);
    }
    if (!answer().acceptedOver) {
        send(leave, 0, 0, 0, 0);
        xcb_flush(_connection);
        return end();
    }
    // The timestamp goes in the drop message's third word.
    send(drop, 0, time, 0, 0);
    if (awaitMessage(finished, &answered)) {
        QMutexLocker locked(&_guard);
        _answer.finished = true;
        // In XdndFinished, bit 0 of the second word reports acceptance and the third word holds
        // the action taken.
        _answer.taken = answered.data.data32[1] & 1;
        _answer.actionTaken = nameOf(answered.data.data32[2]);
    }
    end();
}
