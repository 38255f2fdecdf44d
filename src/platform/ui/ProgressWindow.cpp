#include "platform/ui/ProgressWindow.h"

#include "platform/core/Strings.h"
#include "platform/ui/WindowController.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

ProgressWindow::Monitor& monitor()
{
    static ProgressWindow::Monitor instance;
    return instance;
}

// The bar counts in thousandths of the maximum, so real values show smoothly.
constexpr int BarSteps = 1000;

// The keys of a progress window: the window has the keyboard while it is up, and neither
// the menu bar's keys (window shortcuts of the document's window) nor the program's reach it
// on their own. The program's keys (Quit, New, Open) are the window's shortcuts; a menu key
// that is none of them goes to the main window's menus: they run while that window goes on
// answering (an open), and while the window waits for the work (a save, an export) the
// document's commands say why they wait (WindowController::refusesWhileBusy()).
class ProgressKeys : public QObject
{
public:
    explicit ProgressKeys(QDialog* dialog) : QObject(dialog)
    {
        WindowController::takeProgramKeysIn(dialog);
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // (The window's focused button passes on the keys it does not take.)
        if (event->type() == QEvent::KeyPress
            && WindowController::performKeyEquivalentInMainWindow(static_cast<QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

struct ProgressWindow::Widgets
{
    QPointer<QDialog> dialog;
    QLabel* message = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancel = nullptr;
    // What Cancel runs, and whether the user chose it.
    std::function<void()> cancelAction;
    bool cancelled = false;
    // Whether the window it is a sheet of goes on answering (setLeavesWindowAnswering()).
    bool leavesWindowAnswering = false;
    ProgressKeys* keys = nullptr;
};

void ProgressWindow::setMonitor(Monitor newMonitor)
{
    monitor() = std::move(newMonitor);
}

ProgressWindow* ProgressWindow::startProgressWindowWithTitle(const QString& title, double maximum,
                                                             QWidget* documentWindow)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())
        || !QGuiApplication::primaryScreen())
        return nullptr;
    auto* window = new ProgressWindow(title, maximum, documentWindow);
    window->changed(Change::Started);
    return window;
}

ProgressWindow::ProgressWindow(const QString& title, double maximum, QWidget* documentWindow)
    : _title(title), _maximum(maximum), _widgets(std::make_unique<Widgets>())
{
    makeDialog(documentWindow);
}

void ProgressWindow::makeDialog(QWidget* documentWindow)
{
    QWidget* parent = documentWindow ? documentWindow->window() : nullptr;
    auto* dialog = new QDialog(parent, parent ? Qt::Sheet : Qt::Dialog);
    dialog->setWindowTitle(_title);
    dialog->setWindowModality(parent && !_widgets->leavesWindowAnswering ? Qt::WindowModal
                                                                         : Qt::NonModal);
    auto* layout = new QVBoxLayout(dialog);
    _widgets->message = new QLabel(dialog);
    // Names in the message are the user's: shown as they are, never as markup.
    _widgets->message->setTextFormat(Qt::PlainText);
    _widgets->message->setMinimumWidth(320);
    _widgets->bar = new QProgressBar(dialog);
    _widgets->bar->setTextVisible(false);
    _widgets->bar->setRange(0, BarSteps);
    layout->addWidget(_widgets->message);
    layout->addWidget(_widgets->bar);
    _widgets->keys = new ProgressKeys(dialog);
    _widgets->cancel = nullptr;
    _widgets->dialog = dialog;
    if (_widgets->cancelAction)
        addCancelButton();
    showState();
    dialog->adjustSize();
    dialog->show();
    dialog->repaint();
}

ProgressWindow::~ProgressWindow()
{
    dropDialog();
}

void ProgressWindow::dropDialog()
{
    // Gone once control is back in the event loop: the work may end from a key or a click
    // in the window itself (Quit), whose event is still being handled.
    if (QDialog* dialog = _widgets->dialog) {
        // (Nothing it still sends reaches this object.)
        dialog->disconnect();
        for (QDialogButtonBox* buttons : dialog->findChildren<QDialogButtonBox*>())
            buttons->disconnect();
        dialog->hide();
        dialog->deleteLater();
    }
    _widgets->dialog = nullptr;
    _widgets->keys = nullptr;
}

void ProgressWindow::showState()
{
    if (!_widgets->dialog)
        return;
    _widgets->message->setText(_message);
    if (_indeterminate) {
        _widgets->bar->setRange(0, 0);
    } else {
        _widgets->bar->setRange(0, BarSteps);
        const double fraction = _maximum > 0 ? std::clamp(_value / _maximum, 0.0, 1.0) : 0.0;
        _widgets->bar->setValue(int(std::lround(fraction * BarSteps)));
    }
}

void ProgressWindow::changed(Change change)
{
    if (_widgets->dialog) {
        showState();
        _widgets->dialog->repaint();
    }
    if (monitor())
        monitor()(*this, change);
}

bool ProgressWindow::isCancellable() const
{
    return _widgets->cancel;
}

void ProgressWindow::setCancelAction(std::function<void()> cancel)
{
    _widgets->cancelAction = std::move(cancel);
    if (_widgets->dialog && !_widgets->cancel)
        addCancelButton();
}

void ProgressWindow::addCancelButton()
{
    QDialog* dialog = _widgets->dialog;
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* button = buttons->addButton(
        LocalizedString(QStringLiteral("Cancel"), QStringLiteral("DialogStrings")),
        QDialogButtonBox::RejectRole);
    _widgets->cancel = button;
    button->setEnabled(!_widgets->cancelled);
    dialog->layout()->addWidget(buttons);
    // Escape and the window's close box cancel too; the window stays until the work has
    // stopped.
    Widgets* widgets = _widgets.get();
    const auto cancelled = [widgets, button] {
        button->setEnabled(false);
        if (!std::exchange(widgets->cancelled, true))
            widgets->cancelAction();
    };
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, cancelled);
    QObject::connect(dialog, &QDialog::rejected, dialog, [dialog, cancelled] {
        cancelled();
        dialog->show();
    });
    dialog->adjustSize();
}

void ProgressWindow::setLeavesWindowAnswering()
{
    if (std::exchange(_widgets->leavesWindowAnswering, true) || !_widgets->dialog)
        return;
    // (A shown window takes another modality only once shown again.)
    QDialog* dialog = _widgets->dialog;
    const bool shown = dialog->isVisible();
    dialog->hide();
    dialog->setWindowModality(Qt::NonModal);
    if (shown)
        dialog->show();
}

QWidget* ProgressWindow::documentWindow() const
{
    return _widgets->dialog ? _widgets->dialog->parentWidget() : nullptr;
}

QWidget* ProgressWindow::shownWindow() const
{
    QDialog* dialog = _widgets->dialog;
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

void ProgressWindow::moveToWindow(QWidget* documentWindow)
{
    // Made again where it goes: a sheet cannot become a window of its own in place.
    dropDialog();
    makeDialog(documentWindow);
}

void ProgressWindow::bringForward()
{
    QDialog* dialog = _widgets->dialog;
    if (!dialog)
        return;
    if (QWidget* parent = dialog->parentWidget()) {
        parent->show();
        parent->raise();
        parent->activateWindow();
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void ProgressWindow::setValue(double value)
{
    _value = value;
    changed(Change::Value);
}

void ProgressWindow::setMessage(const QString& message)
{
    _message = message;
    changed(Change::Message);
}

void ProgressWindow::setIndeterminate(bool indeterminate)
{
    _indeterminate = indeterminate;
    changed(Change::Indeterminate);
}

void ProgressWindow::endProgressWindow()
{
    if (monitor())
        monitor()(*this, Change::Ended);
    delete this;
}

} // namespace platform
