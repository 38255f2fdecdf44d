#pragma once

// Another program dragging onto a window of this one, as a file manager, a browser or any
// drag source on the display does: a client of the display of its own, on a thread of its
// own, speaking the display's drag protocol (version 5) to the window under the pointer.
// It offers its data under MIME types, moves the pointer over the window through the given
// points (each answered before the next), lets go at the last one when the window accepted
// it there (leaves otherwise), hands over the data asked for (or, as a program that hangs
// or is killed, never, or its first half in parts and then ends), and keeps what the window
// answered.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPoint>

#include <xcb/xcb.h>

#include <atomic>
#include <thread>

class OtherProgramDrag
{
public:
    struct Offer
    {
        QByteArray mimeType;
        QByteArray data;
    };

    // What the window answered; each set once the window said it.
    struct Answer
    {
        bool acceptedOver = false; // the last position's answer
        QByteArray actionOver;     // its action ("XdndActionCopy")
        bool finished = false;     // the drop's end was told
        bool taken = false;        // ... as taken
        QByteArray actionTaken;
        QList<QByteArray> asked; // the types whose data it asked for
        bool ended = false;      // the drag is over: finished, left, or the display gone
    };

    // How it hands the data asked for over: whole at once; never (it answers no request
    // for data, as a program that hangs); or in parts, of which it hands over the first,
    // half the data, and then ends (its connection to the display closed, as a program
    // killed while it hands its data over).
    enum class Handing { Whole, Never, EndsHalfway };

    // Drags the offers onto the top-level `window` through `path` (points of the display),
    // letting go at the last, proposing `action` ("XdndActionCopy").
    OtherProgramDrag(xcb_window_t window, QList<QPoint> path, QList<Offer> offers,
                     QByteArray action = "XdndActionCopy", Handing handing = Handing::Whole);
    ~OtherProgramDrag();
    OtherProgramDrag(const OtherProgramDrag&) = delete;
    OtherProgramDrag& operator=(const OtherProgramDrag&) = delete;

    // False when the display could not be reached.
    bool connected() const { return _connection && !xcb_connection_has_error(_connection); }
    Answer answer() const;

private:
    void run();
    // The next event, or nullptr after a moment without one (or when told to stop).
    xcb_generic_event_t* nextEvent();
    // Waits for the window's message of that type, answering requests for the data
    // meanwhile; false when the drag is to end without it.
    bool awaitMessage(xcb_atom_t type, xcb_client_message_event_t* message);
    void handOver(const xcb_selection_request_event_t& request);
    // The requestor took what its property held: the next part, or the end.
    void partTaken(const xcb_property_notify_event_t& taken);
    void send(xcb_atom_t type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
              std::uint32_t d4);
    xcb_atom_t atom(const QByteArray& name) const;
    QByteArray nameOf(xcb_atom_t atom) const;
    xcb_timestamp_t serverTime();

    xcb_connection_t* _connection = nullptr;
    xcb_window_t _source = XCB_NONE;
    xcb_window_t _target;
    QList<QPoint> _path;
    QList<Offer> _offers;
    QList<xcb_atom_t> _types;
    QByteArray _action;
    Handing _handing;
    // An answer handed over in parts: where it goes, and the part to hand over next.
    xcb_window_t _partsTo = XCB_NONE;
    xcb_atom_t _partsProperty = XCB_NONE;
    xcb_atom_t _partsType = XCB_NONE;
    QByteArray _nextPart;
    mutable QMutex _guard;
    Answer _answer;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};
