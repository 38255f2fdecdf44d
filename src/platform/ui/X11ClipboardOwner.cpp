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

    std::optional<QStringList> formats(const QDeadlineTimer& deadline,
                                       const std::atomic<bool>& stop) override
    {
        if (!_usable)
            return QStringList();
        const XcbPointer<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            _connection, xcb_get_selection_owner(_connection, _clipboard), nullptr));
        if (!owner || owner->owner == XCB_NONE)
            return QStringList();
        const std::optional<QByteArray> targets = convert(_targets, deadline, stop);
        if (!targets)
            return std::nullopt;
        std::vector<xcb_atom_t> atoms(std::size_t(targets->size()) / sizeof(xcb_atom_t));
        std::memcpy(atoms.data(), targets->constData(), atoms.size() * sizeof(xcb_atom_t));
        // The names asked for all at once: one trip to the display.
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        for (const xcb_atom_t atom : atoms) {
            if (atom != XCB_NONE)
                cookies.push_back(xcb_get_atom_name(_connection, atom));
        }
        QStringList names;
        for (const xcb_get_atom_name_cookie_t cookie : cookies) {
            const XcbPointer<xcb_get_atom_name_reply_t> name(
                xcb_get_atom_name_reply(_connection, cookie, nullptr));
            if (name) {
                names.append(QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                                 xcb_get_atom_name_name_length(name.get())));
            }
        }
        return names;
    }

    std::optional<QByteArray> data(const QString& mimeType, const QDeadlineTimer& deadline,
                                   const std::atomic<bool>& stop) override
    {
        if (!_usable)
            return QByteArray();
        const xcb_atom_t target = atom(mimeType.toLatin1());
        if (target == XCB_NONE)
            return QByteArray();
        return convert(target, deadline, stop);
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
            while (xcb_generic_event_t* event = xcb_poll_for_event(_connection)) {
                XcbPointer<xcb_generic_event_t> owned(event);
                if (wanted(std::uint8_t(event->response_type & 0x7f), owned.get()))
                    return owned;
            }
            if (xcb_connection_has_error(_connection) || stop || deadline.hasExpired())
                return nullptr;
            pollfd display{xcb_get_file_descriptor(_connection), POLLIN, 0};
            ::poll(&display, 1, int(std::clamp<qint64>(deadline.remainingTime(), 0, kLookMs)));
        }
    }

    // The owner's answer for the target: nullopt when none came in time; empty when it
    // refused.
    std::optional<QByteArray> convert(xcb_atom_t target, const QDeadlineTimer& deadline,
                                      const std::atomic<bool>& stop)
    {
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
            return std::nullopt;
        if (reinterpret_cast<xcb_selection_notify_event_t*>(notified.get())->property == XCB_NONE)
            return QByteArray();
        xcb_atom_t type = XCB_NONE;
        QByteArray answer = takeProperty(&type);
        if (type != _incr)
            return answer;
        // In parts: each written to the property once the last was taken, an empty one last.
        QByteArray whole;
        for (;;) {
            const XcbPointer<xcb_generic_event_t> part = waitFor(
                [this](std::uint8_t type, xcb_generic_event_t* event) {
                    const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    return type == XCB_PROPERTY_NOTIFY && change->window == _window
                           && change->atom == _property && change->state == XCB_PROPERTY_NEW_VALUE;
                },
                deadline, stop);
            if (!part)
                return std::nullopt;
            const QByteArray piece = takeProperty(&type);
            if (piece.isEmpty())
                return whole;
            whole.append(piece);
        }
    }

    // The property's value, read whole and deleted (which asks a part-wise answer for its
    // next part).
    QByteArray takeProperty(xcb_atom_t* type)
    {
        const XcbPointer<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(_connection,
                                   xcb_get_property(_connection, 1, _window, _property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                                   nullptr));
        *type = reply ? reply->type : XCB_NONE;
        if (!reply)
            return QByteArray();
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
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
