/*
 * Acts as a separate X client that takes the CLIPBOARD selection with a 1×1 input-only window and
 * answers selection requests from a background thread. The constructor connects, interns the
 * atoms, claims the selection, and starts the thread only once the server reports this window as
 * owner. run polls events and passes selection requests to handOver, which writes either the type
 * list or an offer's bytes onto the requestor's property. The list of asked types is shared with
 * the test thread under _guard.
 */
#include "OtherProgramClipboard.h"

#include "XcbClient.h"

#include <poll.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace {

template <typename T>
using XcbReply = xcbclient::Reply<T>;

} // namespace

OtherProgramClipboard::OtherProgramClipboard(QList<Offer> offers) : _offers(std::move(offers))
{
    // If the connection fails, the constructor returns early, leaving _owns false and no thread
    // running; the destructor still disconnects the connection.
    _connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(_connection))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data;
    _window = xcb_generate_id(_connection);
    xcb_create_window(_connection, XCB_COPY_FROM_PARENT, _window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    _targets = atom("TARGETS");
    // TARGETS sits at index 0 and each offer's atom follows in order, so offer k is found at index
    // k+1; handOver relies on this layout.
    _types.append(_targets);
    for (const Offer& offer : std::as_const(_offers))
        _types.append(atom(offer.mimeType));
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    xcb_set_selection_owner(_connection, _window, clipboard, XCB_CURRENT_TIME);
    const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        _connection, xcb_get_selection_owner(_connection, clipboard), nullptr));
    // A failed ownership query (null reply) counts as not owning.
    _owns = owner && owner->owner == _window;
    if (_owns)
        _thread = std::thread([this] { run(); });
}

OtherProgramClipboard::~OtherProgramClipboard()
{
    // The stop flag is set before joining, and the loop checks it at least every 20 ms poll
    // timeout, so the connection is only closed once the thread has finished with it.
    _stop = true;
    if (_thread.joinable())
        _thread.join();
    if (_connection)
        xcb_disconnect(_connection);
}

QList<QByteArray> OtherProgramClipboard::asked() const
{
    QMutexLocker locked(&_guard);
    return _asked;
}

xcb_atom_t OtherProgramClipboard::atom(const QByteArray& name) const
{
    return xcbclient::atom(_connection, name);
}

void OtherProgramClipboard::handOver(const xcb_selection_request_event_t& request)
{
    // A requestor that names no property gets the data in a property named after the target.
    xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
    if (request.target == _targets) {
        xcb_change_property(_connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                            XCB_ATOM_ATOM, 32, std::uint32_t(_types.size()), _types.constData());
    } else if (const qsizetype i = _types.indexOf(request.target); i > 0) {
        // The index i > 0 skips the TARGETS slot; for example, the second offer's atom at index 2
        // maps to _offers.at(1).
        const Offer& offer = _offers.at(i - 1);
        {
            QMutexLocker locked(&_guard);
            _asked.append(offer.mimeType);
        }
        xcb_change_property(_connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                            request.target, 8, std::uint32_t(offer.data.size()),
                            offer.data.constData());
    } else {
        property = XCB_NONE; // not offered
    }
    xcbclient::notifyRequestor(_connection, request, property);
}

void OtherProgramClipboard::run()
{
    while (!_stop && !xcb_connection_has_error(_connection)) {
        // The flush sends the property changes and notifications queued by handOver before the
        // thread blocks in poll.
        xcb_flush(_connection);
        XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(_connection));
        if (!event) {
            // Looks at the stop flag between events.
            pollfd display{xcb_get_file_descriptor(_connection), POLLIN, 0};
            ::poll(&display, 1, 20);
            continue;
        }
        // The high bit only marks events that were sent by another client, so it is masked off
        // before comparing.
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
            handOver(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
    }
}
