#pragma once

// A progress window: a title, a message, and a bar from 0 to a maximum, or an
// indeterminate one. Started on a document window it is a sheet of that window; without
// one it is a small window of its own. Each change redraws the window at once, so work that
// runs on the main thread and keeps the event loop from running still shows how far it is.
//
// startProgressWindowWithTitle() hands out a window that lives until endProgressWindow();
// callers that get none go on without one.
//
// Work that runs on a worker thread instead is an operation its controller owns: the
// controller shows the window, gives it a Cancel button (setCancelAction()), sets the bar
// as the work tells it how far it is, and ends the window when the work has stopped; the
// event loop runs meanwhile. Should the window it is a sheet of close, the controller moves
// it (moveToWindow()).
//
// Tests watch progress through a monitor set for the process: it sees every window's state
// after each change.

#include "platform/core/VeltrinPlatformExport.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace platform {

class VELTRIN_PLATFORM_EXPORT ProgressWindow
{
public:
    enum class Change { Started, Value, Message, Indeterminate, Ended };
    using Monitor = std::function<void(const ProgressWindow& window, Change change)>;

    // nullptr when no window can be shown (no application with a screen).
    static ProgressWindow* startProgressWindowWithTitle(const QString& title, double maximum,
                                                        QWidget* documentWindow);

    void setValue(double value);
    void setMessage(const QString& message);
    void setIndeterminate(bool indeterminate);
    // Closes the window; the object is gone after the call.
    void endProgressWindow();

    QString title() const { return _title; }
    double maximum() const { return _maximum; }
    double value() const { return _value; }
    QString message() const { return _message; }
    bool isIndeterminate() const { return _indeterminate; }
    // Whether the window has a Cancel button.
    bool isCancellable() const;
    // Gives the window a Cancel button, which Escape and the window's close box press too:
    // `cancel` runs once, when the user first chooses it; the window stays until the work
    // has stopped and it is ended.
    void setCancelAction(std::function<void()> cancel);
    // The window it is a sheet of goes on answering (its menus, Quit among them), for work
    // that leaves that window alone, as the opening of another document does; it stays
    // in front of that window.
    void setLeavesWindowAnswering();
    // The window shown as a sheet of another document window, or as a window of its own
    // (nullptr), with what it shows.
    void moveToWindow(QWidget* documentWindow);
    // The window it is a sheet of; nullptr for a window of its own.
    QWidget* documentWindow() const;
    // The progress window itself while it shows; nullptr while it does not (yet).
    QWidget* shownWindow() const;
    // Brings the window forward, with the window it is a sheet of.
    void bringForward();

    static void setMonitor(Monitor monitor);

private:
    struct Widgets;
    ProgressWindow(const QString& title, double maximum, QWidget* documentWindow);
    ~ProgressWindow();
    void changed(Change change);
    void showState();
    void makeDialog(QWidget* documentWindow);
    void dropDialog();
    void addCancelButton();

    QString _title;
    double _maximum;
    double _value = 0;
    QString _message;
    bool _indeterminate = false;
    std::unique_ptr<Widgets> _widgets;
};

} // namespace platform
