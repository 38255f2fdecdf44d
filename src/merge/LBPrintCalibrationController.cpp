/*
 * Runs the printer calibration dialog. At construction it loads a working copy of the stored
 * calibration array once, then edits it per printer through the popup and two offset fields. Only
 * Save or Print Test Page write it back to user defaults. The fields show the negated stored
 * point, and saveCurrentAdjustments() folds them back under _printerName (the printer whose values
 * are on screen), so it must run before _printerName changes or the array is written. Cancel
 * writes nothing, and each button hides the dialog and then calls back the MergeServices given to
 * beginSheetForWindowController(), if any.
 */
#include "merge/LBPrintCalibrationController.h"

#include "merge/LBSheet.h"
#include "platform/core/TextForms.h"
#include "platform/core/UserDefaults.h"
#include "window/MergeServices.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Keys of each entry map in the calibration array: the printer's name and its adjustment as a
// point string.
const QString kPrinterName = QStringLiteral("printerName");
const QString kPrinterAdjustment = QStringLiteral("printerAdjustment");

// Values outside ±144 are clamped; one decimal, half-point steps.
QDoubleSpinBox* offsetField()
{
    auto* field = new QDoubleSpinBox;
    field->setRange(-144.0, 144.0);
    field->setDecimals(1);
    field->setSingleStep(0.5);
    field->setSuffix(QStringLiteral(" pt"));
    return field;
}

} // namespace

LBPrintCalibrationController::LBPrintCalibrationController(const QStringList& printers,
                                                           QObject* parent)
    : QObject(parent)
{
    // Created without a parent, so the destructor deletes it; the layout set on it below gives it
    // every other widget.
    _calibrationWindow = new QDialog;
    _calibrationWindow->setWindowTitle(tr("Printer Calibration"));
    _printerPopup = new QComboBox;
    _horizontalField = offsetField();
    _verticalField = offsetField();
    auto* form = new QFormLayout;
    form->addRow(tr("Printer:"), _printerPopup);
    form->addRow(tr("Horizontal:"), _horizontalField);
    form->addRow(tr("Vertical:"), _verticalField);
    _noPrinterNote = new QLabel(tr("No printer is set up. Add one in the system's printer "
                                   "settings to calibrate it."));
    _noPrinterNote->setWordWrap(true);
    auto* buttons = new QDialogButtonBox;
    _printButton = buttons->addButton(tr("Print Test Page"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    _saveButton = buttons->addButton(QDialogButtonBox::Save);
    auto* layout = new QVBoxLayout(_calibrationWindow);
    layout->addWidget(_noPrinterNote);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // activated fires only on a user's choice, not on setCurrentIndex(), which is why
    // selectPrinterAtIndex() calls printerPopupAction() itself.
    connect(_printerPopup, &QComboBox::activated, this, [this] { printerPopupAction(); });
    connect(_printButton, &QPushButton::clicked, this, [this] { printAction(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { saveAction(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { cancelAction(); });
    awakeFromNib(printers);
}

LBPrintCalibrationController::~LBPrintCalibrationController()
{
    delete _calibrationWindow;
}

void LBPrintCalibrationController::awakeFromNib(const QStringList& printers)
{
    // Edits stay in this copy until writeArray().
    _calibrationArray =
        platform::UserDefaults::standardUserDefaults().arrayForKey(CalibrationArrayKey);
    _printerPopup->addItems(printers);
    // Offsets belong to a printer: with none, values typed would be stored for no one.
    const bool anyPrinter = _printerPopup->count() > 0;
    for (QWidget* control : std::initializer_list<QWidget*>{
             _printerPopup, _horizontalField, _verticalField, _saveButton, _printButton})
        control->setEnabled(anyPrinter);
    _noPrinterNote->setVisible(!anyPrinter);
}

void LBPrintCalibrationController::beginSheetForWindowController(MergeServices* services,
                                                                 QWidget* window)
{
    _windowController = services;
    LBBeginSheet(_calibrationWindow, window);
}

void LBPrintCalibrationController::selectPrinterAtIndex(qint64 index)
{
    // For example, index 5 with three printers, or -1, selects the first.
    if (index < 0 || index >= _printerPopup->count())
        index = 0;
    _printerPopup->setCurrentIndex(int(index));
    printerPopupAction();
}

qint64 LBPrintCalibrationController::indexOfSelectedPrinter() const
{
    return _printerPopup->currentIndex();
}

void LBPrintCalibrationController::printerPopupAction()
{
    // Stores the fields under the previous printer before _printerName moves on; on the first call
    // the name is empty and nothing is stored.
    saveCurrentAdjustments();
    _printerName = _printerPopup->currentText();
    // A printer with no entry keeps (0, 0).
    QPointF offset;
    for (const QVariant& entry : std::as_const(_calibrationArray)) {
        const QVariantMap map = entry.toMap();
        if (map.value(kPrinterName).toString() == _printerName) {
            offset = platform::pointFromString(map.value(kPrinterAdjustment).toString());
            break;
        }
    }
    // Adding 0.0 turns -0.0 into +0.0, so a stored 0 shows as 0.0 rather than -0.0.
    _horizontalField->setValue(-offset.x() + 0.0);
    _verticalField->setValue(-offset.y() + 0.0);
}

void LBPrintCalibrationController::saveCurrentAdjustments()
{
    if (_printerName.isEmpty())
        return;
    const double h = _horizontalField->value();
    const double v = _verticalField->value();
    // Stored negated: h = 2.5, v = -1.0 give the point (-2.5, 1.0).
    const QVariantMap entry{
        {kPrinterName, _printerName},
        {kPrinterAdjustment, platform::stringFromPoint(QPointF(-h + 0.0, -v + 0.0))}};
    // An existing entry is replaced in place, keeping its position, even when both values are 0.
    for (QVariant& existing : _calibrationArray) {
        if (existing.toMap().value(kPrinterName).toString() == _printerName) {
            existing = entry;
            return;
        }
    }
    // A printer with no entry and both values 0 gets none.
    if (h != 0.0 || v != 0.0)
        _calibrationArray.append(entry);
}

void LBPrintCalibrationController::writeArray()
{
    // Writes the whole working copy under CalibrationArrayKey, replacing what was stored.
    platform::UserDefaults::standardUserDefaults().setObject(_calibrationArray,
                                                             CalibrationArrayKey);
}

void LBPrintCalibrationController::close()
{
    // The QPointer is null once the dialog is deleted.
    if (_calibrationWindow)
        _calibrationWindow->hide();
}

void LBPrintCalibrationController::saveAction()
{
    // Storing first makes the written array include the values still on screen.
    saveCurrentAdjustments();
    writeArray();
    close();
    if (_windowController)
        _windowController->savePrinterCalibration();
}

void LBPrintCalibrationController::cancelAction()
{
    // The stored array is left as it was; edits stay only in this controller's working copy.
    close();
    if (_windowController)
        _windowController->cancelPrinterCalibration();
}

void LBPrintCalibrationController::printAction()
{
    saveCurrentAdjustments();
    writeArray();
    close();
    if (_windowController)
        _windowController->printCalibrationSheet(indexOfSelectedPrinter());
}
