// The counter sheet: what it shows for a counter field, and what saving writes back.

#include "MergeFieldsSupport.h"

#include "graphics/LBTextArea.h"
#include "merge/LBCounterController.h"
#include "platform/text/AttributedString.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The box reads "No. Serial Number of Total Count". "Serial Number" covers characters 4 to 16 and
// "Total Count" starts at 21, which is why the tests read the field attribute at 5 and at 22.
class CounterSheetTest : public MergeFieldsTest
{
protected:
    CounterSheetTest()
    {
        platform::AttributedString text(QStringLiteral("No. "));
        text.appendAttributedString(platform::AttributedString(
            QStringLiteral("Serial Number"),
            {{LBQFieldAttributeName,
              LBMergeServices::fieldAttributeForFieldString(QStringLiteral("Serial Number"))}}));
        text.appendAttributedString(platform::AttributedString(QStringLiteral(" of ")));
        text.appendAttributedString(platform::AttributedString(
            QStringLiteral("Total Count"),
            {{LBQFieldAttributeName,
              LBMergeServices::fieldAttributeForFieldString(QStringLiteral("Total Count"))}}));
        box = std::make_shared<LBTextArea>();
        box->setBoundsNoOtherChanges(QRectF(0, 0, 300, 40));
        box->setContents(text);
        // Undo registration is off around the insert, so setup leaves no undo step.
        document->undoManager()->disableUndoRegistration();
        document->insertGraphic(box, 0, 0);
        document->undoManager()->enableUndoRegistration();
        // Cleared so that a later edited check can only come from the sheet.
        document->updateChangeCount(platform::Document::ChangeCleared);
    }
    // Entry 0 is the serial number and entry 1 the total count, in text order.
    QVariantMap entry(qsizetype i) { return box->fieldRolloverArray()->at(i); }
    QVariantMap dictionaryAt(qsizetype index)
    {
        return box->contents()->attributedString().attribute(LBQFieldAttributeName, index).toMap();
    }

    std::shared_ptr<LBTextArea> box;
    LBCounterController sheet;
};

// A serial number opens starting at 1 with leading zeros on. Unchecking zeros disables the digit
// field at once. On save, the values are written into the field's attribute, and the text stays
// the same.
TEST_F(CounterSheetTest, ShowsTheFieldAndSavesItsSettings)
{
    sheet.customizeCounterField(entry(0), box.get(), nullptr);
    EXPECT_TRUE(sheet.counterWindow()->isVisible());
    EXPECT_EQ(sheet.startNumberField()->text(), QStringLiteral("1"));
    EXPECT_TRUE(sheet.leadingZerosButton()->isChecked()); // a serial number pads
    EXPECT_TRUE(sheet.numDigitsField()->isEnabled());
    sheet.startNumberField()->setText(QStringLiteral("100"));
    sheet.incrementField()->setText(QStringLiteral("5"));
    sheet.leadingZerosButton()->click();
    EXPECT_FALSE(sheet.numDigitsField()->isEnabled()); // at once, before saving
    sheet.numDigitsField()->setText(QStringLiteral("4"));
    sheet.saveCounterButton()->click();
    EXPECT_FALSE(sheet.counterWindow()->isVisible());
    const QVariantMap saved = dictionaryAt(5);
    EXPECT_EQ(saved.value(QStringLiteral("StartNumber")).toLongLong(), 100);
    EXPECT_EQ(saved.value(QStringLiteral("Increment")).toLongLong(), 5);
    EXPECT_FALSE(saved.value(QStringLiteral("IncludeZeros")).toBool());
    // The digit count is stored even with zeros off, so switching zeros back on brings it back.
    EXPECT_EQ(saved.value(QStringLiteral("NumDigits")).toLongLong(), 4); // kept though off
    EXPECT_EQ(saved.value(QStringLiteral("LBPropertyName")).toString(),
              QStringLiteral("kLBSerialNumberField"));
    EXPECT_EQ(box->contents()->string(), QStringLiteral("No. Serial Number of Total Count"));
    EXPECT_TRUE(document->isDocumentEdited());
}

// The fields are checked on every keystroke. Anything but a whole number, or a digit count outside
// 0 to 32, disables saving and shows a notice that quotes the text. A lone sign disables saving
// quietly until Return.
TEST_F(CounterSheetTest, TheFieldsTakeWholeNumbersAsTheyAreTyped)
{
    sheet.customizeCounterField(entry(0), box.get(), nullptr);
    EXPECT_EQ(sheet.startNumberField()->selectedText(), QStringLiteral("1")); // to type over
    const auto type = [](QLineEdit* field, const char* text) {
        // Select-all first, so the typing replaces the text instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(text));
        return field->text();
    };
    // A letter is refused, not saved as 0 nor dropped from what was typed (which would
    // make "1e308" 1308): the field keeps it, the sheet says so and cannot be saved.
    EXPECT_EQ(type(sheet.startNumberField(), "1a2b"), QStringLiteral("1a2b"));
    EXPECT_FALSE(sheet.saveCounterButton()->isEnabled());
    EXPECT_TRUE(sheet.notice().contains(QStringLiteral("\"1a2b\"")))
        << sheet.notice().toStdString();
    // A sign and digits are taken.
    EXPECT_EQ(type(sheet.startNumberField(), "12"), QStringLiteral("12"));
    EXPECT_EQ(type(sheet.incrementField(), "-3"), QStringLiteral("-3"));
    EXPECT_EQ(type(sheet.numDigitsField(), "9"), QStringLiteral("9"));
    EXPECT_TRUE(sheet.saveCounterButton()->isEnabled());
    EXPECT_TRUE(sheet.notice().isEmpty()) << sheet.notice().toStdString();
    // A field left with no number, or a digit count beyond 32, cannot be saved until
    // mended; a number on its way (a lone sign) is told once Return ends the typing.
    EXPECT_EQ(type(sheet.numDigitsField(), "99"), QStringLiteral("99"));
    EXPECT_FALSE(sheet.saveCounterButton()->isEnabled());
    EXPECT_TRUE(sheet.notice().contains(QStringLiteral("from 0 to 32")))
        << sheet.notice().toStdString();
    type(sheet.numDigitsField(), "9");
    for (QLineEdit* field : {sheet.startNumberField(), sheet.incrementField()}) {
        const QString before = field->text();
        EXPECT_EQ(type(field, "-"), QStringLiteral("-"));
        EXPECT_FALSE(sheet.saveCounterButton()->isEnabled());
        EXPECT_TRUE(sheet.notice().isEmpty());
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(sheet.notice().contains(QStringLiteral("\"-\"")))
            << sheet.notice().toStdString();
        // Puts back the text the field had, so the next field starts from a sheet that can be
        // saved.
        type(field, before.toLatin1().constData());
        EXPECT_TRUE(sheet.saveCounterButton()->isEnabled());
    }
    sheet.saveCounterButton()->click();
    const QVariantMap saved = dictionaryAt(5);
    EXPECT_EQ(saved.value(QStringLiteral("StartNumber")).toLongLong(), 12);
    EXPECT_EQ(saved.value(QStringLiteral("Increment")).toLongLong(), -3);
    EXPECT_EQ(saved.value(QStringLiteral("NumDigits")).toLongLong(), 9);
}

// A total count offers only leading zeros. The start fields stay disabled, and saving writes
// IncludeZeros into the attribute at 22 with no StartNumber.
TEST_F(CounterSheetTest, ATotalCountOnlyChangesItsZeros)
{
    sheet.customizeCounterField(entry(1), box.get(), nullptr);
    EXPECT_FALSE(sheet.startNumberField()->isEnabled());
    EXPECT_FALSE(sheet.startNumberText()->isEnabled());
    EXPECT_FALSE(sheet.leadingZerosButton()->isChecked());
    EXPECT_FALSE(sheet.numDigitsField()->isEnabled());
    sheet.leadingZerosButton()->click();
    sheet.saveCounterButton()->click();
    const QVariantMap saved = dictionaryAt(22);
    EXPECT_FALSE(saved.contains(QStringLiteral("StartNumber")));
    EXPECT_TRUE(saved.value(QStringLiteral("IncludeZeros")).toBool());
}

// Cancel leaves the attributed string unchanged. Saving also changes nothing when the text was
// replaced while the sheet was open, or when the stored range lies past the text, as {40, 3} does
// in the five-character "short".
TEST_F(CounterSheetTest, CancelAndStaleRangesChangeNothing)
{
    const platform::AttributedString before = box->contents()->attributedString();
    sheet.customizeCounterField(entry(0), box.get(), nullptr);
    sheet.startNumberField()->setText(QStringLiteral("7"));
    sheet.cancelCounterButton()->click();
    EXPECT_EQ(box->contents()->attributedString(), before);
    // The text changed while the sheet was open: the range no longer holds the field.
    const QVariantMap stale = entry(0);
    sheet.customizeCounterField(stale, box.get(), nullptr);
    box->setContents(QStringLiteral("short"));
    sheet.saveCounterButton()->click();
    EXPECT_EQ(box->contents()->string(), QStringLiteral("short"));
    QVariantMap outside = stale;
    outside[QStringLiteral("LBFieldRange")] = QStringLiteral("{40, 3}");
    sheet.customizeCounterField(outside, box.get(), nullptr);
    sheet.saveCounterButton()->click();
    EXPECT_TRUE(dictionaryAt(0).isEmpty());
}
