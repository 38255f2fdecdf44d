#include "platform/ui/ProgressWindow.h"

#include "platform/core/Strings.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

ProgressWindow::Monitor& monitor()
{
    static ProgressWindow::Monitor instance;
    return instance;
}

QPointer<QWidget>& commandWindow()
{
    static QPointer<QWidget> window;
    return window;
}

// The bar counts in thousandths of the maximum, so real values show smoothly.
constexpr int BarSteps = 1000;

} // namespace

struct ProgressWindow::Widgets
{
    QPointer<QDialog> dialog;
    QLabel* message = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancel = nullptr;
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
    QWidget* parent = documentWindow ? documentWindow->window() : nullptr;
    auto* dialog = new QDialog(parent, parent ? Qt::Sheet : Qt::Dialog);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
    auto* layout = new QVBoxLayout(dialog);
    _widgets->message = new QLabel(dialog);
    _widgets->message->setMinimumWidth(320);
    _widgets->bar = new QProgressBar(dialog);
    _widgets->bar->setTextVisible(false);
    _widgets->bar->setRange(0, BarSteps);
    layout->addWidget(_widgets->message);
    layout->addWidget(_widgets->bar);
    _widgets->dialog = dialog;
    dialog->show();
    dialog->repaint();
}

ProgressWindow::~ProgressWindow()
{
    delete _widgets->dialog.data();
}

void ProgressWindow::changed(Change change)
{
    if (_widgets->dialog) {
        _widgets->message->setText(_message);
        if (_indeterminate) {
            _widgets->bar->setRange(0, 0);
        } else {
            _widgets->bar->setRange(0, BarSteps);
            const double fraction = _maximum > 0 ? std::clamp(_value / _maximum, 0.0, 1.0) : 0.0;
            _widgets->bar->setValue(int(std::lround(fraction * BarSteps)));
        }
        _widgets->dialog->repaint();
    }
    if (monitor())
        monitor()(*this, change);
}

bool ProgressWindow::isCancellable() const
{
    return _widgets->cancel;
}

void ProgressWindow::addCancelButton(std::function<void()> cancel)
{
    QDialog* dialog = _widgets->dialog;
    if (!dialog)
        return;
    auto* buttons = new QDialogButtonBox(dialog);
    _widgets->cancel = buttons->addButton(
        LocalizedString(QStringLiteral("Cancel"), QStringLiteral("DialogStrings")),
        QDialogButtonBox::RejectRole);
    dialog->layout()->addWidget(buttons);
    QPushButton* button = _widgets->cancel;
    // Escape and the window's close box cancel too; the window stays until the work has
    // stopped.
    const auto cancelled = [button, cancel] {
        button->setEnabled(false);
        cancel();
    };
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, cancelled);
    QObject::connect(dialog, &QDialog::rejected, dialog, [dialog, cancelled] {
        cancelled();
        dialog->show();
    });
    dialog->adjustSize();
}

void ProgressWindow::setCommandWindow(QWidget* window)
{
    commandWindow() = window;
}

bool ProgressWindow::runWithCancel(const QString& title, const QString& message,
                                   QWidget* documentWindow, const std::function<void(Work&)>& work)
{
    Work told;
    ProgressWindow* window = startProgressWindowWithTitle(
        title, 1.0, documentWindow ? documentWindow : commandWindow().data());
    if (!window) {
        work(told);
        return !told.isCancelled();
    }
    window->setMessage(message);
    window->addCancelButton([&told] { told.cancel(); });
    QEventLoop loop;
    QTimer shown;
    shown.setInterval(100);
    QObject::connect(&shown, &QTimer::timeout, &loop, [window, &told] {
        if (told.fraction() != window->value())
            window->setValue(told.fraction());
    });
    std::unique_ptr<QThread> thread(QThread::create([&work, &told] { work(told); }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    thread->start();
    shown.start();
    loop.exec();
    thread->wait();
    const bool cancelled = told.isCancelled();
    if (!cancelled)
        window->setValue(told.fraction());
    window->endProgressWindow();
    return !cancelled;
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
