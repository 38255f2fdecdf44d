#pragma once

// Another program holding the clipboard on the display, as a program the user copied in
// does: a client of the display of its own, on a thread of its own, owning the CLIPBOARD
// selection and handing its data over, whole, under the MIME types it offers, to whoever
// asks, until it is gone.

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <xcb/xcb.h>

#include <atomic>
#include <thread>

class OtherProgramClipboard
{
public:
    struct Offer
    {
        QByteArray mimeType;
        QByteArray data;
    };

    explicit OtherProgramClipboard(QList<Offer> offers);
    ~OtherProgramClipboard();
    OtherProgramClipboard(const OtherProgramClipboard&) = delete;
    OtherProgramClipboard& operator=(const OtherProgramClipboard&) = delete;

    // Whether it holds the clipboard (false when the display could not be reached).
    bool owns() const { return _owns; }
    // The types whose data it was asked for.
    QList<QByteArray> asked() const;

private:
    void run();
    void handOver(const xcb_selection_request_event_t& request);
    xcb_atom_t atom(const QByteArray& name) const;

    xcb_connection_t* _connection = nullptr;
    xcb_window_t _window = XCB_NONE;
    QList<Offer> _offers;
    QList<xcb_atom_t> _types;
    xcb_atom_t _targets = XCB_NONE;
    bool _owns = false;
    mutable QMutex _guard;
    QList<QByteArray> _asked;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};
