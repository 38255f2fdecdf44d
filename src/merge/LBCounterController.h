#pragma once

// The counter sheet: set up a counter field of a text box (start number, increment,
// leading zeros and digit count), window-modal on the document window. Saving rewrites
// the field's dictionary over its run and marks the document changed; a run that is no
// longer that field (the text changed meanwhile) is left alone. Made through the design
// mode's counter-sheet factory.

#include "window/LBEditController.h"

#include <QObject>
#include <QVariantMap>

class LBTextArea;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

class LBCounterController : public QObject, public CounterSheet
{
    Q_OBJECT
public:
    LBCounterController();
    ~LBCounterController() override;

    void customizeCounterField(const QVariantMap& rolloverEntry, LBTextArea* inTextObject,
                               QWidget* parentWindow) override;
    // The checkbox's and both buttons' action; any other sender does nothing.
    void counterSheetAction(QObject* sender);

    QDialog* counterWindow() const { return _counterWindow; }
    QLineEdit* startNumberField() const { return _startNumberField; }
    QLineEdit* incrementField() const { return _incrementField; }
    QCheckBox* leadingZerosButton() const { return _leadingZerosButton; }
    QLineEdit* numDigitsField() const { return _numDigitsField; }
    QLabel* startNumberText() const { return _startNumberText; }
    QPushButton* cancelCounterButton() const { return _cancelCounterButton; }
    QPushButton* saveCounterButton() const { return _saveCounterButton; }
    // What the sheet says, under its fields, of a field's text it cannot take; empty while
    // it says nothing.
    QString notice() const;

private:
    void setLabelEnabled(QLabel* label, bool enabled);
    // What the sheet says of the field's text when it is no whole number in the field's
    // range; empty when it is one. With `finished` unset, a text on its way to a number
    // (empty, a lone sign) is not told yet.
    QString refusal(const QLineEdit* field, bool finished) const;
    // Enables Save while every field it writes holds a whole number in its range, and says
    // what the first field that does not holds.
    void updateSaveButton(bool finished);
    void save();
    void close();

    QDialog* _counterWindow = nullptr;
    QLineEdit* _startNumberField = nullptr;
    QLabel* _startNumberText = nullptr;
    QLineEdit* _incrementField = nullptr;
    QLabel* _incrementText = nullptr;
    QCheckBox* _leadingZerosButton = nullptr;
    QLineEdit* _numDigitsField = nullptr;
    QLabel* _numDigitsText = nullptr;
    QPushButton* _cancelCounterButton = nullptr;
    QPushButton* _saveCounterButton = nullptr;
    QLabel* _notice = nullptr;
    QVariantMap _counterRolloverDict;
    // The box whose field is set up, while the sheet is open (the sheet is modal on its
    // window, so the box stays).
    LBTextArea* _counterTextObj = nullptr;
};
