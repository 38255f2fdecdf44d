#include "platform/ui/FirstKeyView.h"

#include <QEvent>
#include <QWidget>

namespace platform {

FirstKeyView::FirstKeyView(QWidget* window, std::function<QWidget*()> firstKeyView)
    : QObject(window), _firstKeyView(std::move(firstKeyView))
{
    window->installEventFilter(this);
}

QWidget* FirstKeyView::window() const
{
    return static_cast<QWidget*>(parent());
}

QWidget* FirstKeyView::availableFirstKeyView() const
{
    QWidget* first = _firstKeyView ? _firstKeyView() : nullptr;
    if (!first || (first != window() && !window()->isAncestorOf(first)))
        return nullptr;
    return first->isVisible() && first->isEnabled() ? first : nullptr;
}

void FirstKeyView::startFromFirstKeyView()
{
    if (QWidget* first = availableFirstKeyView()) {
        // Inactive, the window keeps it as the widget its activation gives the keys to.
        first->setFocus(Qt::OtherFocusReason);
        return;
    }
    // None: the window's activation gives them to the first field in the tab order.
    if (QWidget* chosen = window()->focusWidget())
        chosen->clearFocus();
}

bool FirstKeyView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != parent())
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // A window the system shows again (restored from minimised) is still as it was.
        if (!event->spontaneous())
            startFromFirstKeyView();
        break;
    case QEvent::WindowActivate:
        // Sent before the activation gives the keys to the window's focus widget.
        if (const QWidget* chosen = window()->focusWidget();
            !chosen || !chosen->isVisible() || !chosen->isEnabled())
            startFromFirstKeyView();
        break;
    default: break;
    }
    return false;
}

} // namespace platform
