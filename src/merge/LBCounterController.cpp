#include "merge/LBCounterController.h"

#include "document/LBDocument.h"
#include "graphics/LBFieldKeys.h"
#include "graphics/LBTextArea.h"
#include "merge/LBMergeServices.h"
#include "platform/core/Range.h"
#include "platform/core/Strings.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/FieldNotice.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

QString counterString(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("DialogStrings"));
}

// "Non-numeric text reads as 0", as the platform's integer value of a text does.
qint64 integerValue(const QLineEdit* field)
{
    const QString text = field->text().trimmed();
    qsizetype end = 0;
    if (end < text.size() && (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+')))
        ++end;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return text.left(end).toLongLong();
}

// The whole number a field's text is (a sign, digits, white space around); none for any
// other text, or for one beyond 64 bits.
std::optional<qint64> wholeNumber(const QString& typed)
{
    const QString text = typed.trimmed();
    qsizetype i = !text.isEmpty() && (text.at(0) == u'-' || text.at(0) == u'+') ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    for (; i < text.size(); ++i)
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A counter's start and increment: up to twelve digits, so that a serial number of eleven
// fits and the start plus the increment times the label's place, counted for a million
// labels, stays far inside what a 64-bit number holds.
constexpr qint64 largestCounterNumber = 999'999'999'999;

struct CounterRange
{
    const char* name;
    qint64 lowest;
    qint64 highest;
};

} // namespace

LBCounterController::LBCounterController()
{
    // The interface "Counter".
    _counterWindow = new QDialog;
    _counterWindow->setObjectName(QStringLiteral("Counter"));
    _counterWindow->setWindowTitle(counterString("Counter"));
    auto* grid = new QGridLayout;
    _startNumberText = new QLabel(counterString("Start number:"));
    _startNumberField = new QLineEdit;
    _incrementText = new QLabel(counterString("Increment:"));
    _incrementField = new QLineEdit;
    _leadingZerosButton = new QCheckBox(counterString("Include leading zeros"));
    _numDigitsText = new QLabel(counterString("Number of digits:"));
    _numDigitsField = new QLineEdit;
    // The fields take whole numbers only. What is typed stays as typed (a key dropped would
    // make "1e308" 1308 without a word): the sheet says what a field cannot take, under
    // the fields, and Save waits until it is mended.
    _notice = new QLabel;
    _notice->setObjectName(QStringLiteral("counterNotice"));
    _notice->setTextFormat(Qt::PlainText);
    _notice->setWordWrap(true);
    _notice->hide();
    for (QLineEdit* field : {_startNumberField, _incrementField, _numDigitsField}) {
        connect(field, &QLineEdit::textChanged, this, [this] { updateSaveButton(false); });
        // Return ends the typing: a field left empty, or with a lone sign, is told too.
        connect(field, &QLineEdit::returnPressed, this, [this] { updateSaveButton(true); });
    }
    grid->addWidget(_startNumberText, 0, 0);
    grid->addWidget(_startNumberField, 0, 1);
    grid->addWidget(_incrementText, 1, 0);
    grid->addWidget(_incrementField, 1, 1);
    grid->addWidget(_leadingZerosButton, 2, 0, 1, 2);
    grid->addWidget(_numDigitsText, 3, 0);
    grid->addWidget(_numDigitsField, 3, 1);
    _cancelCounterButton = new QPushButton(counterString("Cancel"));
    _saveCounterButton = new QPushButton(counterString("Save"));
    _saveCounterButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_cancelCounterButton);
    buttons->addWidget(_saveCounterButton);
    auto* layout = new QVBoxLayout(_counterWindow);
    layout->addLayout(grid);
    layout->addWidget(_notice);
    layout->addLayout(buttons);
    for (QObject* sender :
         {static_cast<QObject*>(_leadingZerosButton), static_cast<QObject*>(_cancelCounterButton),
          static_cast<QObject*>(_saveCounterButton)})
        connect(qobject_cast<QAbstractButton*>(sender), &QAbstractButton::clicked, this,
                [this, sender] { counterSheetAction(sender); });
    connect(_counterWindow, &QDialog::rejected, this, [this] {
        if (_counterTextObj)
            close();
    });
}

LBCounterController::~LBCounterController()
{
    delete _counterWindow;
}

void LBCounterController::setLabelEnabled(QLabel* label, bool enabled)
{
    label->setEnabled(enabled);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     enabled ? QColor(Qt::black)
                             : palette.color(QPalette::Disabled, QPalette::WindowText));
    label->setPalette(palette);
}

void LBCounterController::customizeCounterField(const QVariantMap& rolloverEntry,
                                                LBTextArea* inTextObject, QWidget* parentWindow)
{
    if (!inTextObject)
        return;
    _counterRolloverDict = rolloverEntry;
    _counterTextObj = inTextObject;
    const QVariantMap d = rolloverEntry.value(LBRolloverFieldDictionaryKey).toMap();
    const bool zeros = d.value(LBCounterIncludeZerosKey).toLongLong() != 0
                       || d.value(LBCounterIncludeZerosKey).toBool();
    _leadingZerosButton->setChecked(zeros);
    _numDigitsField->setText(QString::number(d.value(LBCounterDigitsKey).toLongLong()));
    _numDigitsField->setEnabled(zeros);
    setLabelEnabled(_numDigitsText, zeros);
    const bool hasStart = d.contains(LBCounterStartNumberKey);
    _startNumberField->setEnabled(hasStart);
    _incrementField->setEnabled(hasStart);
    setLabelEnabled(_startNumberText, hasStart);
    setLabelEnabled(_incrementText, hasStart);
    _startNumberField->setText(
        hasStart ? QString::number(d.value(LBCounterStartNumberKey).toLongLong()) : QString());
    _incrementField->setText(hasStart ? QString::number(d.value(LBCounterIncrementKey).toLongLong())
                                      : QString());
    updateSaveButton(false);
    _counterWindow->setParent(parentWindow, Qt::Sheet | Qt::Dialog);
    _counterWindow->setWindowModality(parentWindow ? Qt::WindowModal : Qt::ApplicationModal);
    _counterWindow->open();
    // The first field the sheet can edit takes the keys, ready to type over.
    QLineEdit* first = hasStart ? _startNumberField : zeros ? _numDigitsField : nullptr;
    if (first) {
        first->setFocus();
        first->selectAll();
    }
}

void LBCounterController::counterSheetAction(QObject* sender)
{
    if (sender == _leadingZerosButton) {
        const bool on = _leadingZerosButton->isChecked();
        _numDigitsField->setEnabled(on);
        setLabelEnabled(_numDigitsText, on);
        updateSaveButton(false);
    } else if (sender == _saveCounterButton && !_saveCounterButton->isEnabled()) {
        return;
    } else if (sender == _saveCounterButton) {
        save();
        close();
    } else if (sender == _cancelCounterButton) {
        close();
    }
}

QString LBCounterController::refusal(const QLineEdit* field, bool finished) const
{
    const CounterRange range =
        field == _numDigitsField
            ? CounterRange{"number of digits", 0, LBMergeServices::maximumCounterDigits}
        : field == _startNumberField
            ? CounterRange{"start number", -largestCounterNumber, largestCounterNumber}
            : CounterRange{"increment", -largestCounterNumber, largestCounterNumber};
    const QString text = field->text();
    if (const std::optional<qint64> value = wholeNumber(text);
        value && *value >= range.lowest && *value <= range.highest)
        return QString();
    // A number on its way (nothing yet, a lone sign) is told once the typing ends.
    const QString trimmed = text.trimmed();
    if (!finished
        && (trimmed.isEmpty() || trimmed == QLatin1String("-") || trimmed == QLatin1String("+")))
        return QString();
    return platform::FieldNotice::numberMessage(
        counterString(range.name), trimmed, QString::number(range.lowest),
        QString::number(range.highest), platform::FieldNotice::Bound::Included,
        platform::FieldNotice::Bound::Included, true);
}

QString LBCounterController::notice() const
{
    return _notice->isHidden() ? QString() : _notice->text();
}

void LBCounterController::updateSaveButton(bool finished)
{
    // Save waits for a whole number in range in each field it writes; the first field that
    // cannot have what it holds is told.
    bool complete = true;
    QString message;
    for (const QLineEdit* field : {_startNumberField, _incrementField, _numDigitsField}) {
        if (!field->isEnabled())
            continue;
        complete = complete && refusal(field, true).isEmpty();
        if (message.isEmpty())
            message = refusal(field, finished);
    }
    _saveCounterButton->setEnabled(complete);
    _notice->setText(message);
    _notice->setVisible(!message.isEmpty());
}

void LBCounterController::save()
{
    if (!_counterTextObj || !_counterTextObj->contents())
        return;
    const QVariantMap d = _counterRolloverDict.value(LBRolloverFieldDictionaryKey).toMap();
    const platform::Range r =
        platform::rangeFromString(_counterRolloverDict.value(LBRolloverFieldRangeKey).toString());
    platform::TextStorage& storage = *_counterTextObj->contents();
    // The run must still be that field: inside the text and carrying the same dictionary.
    if (r.length <= 0 || r.location < 0 || r.location + r.length > storage.length())
        return;
    platform::Range run;
    const QVariant current =
        storage.attributedString().attribute(LBQFieldAttributeName, r.location, &run);
    if (current.toMap() != d || run.location > r.location
        || run.location + run.length < r.location + r.length)
        return;
    QVariantMap n = d;
    if (_startNumberField->isEnabled()) {
        n.insert(LBCounterStartNumberKey, integerValue(_startNumberField));
        n.insert(LBCounterIncrementKey, integerValue(_incrementField));
    }
    n.insert(LBCounterIncludeZerosKey, _leadingZerosButton->isChecked());
    n.insert(LBCounterDigitsKey, integerValue(_numDigitsField));
    storage.removeAttribute(LBQFieldAttributeName, r);
    storage.addAttribute(LBQFieldAttributeName, n, r);
    _counterTextObj->resetFieldRolloverArray();
    if (auto* doc = dynamic_cast<LBDocument*>(_counterTextObj->document()))
        doc->updateChangeCount(platform::Document::ChangeDone);
}

void LBCounterController::close()
{
    _counterRolloverDict.clear();
    _counterTextObj = nullptr;
    _counterWindow->hide();
}
