#include "platform/ui/Alert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

Alert::Responder& responder()
{
    static Alert::Responder instance;
    return instance;
}

QString shown(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// The informative text, as plain text like the message (the box makes its label when the
// text first comes).
void setInformativeText(QMessageBox* box, const QString& text)
{
    box->setInformativeText(shown(text));
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

const char* const popUpChanged = "popUpChanged";

// The pop-up menu and its label, in a row above the buttons (the box lays out its own
// parts in a grid, the buttons in its last row).
void addPopUp(QMessageBox* box, const Alert& alert)
{
    auto* row = new QWidget(box);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(alert.popUpTitle, row);
    label->setTextFormat(Qt::PlainText);
    auto* menu = new QComboBox(row);
    menu->setObjectName(QStringLiteral("AlertPopUp"));
    menu->addItems(alert.popUpItems);
    menu->setCurrentIndex(alert.popUpSelected);
    label->setBuddy(menu);
    layout->addWidget(label);
    layout->addWidget(menu);
    layout->addStretch();
    QObject::connect(menu, &QComboBox::activated, box,
                     [box, chosen = alert.popUpSelected](int item) {
                         if (item == chosen)
                             return;
                         box->setProperty(popUpChanged, true);
                         box->done(Alert::PopUpChangedReturn);
                     });
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    auto* buttons = box->findChild<QDialogButtonBox*>();
    const int index = grid && buttons ? grid->indexOf(buttons) : -1;
    if (index < 0) {
        box->layout()->addWidget(row);
        return;
    }
    int line = 0, column = 0, lines = 0, columns = 0;
    grid->getItemPosition(index, &line, &column, &lines, &columns);
    grid->removeWidget(buttons);
    grid->addWidget(row, line, column, 1, columns);
    grid->addWidget(buttons, line + 1, column, lines, columns);
}

// The message box of the alert; the buttons are added in order, so the first is the
// default one. Its texts are plain text: they name files and hold what users typed, which
// the box would otherwise take for markup where it looks like some ("Budget <u>2027</u>").
QMessageBox* makeBox(const Alert& alert, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setIcon(alert.style == Alert::Critical        ? QMessageBox::Critical
                 : alert.style == Alert::Informational ? QMessageBox::Information
                                                       : QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(shown(alert.messageText));
    setInformativeText(box, alert.informativeTextWhenChecked(alert.suppressionButtonChecked));
    const QStringList titles =
        alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
    for (int i = 0; i < titles.size() && i < 3; ++i) {
        QPushButton* button = box->addButton(titles[i], QMessageBox::AcceptRole);
        button->setProperty("returnCode", Alert::FirstButtonReturn + i);
        if (i == 0)
            box->setDefaultButton(button);
        if (i == alert.cancelButton)
            box->setEscapeButton(button);
    }
    if (alert.showsSuppressionButton) {
        auto* check = new QCheckBox(alert.suppressionButtonTitle.isEmpty()
                                        ? QStringLiteral("Do not show this message again")
                                        : alert.suppressionButtonTitle);
        check->setChecked(alert.suppressionButtonChecked);
        box->setCheckBox(check);
        if (alert.informativeTextForCheckBox)
            QObject::connect(check, &QCheckBox::toggled, box,
                             [box, textFor = alert.informativeTextForCheckBox](bool checked) {
                                 setInformativeText(box, textFor(checked));
                             });
    }
    if (!alert.popUpItems.isEmpty())
        addPopUp(box, alert);
    return box;
}

Alert::Response responseOf(const QMessageBox& box, int cancelButton)
{
    Alert::Response response;
    const QAbstractButton* clicked = box.clickedButton();
    const int dismissed = Alert::FirstButtonReturn + std::max(cancelButton, 0);
    response.returnCode = box.property(popUpChanged).toBool() ? Alert::PopUpChangedReturn
                          : clicked ? clicked->property("returnCode").toInt()
                                    : dismissed;
    response.suppressed = box.checkBox() && box.checkBox()->isChecked();
    if (const auto* menu = box.findChild<QComboBox*>(QStringLiteral("AlertPopUp")))
        response.popUpSelected = menu->currentIndex();
    return response;
}

} // namespace

QString Alert::informativeTextWhenChecked(bool checked) const
{
    return informativeTextForCheckBox ? informativeTextForCheckBox(checked) : informativeText;
}

void Alert::setResponder(Responder newResponder)
{
    responder() = std::move(newResponder);
}

void Alert::beginSheetModalForWindow(QWidget* window, Handler handler) const
{
    if (responder()) {
        const Response response = responder()(*this, window);
        if (handler)
            handler(response);
        return;
    }
    if (!window) {
        const Response response = runModal();
        if (handler)
            handler(response);
        return;
    }
    QWidget* const sheetWindow = window->window();
    QMessageBox* box = makeBox(*this, sheetWindow);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, handler, cancel = cancelButton](int) {
        if (handler)
            handler(responseOf(*box, cancel));
    });
    // A window shows one sheet at a time: an alert begun while another is on the window (or
    // waiting for it) comes once that one has ended, rather than stacked over it, where it
    // would hide the first and take its keys.
    static QHash<QWidget*, QPointer<QMessageBox>> lastSheets;
    if (!lastSheets.contains(sheetWindow))
        QObject::connect(sheetWindow, &QObject::destroyed,
                         [sheetWindow] { lastSheets.remove(sheetWindow); });
    QPointer<QMessageBox>& last = lastSheets[sheetWindow];
    if (last)
        QObject::connect(
            last, &QMessageBox::finished, box, [box] { box->open(); }, Qt::QueuedConnection);
    else
        box->open();
    last = box;
}

Alert::Response Alert::runModal() const
{
    if (responder())
        return responder()(*this, nullptr);
    QMessageBox* box = makeBox(*this, nullptr);
    box->exec();
    const Response response = responseOf(*box, cancelButton);
    delete box;
    return response;
}

} // namespace platform
