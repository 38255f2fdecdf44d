#include "platform/ui/ModalsInFront.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {

// The one watch of the process (the application's child), and the modal windows shown,
// oldest first.
QPointer<ModalsInFront> installed;
QList<QPointer<QWidget>>& shownModals()
{
    static QList<QPointer<QWidget>> modals;
    return modals;
}

bool isWatchedWindow(const QWidget* widget)
{
    if (!widget || !widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop: return false;
    default: return true;
    }
}

// The window that holds the widget as a child window (its parent widget's window), else
// nullptr.
QWidget* parentWindowOf(const QWidget* window)
{
    const QWidget* parent = window->parentWidget();
    return parent ? parent->window() : nullptr;
}

// Whether `window` is `ancestor` or one of its child windows, however deep.
bool isWithin(const QWidget* window, const QWidget* ancestor)
{
    for (const QWidget* w = window; w; w = parentWindowOf(w)) {
        if (w == ancestor)
            return true;
    }
    return false;
}

bool blocks(const QWidget* modal, const QWidget* window)
{
    if (!modal->isVisible() || !modal->isModal() || isWithin(window, modal))
        return false;
    if (modal->windowModality() == Qt::ApplicationModal)
        return true;
    // A sheet blocks the window it is on and the windows above that one.
    for (const QWidget* w = parentWindowOf(modal); w; w = parentWindowOf(w)) {
        if (w == window)
            return true;
    }
    return false;
}

// Raises and activates the window a turn later: after the window system has placed and
// activated what it was showing or activating now.
void bringForward(QWidget* window)
{
    QTimer::singleShot(0, window, [window] {
        if (!window->isVisible())
            return;
        window->raise();
        window->activateWindow();
    });
}

} // namespace

ModalsInFront::ModalsInFront() = default;

void ModalsInFront::install()
{
    if (installed || !qApp)
        return;
    installed = new ModalsInFront;
    installed->setParent(qApp);
    qApp->installEventFilter(installed);
}

void ModalsInFront::uninstall()
{
    delete installed.data();
    shownModals().clear();
}

bool ModalsInFront::isInstalled()
{
    return !installed.isNull();
}

QWidget* ModalsInFront::blockerOf(const QWidget* window)
{
    const QList<QPointer<QWidget>>& modals = shownModals();
    for (auto it = modals.crbegin(); it != modals.crend(); ++it) {
        // A modal window is blocked only by those shown after it: the last one shown takes
        // the input, and one shown before it brought forward would hide it.
        if (*it == window)
            return nullptr;
        if (*it && blocks(*it, window))
            return *it;
    }
    // Modal windows shown before the watch began.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && blocks(modal, window))
        return modal;
    return nullptr;
}

bool ModalsInFront::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!isWatchedWindow(window))
        return false;
    QList<QPointer<QWidget>>& modals = shownModals();
    if (type == QEvent::Hide) {
        modals.removeIf(
            [window](const QPointer<QWidget>& modal) { return !modal || modal == window; });
        return false;
    }
    if (type == QEvent::Show && window->isModal()) {
        modals.removeIf(
            [window](const QPointer<QWidget>& modal) { return !modal || modal == window; });
        modals.append(window);
        // In front where the user is: a sheet on a window behind another one the user works
        // in stays with its window (it comes when that window is activated).
        const QWidget* active = QApplication::activeWindow();
        if (!active || blocks(window, active))
            bringForward(window);
    }
    if (QWidget* blocker = blockerOf(window))
        bringForward(blocker);
    return false;
}

} // namespace platform
