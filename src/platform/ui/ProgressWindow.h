#pragma once

// A progress window for work that runs on the main thread: a title, a message, and a bar
// from 0 to a maximum, or an indeterminate one. Started on a document window it is a sheet
// of that window; without one it is a small window of its own. Each change redraws the
// window at once, since the work that drives it keeps the event loop from running.
//
// startProgressWindowWithTitle() hands out a window that lives until endProgressWindow();
// callers that get none go on without one.
//
// runWithCancel() is for work that runs on a worker thread instead: the window, with a
// Cancel button, shows how far the work is while the program goes on answering.
//
// Tests watch progress through a monitor set for the process: it sees every window's state
// after each change.

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QWidget;

namespace platform {

// The domain of the error of work the user cancelled (runWithCancel()): a failure nobody is
// told of.
inline const QString CancelledErrorDomain = QStringLiteral("CancelledErrorDomain");

class ProgressWindow
{
public:
    enum class Change { Started, Value, Message, Indeterminate, Ended };
    using Monitor = std::function<void(const ProgressWindow& window, Change change)>;

    // What work run by runWithCancel() is told, from its own thread.
    class Work
    {
    public:
        // How far the work is, from 0 to 1.
        void setFraction(double fraction) { _fraction.store(fraction); }
        double fraction() const { return _fraction.load(); }
        // Whether the user cancelled: the work stops as soon as it can.
        bool isCancelled() const { return _cancelled.load(); }
        void cancel() { _cancelled.store(true); }

    private:
        std::atomic<double> _fraction{0.0};
        std::atomic<bool> _cancelled{false};
    };

    // Runs `work` on a worker thread with a progress window titled `title` (a sheet on
    // `documentWindow` when given) showing `message`, a bar and a Cancel button, the event
    // loop running meanwhile, so every window goes on answering; returns once the work has
    // returned: true when it ran to its end, false when the user cancelled it (the window's
    // Cancel, or Escape). Without a screen the work runs on the calling thread, unseen.
    // Given no window, the window of the command under way (setCommandWindow()) is taken.
    static bool runWithCancel(const QString& title, const QString& message, QWidget* documentWindow,
                              const std::function<void(Work&)>& work);
    // The window the command under way was chosen in, for work it starts that is given no
    // window (the Open command sets it while the documents chosen are read); nullptr when
    // none.
    static void setCommandWindow(QWidget* window);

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
    // Whether the window has a Cancel button (runWithCancel(), addCancelButton()).
    bool isCancellable() const;
    // Gives the window a Cancel button (Escape and the close box do the same), which calls
    // `cancel`; the window stays until it is ended.
    void addCancelButton(std::function<void()> cancel);

    static void setMonitor(Monitor monitor);

private:
    struct Widgets;
    ProgressWindow(const QString& title, double maximum, QWidget* documentWindow);
    ~ProgressWindow();
    void changed(Change change);

    QString _title;
    double _maximum;
    double _value = 0;
    QString _message;
    bool _indeterminate = false;
    std::unique_ptr<Widgets> _widgets;
};

} // namespace platform
