/*
 * Collects file lists handed to the running program and passes them to the launch's open callback
 * once `launched` has run and no application-modal window shows. Until then they accumulate in
 * `_waiting`. While such a window shows, it is watched, and `openWaiting` retries on the next
 * event-loop turn after it hides or is destroyed.
 */
#include "app/HandedFiles.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

HandedFiles::HandedFiles(QObject* parent) : QObject(parent)
{}

QWidget* HandedFiles::applicationModalWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->isModal())
            continue;
        // A window-modal window with no parent widget has no window under it, so it blocks the
        // whole program just as an application-modal one does.
        if (window->windowModality() == Qt::ApplicationModal || !window->parentWidget())
            return window;
    }
    return nullptr;
}

void HandedFiles::hand(const QStringList& files)
{
    if (files.isEmpty()) {
        // What waits for the user comes forward: an alert of the launch, else the front
        // window once there is one.
        if (QWidget* holder = applicationModalWindow()) {
            holder->raise();
            holder->activateWindow();
        } else if (_launched && _bringForward) {
            _bringForward();
        }
        return;
    }
    // Appended, so files handed before launch or while a modal waits open in the order handed.
    _waiting << files;
    openWaiting();
}

QStringList HandedFiles::launched(std::function<void(const QStringList&)> open,
                                  std::function<void()> bringForward)
{
    _launched = true;
    _open = std::move(open);
    _bringForward = std::move(bringForward);
    // Returns the waiting files and empties the list, so `openWaiting` never opens them a second
    // time.
    return std::exchange(_waiting, {});
}

void HandedFiles::openWaiting()
{
    if (!_launched || _waiting.isEmpty())
        return;
    if (QWidget* holder = applicationModalWindow()) {
        watch(holder);
        return;
    }
    if (_open)
        _open(std::exchange(_waiting, {}));
}

void HandedFiles::watch(QWidget* holder)
{
    // Already watched: skipping avoids a second filter and connection.
    if (_holder == holder)
        return;
    if (_holder) {
        _holder->removeEventFilter(this);
        disconnect(_holder, &QObject::destroyed, this, nullptr);
    }
    _holder = holder;
    holder->installEventFilter(this);
    // (Its going, as well as its hiding, lets the files go on: the turn after, once the
    // call that showed it has its answer.)
    connect(holder, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(this, &HandedFiles::openWaiting, Qt::QueuedConnection);
    });
}

bool HandedFiles::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _holder && event->type() == QEvent::Hide) {
        _holder->removeEventFilter(this);
        disconnect(_holder, &QObject::destroyed, this, nullptr);
        _holder = nullptr;
        // Queued so the hide finishes first; if another modal window then shows, `openWaiting`
        // watches that one instead.
        QMetaObject::invokeMethod(this, &HandedFiles::openWaiting, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
