// Merge fields in a text box as a user meets them on the canvas: a click where a counter is
// drawn opens its Counter sheet, whether the box is selected, edited or neither, also behind
// an import field shown under a long column title, while a Shift-click only changes the
// selection; the guide's counter steps,
// followed word for word, number the exported labels; an import field shows its column's
// title while the box is edited too, and the text keeps the field.

#include "ProgramFixture.h"

#include "AddressLabelsJourney.h"

#include "graphics/LBTextArea.h"
#include "merge/LBMergeServices.h"
#include "platform/text/AttributedString.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/TextView.h"

#include <poppler-qt6.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using platform::Range;

namespace {

// The column title the import field shows under: longer than the field's own text, so that
// everything after it is drawn well to the right of where the text keeps it.
const QString LongTitle = QStringLiteral("Customer's full name as written");

class FieldsInTextBoxes : public ProgramFixture
{
protected:
    // A design of one box, "Import 1 No. Serial Number": the first column of the records
    // (titled LongTitle), a text, and a counter; open in design, nothing selected.
    void openBoxWithCounter()
    {
        LBDocument design;
        design.setImportTextArray({QStringLiteral("Ann Smith"), QStringLiteral("Bob Jones")}, 1,
                                  {LongTitle});
        platform::AttributedString text(
            QStringLiteral("Import 1 No. Serial Number"),
            {{platform::FontAttributeName, QFont(QStringLiteral("DejaVu Sans"), 12)}});
        text.addAttribute(LBQFieldAttributeName,
                          LBMergeServices::fieldAttributeForFieldString(QStringLiteral("Import 1")),
                          Range(0, 8));
        text.addAttribute(
            LBQFieldAttributeName,
            LBMergeServices::fieldAttributeForFieldString(QStringLiteral("Serial Number")),
            Range(13, 13));
        auto box = std::make_shared<LBTextArea>();
        box->setContents(text);
        box->setBounds(QRectF(20, 20, 460, 40));
        design.undoManager()->beginUndoGrouping();
        design.insertGraphic(box, 0, 1);
        design.undoManager()->endUndoGrouping();
        openDocument(&design);
        enterDesign();
        window->window()->activateWindow();
        canvas()->clearSelection();
        // Drawn once, the box knows where its text stands.
        (void)canvas()->grab();
    }

    LBTextArea* box() const { return dynamic_cast<LBTextArea*>(layer().value(0).get()); }

    // The middle of the glyphs of `run` (of its first line) where the canvas draws the box's
    // text, which shows as `shown` (its import fields under their titles), in canvas points.
    static QPointF drawnCentre(const LBTextArea& box, const QString& shown, const QString& run)
    {
        platform::TextStorage storage(platform::AttributedString(
            shown, box.contents()->attributedString().attributesAtIndex(0)));
        platform::LayoutManager manager;
        manager.setTextContainer(
            std::make_unique<platform::TextContainer>(QSizeF(box.bounds().width(), 1e7)));
        storage.addLayoutManager(&manager);
        const QList<QRectF> rects = manager.rectArrayForCharacterRange(
            Range(shown.indexOf(run), run.size()), manager.textContainer());
        EXPECT_FALSE(rects.isEmpty()) << run.toStdString() << " is not drawn";
        const QSizeF delta = box.blockAlignmentDelta();
        return rects.value(0).center() + box.bounds().topLeft()
               + QPointF(delta.width(), delta.height());
    }

    // The widget that shows the canvas point (the editor over the edited text, else the
    // canvas) and the point in it.
    std::pair<QWidget*, QPoint> drawnAt(const QPointF& point) const
    {
        const QPoint onCanvas = canvas()->convertToWidget(point).toPoint();
        QWidget* target = canvas()->childAt(onCanvas);
        if (!target)
            target = canvas();
        return {target, target->mapFrom(canvas(), onCanvas)};
    }

    void clickAt(const QPointF& point) const
    {
        const auto [target, at] = drawnAt(point);
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        runPostedEvents();
    }

    void doubleClickAt(const QPointF& point) const
    {
        const auto [target, at] = drawnAt(point);
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        runPostedEvents();
    }

    // The Counter sheet on the window, once it shows; nullptr when none comes.
    QDialog* counterSheet() const
    {
        QDialog* shown = nullptr;
        (void)waitFor([&] {
            for (QDialog* sheet :
                 window->window()->findChildren<QDialog*>(QStringLiteral("Counter")))
                if (sheet->isVisible())
                    shown = sheet;
            return shown != nullptr;
        });
        return shown;
    }

    // The sheet's widget in the row of the label that says `label`.
    template <typename Widget>
    static Widget* besideLabel(QDialog* sheet, const QString& label)
    {
        for (QGridLayout* grid : sheet->findChildren<QGridLayout*>()) {
            for (int i = 0; i < grid->count(); ++i) {
                auto* title = qobject_cast<QLabel*>(grid->itemAt(i)->widget());
                if (!title || title->text() != label)
                    continue;
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                if (QLayoutItem* next = grid->itemAtPosition(row, column + 1))
                    return qobject_cast<Widget*>(next->widget());
            }
        }
        return nullptr;
    }

    static QPushButton* button(QDialog* sheet, const QString& title)
    {
        for (QPushButton* each : sheet->findChildren<QPushButton*>())
            if (each->text() == title && each->isVisible())
                return each;
        return nullptr;
    }

    // Clicks into the field and types the text over what it holds.
    static void typeInto(QLineEdit* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, text);
    }
};

} // namespace

TEST_F(FieldsInTextBoxes, AClickWhereTheCounterIsDrawnOpensItsSheetButAShiftClickOnlySelects)
{
    openBoxWithCounter();
    const QString shown = LongTitle + QStringLiteral(" No. Serial Number");
    const QPointF counter = drawnCentre(*box(), shown, QStringLiteral("Serial Number"));
    const QPointF text = drawnCentre(*box(), shown, QStringLiteral("No."));
    const QVariantMap field =
        box()->contents()->attributedString().attribute(LBQFieldAttributeName, 13).toMap();
    const auto notSelected = [&] { canvas()->clearSelection(); };
    const auto selected = [&] {
        canvas()->clearSelection();
        clickAt(text);
    };
    const auto edited = [&] {
        canvas()->clearSelection();
        doubleClickAt(text);
    };
    const struct
    {
        const char* state;
        std::function<void()> bring;
        bool editing;
        Qt::KeyboardModifiers keys;
        bool opensSheet;
        bool selectedAfter; // the box, when the click opens no sheet and edits nothing
    } states[] = {
        // A click on the counter of a box not selected selects the box and opens the sheet.
        {"the box not selected", notSelected, false, Qt::NoModifier, true, true},
        {"the box selected by a click on its text", selected, false, Qt::NoModifier, true, true},
        {"the box edited after a double click on its text", edited, true, Qt::NoModifier, true,
         true},
        // Shift extends or reduces the selection, whatever lies under the pointer.
        {"Shift held, the box not selected", notSelected, false, Qt::ShiftModifier, false, true},
        {"Shift held, the box selected", selected, false, Qt::ShiftModifier, false, false},
        {"Shift held, the box edited", edited, true, Qt::ShiftModifier, false, true},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        s.bring();
        ASSERT_EQ(canvas()->editorView() != nullptr, s.editing);
        const auto [target, at] = drawnAt(counter);
        QTest::mouseClick(target, Qt::LeftButton, s.keys, at);
        runPostedEvents();
        QDialog* sheet = s.opensSheet ? counterSheet() : nullptr;
        if (!s.opensSheet) {
            for (QDialog* each :
                 window->window()->findChildren<QDialog*>(QStringLiteral("Counter")))
                EXPECT_FALSE(each->isVisible()) << "the click opened the Counter sheet";
            if (s.editing)
                EXPECT_NE(canvas()->editorView(), nullptr) << "the editing ended";
            else
                EXPECT_EQ(canvas()->graphicIsSelected(box()), s.selectedAfter);
        } else {
            ASSERT_NE(sheet, nullptr) << "the click opened no Counter sheet";
            ASSERT_NE(button(sheet, QStringLiteral("Cancel")), nullptr);
            button(sheet, QStringLiteral("Cancel"))->click();
            runPostedEvents();
            EXPECT_FALSE(sheet->isVisible());
        }
        EXPECT_EQ(
            box()->contents()->attributedString().attribute(LBQFieldAttributeName, 13).toMap(),
            field);
        if (canvas()->editorView())
            canvas()->endEditing();
    }
}

// The guide's steps: "in the Fields tab of the drawer choose Misc and insert Serial Number
// from the Counters group. [...] Click the counter in the text box to open its Counter sheet:
// there you set the Start number, the Increment and, with Include leading zeros ticked, the
// Number of digits [...]. Click Save to keep the settings." The counter is clicked in the box
// still being edited, as the user who just inserted it does; the exported sheet shows them.
TEST_F(FieldsInTextBoxes, TheGuidesCounterStepsNumberTheLabels)
{
    AddressLabelsJourney journey;
    const QString records = textFile("People.csv", AddressLabelsJourney::recordsText(3));
    const QString pdfPath = folder.filePath(QStringLiteral("Numbered.pdf"));
    ASSERT_TRUE(journey.newDocument(*app)) << journey.failure.toStdString();
    ASSERT_TRUE(journey.chooseSheet(QStringLiteral("5160"))) << journey.failure.toStdString();
    document = journey.document;
    window = journey.window;
    ASSERT_TRUE(journey.importRecords(records)) << journey.failure.toStdString();
    ASSERT_TRUE(journey.addTextBox(
        {QStringLiteral("Name"), QStringLiteral(" No. "), QStringLiteral("Serial Number")}, false))
        << journey.failure.toStdString();
    ASSERT_NE(box(), nullptr);
    ASSERT_EQ(box()->contents()->string(), QStringLiteral("Import 1 No. Serial Number"));
    ASSERT_NE(canvas()->editorView(), nullptr);

    (void)canvas()->grab();
    clickAt(drawnCentre(*box(), QStringLiteral("Name No. Serial Number"),
                        QStringLiteral("Serial Number")));
    QDialog* sheet = counterSheet();
    ASSERT_NE(sheet, nullptr) << "a click on the counter opened no Counter sheet";
    typeInto(besideLabel<QLineEdit>(sheet, QStringLiteral("Start number:")), QStringLiteral("7"));
    typeInto(besideLabel<QLineEdit>(sheet, QStringLiteral("Increment:")), QStringLiteral("5"));
    QCheckBox* zeros = nullptr;
    for (QCheckBox* each : sheet->findChildren<QCheckBox*>())
        if (each->text() == QLatin1String("Include leading zeros"))
            zeros = each;
    ASSERT_NE(zeros, nullptr);
    if (!zeros->isChecked())
        QTest::mouseClick(zeros, Qt::LeftButton, {}, QPoint(6, zeros->height() / 2));
    ASSERT_TRUE(zeros->isChecked());
    typeInto(besideLabel<QLineEdit>(sheet, QStringLiteral("Number of digits:")),
             QStringLiteral("4"));
    ASSERT_NE(button(sheet, QStringLiteral("Save")), nullptr);
    button(sheet, QStringLiteral("Save"))->click();
    runPostedEvents();
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_TRUE(journey.endTextEditing()) << journey.failure.toStdString();
    EXPECT_EQ(box()->contents()->string(), QStringLiteral("Import 1 No. Serial Number"));

    ASSERT_TRUE(journey.preview()) << journey.failure.toStdString();
    ASSERT_TRUE(journey.exportPdf(pdfPath)) << journey.failure.toStdString();
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(pdfPath);
    ASSERT_NE(pdf, nullptr);
    std::unique_ptr<Poppler::Page> page = pdf->page(0);
    ASSERT_NE(page, nullptr);
    QStringList words;
    for (const std::unique_ptr<Poppler::TextBox>& word : page->textList())
        words.append(word->text());
    const QString text = words.join(u' ');
    for (const char* label : {"Person 1 No. 0007", "Person 2 No. 0012", "Person 3 No. 0017"})
        EXPECT_TRUE(text.contains(QLatin1String(label)))
            << label << " not in: " << text.toStdString();
}

// The Counter sheet's start number and increment, typed as a user types them and Return:
// what is no whole number a counter counts with (a size beyond 64 bits, not finite, not a
// number, a comma, nothing) is said under the fields and cannot be saved; a negative zero
// is 0 and eleven nines are eleven nines, to the last digit, in the design and in the
// document saved and opened again.
TEST_F(FieldsInTextBoxes, TheCounterSheetTakesOnlyWholeNumbersItCanCount)
{
    openBoxWithCounter();
    const QPointF counter = drawnCentre(*box(), LongTitle + QStringLiteral(" No. Serial Number"),
                                        QStringLiteral("Serial Number"));
    const auto counterField = [this] {
        return box()->contents()->attributedString().attribute(LBQFieldAttributeName, 13).toMap();
    };
    const auto numberIn = [&](const char* key) {
        return counterField().value(QLatin1String(key)).toLongLong();
    };
    const char* const typedTexts[] = {"1e308",       "-1e308", "nan", "inf", "-0",
                                      "99999999999", "12,5",   "",    "abc"};
    for (const char* label : {"Start number:", "Increment:"}) {
        SCOPED_TRACE(label);
        const char* key =
            QLatin1String(label) == QLatin1String("Start number:") ? "StartNumber" : "Increment";
        QDialog* sheet = nullptr;
        for (const char* typed : typedTexts) {
            SCOPED_TRACE(typed);
            if (!sheet) {
                clickAt(counter);
                sheet = counterSheet();
                ASSERT_NE(sheet, nullptr) << "the click opened no Counter sheet";
            }
            const QVariantMap before = counterField();
            QLineEdit* field = besideLabel<QLineEdit>(sheet, QLatin1String(label));
            typeInto(field, QLatin1String(typed));
            if (!*typed)
                QTest::keyClick(field, Qt::Key_Backspace);
            EXPECT_EQ(field->text(), QLatin1String(typed)) << "keys were dropped";
            QTest::keyClick(field, Qt::Key_Return);
            runPostedEvents();
            QString said;
            for (QLabel* each : sheet->findChildren<QLabel*>())
                if (each->isVisible() && each->text().startsWith(QLatin1String("The ")))
                    said = each->text();
            const bool whole = QLatin1String(typed) == QLatin1String("-0")
                               || QLatin1String(typed) == QLatin1String("99999999999");
            if (whole) {
                // Taken: Return saved it.
                EXPECT_FALSE(sheet->isVisible()) << "Return did not save";
                EXPECT_TRUE(said.isEmpty()) << said.toStdString();
                EXPECT_EQ(numberIn(key), QByteArray(typed).toLongLong());
                sheet = nullptr;
                continue;
            }
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_FALSE(button(sheet, QStringLiteral("Save"))->isEnabled());
            EXPECT_TRUE(said.contains(*typed ? QStringLiteral("\"%1\"").arg(typed)
                                             : QStringLiteral("cannot be empty")))
                << "the sheet said \"" << said.toStdString() << '"';
            EXPECT_EQ(counterField(), before);
        }
        if (sheet)
            button(sheet, QStringLiteral("Cancel"))->click();
        runPostedEvents();
    }
    EXPECT_EQ(numberIn("StartNumber"), 99999999999LL);
    EXPECT_EQ(numberIn("Increment"), 99999999999LL);

    ASSERT_TRUE(choose("saveDocument:"));
    ASSERT_TRUE(waitFor([this] { return !document->isDocumentEdited(); })) << "not saved";
    const std::unique_ptr<LBDocument> reopened =
        LBDocument::initWithContentsOfFile(document->fileName(), LBDocument::LabelDocumentType);
    ASSERT_NE(reopened, nullptr);
    auto* saved = dynamic_cast<LBTextArea*>(reopened->graphicsOnPage(0)->value(1).value(0).get());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->contents()->attributedString().attribute(LBQFieldAttributeName, 13).toMap(),
              counterField());
}

TEST_F(FieldsInTextBoxes, AnImportFieldShowsItsTitleWhileTheBoxIsEdited)
{
    openBoxWithCounter();
    const QString shown = LongTitle + QStringLiteral(" No. Serial Number");
    doubleClickAt(drawnCentre(*box(), shown, QStringLiteral("No.")));
    platform::TextView* editor = canvas()->editorView();
    ASSERT_NE(editor, nullptr) << "the double click started no editing";
    // The editor lays out and draws the text as the canvas shows it: one glyph a character
    // of the title, none of the field's own text.
    EXPECT_EQ(editor->layoutManager()->numberOfGlyphs(), shown.size());
    // A click on the title puts the caret beside the field, never into it; typed text goes
    // beside it, and the text keeps the field as the records fill it.
    clickAt(drawnCentre(*box(), shown, LongTitle));
    const Range caret = editor->selectedRange();
    EXPECT_TRUE(caret.location == 0 || caret.location == 8) << caret.location;
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("!"));
    runPostedEvents();
    canvas()->endEditing();
    EXPECT_EQ(box()->contents()->string(), QStringLiteral("Import 1 No. Serial Number!"));
    Range field;
    box()->contents()->attributedString().attribute(LBQFieldAttributeName, 0, &field);
    EXPECT_EQ(field.location, 0);
    EXPECT_EQ(field.length, 8);
}
