#pragma once

// The files later starts hand to the running program (SingleInstance). The program takes
// them at once, whatever it is doing (the start is told so and ends), and opens them once it
// can: not before its launch comes to the files it was started with (the launch's alerts, an
// AutoRecover offer, wait as long as the user leaves them), nor while an alert or panel of
// the whole program waits for the user (they would open behind it, and the alert for a file
// that cannot be opened would come over it). Those answered, the files open in the order
// they were handed. A window-modal sheet or panel holds only its own window: the files open
// in windows of their own meanwhile.
//
// A start without files asks for the program's front window: the alert or panel that waits
// for the user comes forward, else the front window.
//
// Main thread only.

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class HandedFiles : public QObject
{
public:
    explicit HandedFiles(QObject* parent = nullptr);

    // A later start's files (none: it asks for the front window).
    void hand(const QStringList& files);

    // The launch came to its files: those waiting are taken for it to open with its own,
    // and from now on `open` opens the files handed over and `bringForward` brings the front
    // window forward, as soon as nothing holds them.
    QStringList launched(std::function<void(const QStringList&)> open,
                         std::function<void()> bringForward);

    // The files that wait, in the order handed.
    QStringList waiting() const { return _waiting; }

    // The alert or panel of the whole program that waits for the user, if one shows: a
    // window modal to the application, or a window-modal one with no window under it.
    static QWidget* applicationModalWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens what waits unless something holds it; else waits until that goes.
    void openWaiting();
    void watch(QWidget* holder);

    QStringList _waiting;
    bool _launched = false;
    std::function<void(const QStringList&)> _open;
    std::function<void()> _bringForward;
    // The window the files wait for, watched until it hides or goes.
    QPointer<QWidget> _holder;
};
