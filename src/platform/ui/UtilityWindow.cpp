/*
 * Builds a frameless tool window whose content view sits inside a one-pixel margin that paintEvent
 * fills with a border, whose keys start at the named first key view, and whose menu keys, typed
 * into its fields or reaching the window itself, run the main window controller's menu items
 * first.
 */
#include "platform/ui/UtilityWindow.h"

#include "platform/ui/FirstKeyView.h"
#include "platform/ui/WindowController.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace platform {

UtilityWindow::UtilityWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), _contentView(new QWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    // The one-pixel margin leaves room for the border that paintEvent draws around the content
    // view.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(_contentView);
    new FirstKeyView(this, [this] { return _firstKeyView.data(); });
    WindowController::forwardMenuKeysFromFields(this);
}

UtilityWindow::~UtilityWindow() = default;

void UtilityWindow::setFrame(const QRect& frame)
{
    setGeometry(frame);
}

void UtilityWindow::attachToWindow(QWidget* parent)
{
    QWidget* window = parent ? parent->window() : nullptr;
    if (window && parentWidget() != window) {
        const QRect frame = geometry();
        // setParent hides the window and may move it, so the saved frame is put back and show()
        // below brings it back.
        setParent(window, windowFlags());
        setGeometry(frame);
    }
    show();
    raise();
}

void UtilityWindow::detachFromWindow()
{
    hide();
}

void UtilityWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Dark));
    // The rectangle is shrunk by one so the outline stays inside: a 100×50 window gets a border
    // from (0,0) to (99,49).
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void UtilityWindow::keyPressEvent(QKeyEvent* event)
{
    if (WindowController::performKeyEquivalentInMainWindow(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

} // namespace platform
