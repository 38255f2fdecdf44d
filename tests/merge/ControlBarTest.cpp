// The preview's label-sheet control bar (sections per layout, repeat count, start label,
// options) and the live-address badges and menu.

#include "MergeTestSupport.h"

#include "StandardDefaults.h"
#include "graphics/LBTextArea.h"
#include "layouts/LBPageView.h"
#include "merge/LBCreateController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/KXControlBar.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using enum LBCreateController::OptionTag;

} // namespace

class ControlBar : public SheetTest
{
protected:
    ControlBar()
    {
        forgetSettings();
        // A new document takes its page-number and date bits from the settings.
        document->setDrawAuxiliaryInfo(0, false);
        // Five rows by two columns, which the tests rely on: a full sheet is ten labels, a typed
        // start row is brought into 1 to 5 and a column into 1 to 2.
        setSheet(5, 2, 100, 50);
        // A horizontal label sheet is the layout each test starts from, unless the test changes
        // it.
        layout()[DimensionInfo::labelType] = DimensionInfo::HorizontalLabel;
        // The button bar takes the container's width, so this width is the one the layout test
        // compares with.
        container.resize(900, 500);
        // The controller is detached again in the destructor, before the preview goes.
        preview.setWindowController(controller);
    }
    // Settings are cleared on the way out as well as on the way in, so what the bar wrote during a
    // test cannot reach the next one.
    ~ControlBar() override
    {
        preview.setWindowController(nullptr);
        forgetSettings();
    }
    // The settings the bar writes, so that none carries over to another test.
    static void forgetSettings()
    {
        // Add to this list any key the bar gains, or its value will carry from one test into the
        // next.
        for (const char* key : {"HidePreviewGridlinesInLabels", "HidePreviewGridlinesInDiscLabels",
                                "DisableLiveAddresses", "Draw Auxiliary Info"})
            defaults().removeObjectForKey(QString::fromLatin1(key));
    }

    // The bar built for the layout as the preview shows it.
    void build()
    {
        // The layout settings are read again before the controls are added, so a test that changes
        // layout() or the controller's found flags and then calls build sees the bar rebuilt for
        // them.
        preview.updateLabelSettings();
        preview.addQuarnLabelControls(&container);
    }
    QMenu* options() const { return preview.optionsPopup()->menu(); }
    // Returns the first item whose data equals the tag, passing over separators and items with no
    // data such as the heading. It returns nullptr when the layout offers no such option.
    QAction* option(qint64 tag) const
    {
        for (QAction* item : options()->actions())
            if (!item->isSeparator() && item->data().isValid() && item->data().toLongLong() == tag)
                return item;
        return nullptr;
    }
    // Only enabled, tagged items are kept, in menu order, so the disabled heading never appears in
    // the lists the tests compare.
    QList<qint64> optionTags() const
    {
        QList<qint64> tags;
        for (QAction* item : options()->actions())
            if (item->isEnabled() && item->data().isValid())
                tags.append(item->data().toLongLong());
        return tags;
    }
    // Checked items in menu order; the tests compare the whole list, so an extra mark fails them
    // as surely as a missing one.
    QList<qint64> markedOptions() const
    {
        QList<qint64> tags;
        for (QAction* item : options()->actions())
            if (item->isChecked())
                tags.append(item->data().toLongLong());
        return tags;
    }
    QComboBox* repeat() const { return preview.repeatCountPopup(); }
    // The data of each repeat item in list order; items with no data are skipped. The item tagged
    // 99999 is the one that opens the count sheet in the tests below.
    QList<qint64> repeatTags() const
    {
        QList<qint64> tags;
        for (int i = 0; i < repeat()->count(); ++i)
            if (repeat()->itemData(i).isValid())
                tags.append(repeat()->itemData(i).toLongLong());
        return tags;
    }
    // This only writes text. Nothing reaches the layout until startLabelAction runs, the field
    // timer fires or the direction changes.
    void setStartFields(qint64 row, qint64 column)
    {
        preview.startRowField()->setText(QString::number(row));
        preview.startColumnField()->setText(QString::number(column));
    }
    QPair<QString, QString> startFields() const
    {
        return {preview.startRowField()->text(), preview.startColumnField()->text()};
    }
    // An address box (or an ordinary one, type 0) over most of every label.
    std::shared_ptr<LBTextArea> textBox(qint64 type)
    {
        auto box = std::make_shared<LBTextArea>();
        box->setBoundsNoOtherChanges(QRectF(10, 10, 80, 30));
        box->setTextBoxType(type);
        document->undoManager()->disableUndoRegistration();
        document->insertGraphic(box, 0, 1);
        document->undoManager()->enableUndoRegistration();
        return box;
    }

    // Parent of the button bar, whose width the bar follows.
    QWidget container;
    // Declared after the container, so it is destroyed first.
    LBCreateController preview;
};

// Each case sets the layout type, paper maker and found-address flags, rebuilds the bar and checks
// which of the four sections show. Where options show, it also checks which of them are offered.
// The layout part then checks that the shown sections sit side by side and are centred.
TEST_F(ControlBar, SectionsAndOptionsFollowTheKindOfLayout)
{
    using Tags = QList<qint64>;
    // copies, start, optionsShown and live give the expected visibility of the four sections, in
    // bar order. tags gives the enabled option tags in menu order.
    struct Case
    {
        const char* name;
        qint64 labelType;
        const char* maker;
        bool delivery, returnAddress;
        bool copies, start, optionsShown, live;
        Tags tags;
    };
    // A Brother roll printer keeps the label-sheet sections and options even on an envelope type,
    // since its controls type counts as a sheet. No layout type hides every section, even with
    // both address flags set.
    const Case cases[] = {
        {"label sheet",
         DimensionInfo::HorizontalLabel,
         "",
         false,
         false,
         true,
         true,
         true,
         false,
         {LabelOutlinesTag, LeftToRightTag, TopToBottomTag, PageNumbersTag, TodaysDateTag}},
        {"label sheet with a delivery box",
         DimensionInfo::HorizontalLabel,
         "",
         true,
         false,
         true,
         true,
         true,
         true,
         {LabelOutlinesTag, LeftToRightTag, TopToBottomTag, BarcodeAboveTag, BarcodeBelowTag,
          FIMTagBase + 1, FIMTagBase + 2, FIMTagBase + 3, FIMTagBase + 4, PageNumbersTag,
          TodaysDateTag}},
        {"roll printer with an envelope code", DimensionInfo::HorizontalEnvelope, "Brother", false,
         false, true, true, true, false,
         Tags{LabelOutlinesTag, LeftToRightTag, TopToBottomTag, PageNumbersTag, TodaysDateTag}},
        {"envelope with a delivery box",
         DimensionInfo::HorizontalEnvelope,
         "",
         true,
         false,
         true,
         false,
         true,
         true,
         {BarcodeAboveTag, BarcodeBelowTag, BarcodeEnvelopeTag, FIMTagBase + 1, FIMTagBase + 2,
          FIMTagBase + 3, FIMTagBase + 4}},
        {"envelope without an address box",
         DimensionInfo::HorizontalEnvelope,
         "",
         false,
         false,
         true,
         false,
         false,
         false,
         {}},
        {"envelope with a return address only",
         DimensionInfo::VerticalEnvelope,
         "",
         false,
         true,
         true,
         false,
         false,
         true,
         {}},
        {"letterhead",
         DimensionInfo::VerticalLetterhead,
         "",
         false,
         false,
         true,
         false,
         false,
         false,
         {}},
        {"disc labels",
         DimensionInfo::HorizontalDiscLabel,
         "",
         false,
         false,
         true,
         false,
         true,
         false,
         {DiscOutlinesTag}},
        {"no layout type",
         DimensionInfo::NoLabelType,
         "",
         true,
         true,
         false,
         false,
         false,
         false,
         {}},
    };
    // Each case sets every field it depends on, so what an earlier case left behind does not
    // matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout()[DimensionInfo::labelType] = c.labelType;
        layout()[DimensionInfo::paperManufacturer] = QString::fromLatin1(c.maker);
        // Set straight on the controller, so the bar behaves as though a delivery or return
        // address box were found without one being inserted.
        controller->_foundDeliveryAddress = c.delivery;
        controller->_foundReturnAddress = c.returnAddress;
        build();
        // isHidden is used rather than isVisible, because the container is not shown yet and
        // isVisible would be false for every section.
        EXPECT_EQ(!preview.numCopiesView()->isHidden(), c.copies);
        EXPECT_EQ(!preview.startLabelView()->isHidden(), c.start);
        EXPECT_EQ(!preview.optionsView()->isHidden(), c.optionsShown);
        EXPECT_EQ(!preview.liveAddressView()->isHidden(), c.live);
        if (c.optionsShown) {
            EXPECT_EQ(optionTags(), c.tags);
        }

        // Side by side from the left, centred in the bar.
        int width = 0;
        // Each shown section must start where the previous one ended. For example, widths 300 and
        // 200 give x values of 0 and 300 and a total of 500.
        for (QWidget* section : {preview.numCopiesView(), preview.startLabelView(),
                                 preview.optionsView(), preview.liveAddressView()}) {
            if (section->isHidden())
                continue;
            EXPECT_EQ(section->x(), width);
            width += section->width();
        }
        // When every section is hidden the width stays 0 and there is nothing to centre.
        if (width > 0) {
            EXPECT_EQ(preview.controlsContainer()->width(), width);
            // In a 900 bar, sections 500 wide sit at x = (900 - 500) / 2 = 200; the integer
            // division rounds an odd leftover down.
            EXPECT_EQ(preview.controlsContainer()->x(), (preview.buttonBar()->width() - width) / 2);
        }
    }
    EXPECT_EQ(preview.buttonBar()->parentWidget(), &container);
    EXPECT_EQ(preview.buttonBar()->width(), container.width());

    // Centred still when the bar grows with the window.
    container.show();
    // Resizing after show checks that the centring follows the bar's resize, not only the build.
    preview.buttonBar()->resize(1200, preview.buttonBar()->height());
    const QWidget* sections = preview.controlsContainer();
    EXPECT_EQ(sections->x(), (1200 - sections->width()) / 2);
}

// First marks come from the document and the settings. Direction 2 marks top to bottom, barcode
// location 2 marks below, FIM type 3 marks FIMTagBase + 3 and auxiliary value 2 marks the date. A
// saved hide-gridlines default leaves outlines unmarked, titled Show Layout.
TEST_F(ControlBar, OptionTitlesAndFirstMarks)
{
    controller->_foundDeliveryAddress = true;
    layout()[DimensionInfo::labelDirection] = 2;
    document->setPostnetBarcodeLocation(2);
    document->setFIMType(3);
    // Bit 1 is page numbers and bit 2 is today's date, as the triggering test shows, so 2 is the
    // date alone.
    document->setDrawAuxiliaryInfo(2, false);
    defaults().setBool(true, QStringLiteral("HidePreviewGridlinesInLabels"));
    build();
    EXPECT_EQ(markedOptions(),
              QList<qint64>({TopToBottomTag, BarcodeBelowTag, FIMTagBase + 3, TodaysDateTag}));
    EXPECT_EQ(option(LabelOutlinesTag)->text(), QStringLiteral("Show Layout"));
    EXPECT_FALSE(preview.drawLabelOutlinesInRenderingView());
    EXPECT_EQ(option(LeftToRightTag)->text(), QStringLiteral("Draw Left to Right"));
    EXPECT_EQ(option(BarcodeAboveTag)->text(), QStringLiteral("Barcode Above Address"));
    EXPECT_EQ(option(FIMTagBase + 1)->text(), QStringLiteral("   FIM-A"));
    EXPECT_EQ(option(PageNumbersTag)->text(), QStringLiteral("Print Page Numbers"));
    EXPECT_EQ(option(TodaysDateTag)->text(), QStringLiteral("Print Today's Date"));
    const QList<QAction*> items = options()->actions();
    // The heading is found by its text because it has no tag for option() to match.
    const auto heading = std::find_if(items.begin(), items.end(), [](QAction* item) {
        // Shown with the ampersand as text, not as a keyboard mnemonic.
        return item->text() == QStringLiteral("ENVELOPES && POSTCARDS");
    });
    ASSERT_NE(heading, items.end());
    // Disabled, so it reads as a heading and cannot be chosen.
    EXPECT_FALSE((*heading)->isEnabled());

    // Shown again, the items are built anew, not added twice.
    build();
    // Eleven is the delivery-box list: three layout items, two barcode places, four FIM types, and
    // page numbers and date. A second set added on top would give 22.
    EXPECT_EQ(optionTags().size(), 11);
}

// The barcode place and FIM type each behave as one choice among several. Choosing another one
// moves the mark, and choosing the marked one sets the value back to 0. Page numbers and date
// toggle separate bits.
TEST_F(ControlBar, ChoosingAMarkedOptionAgainTurnsItOff)
{
    controller->_foundDeliveryAddress = true;
    build();
    // Cleared here so the edited check below can only be caused by the option.
    document->updateChangeCount(platform::Document::ChangeCleared);

    option(BarcodeAboveTag)->trigger();
    EXPECT_EQ(document->postnetBarcodeLocation(), 1);
    EXPECT_TRUE(document->isDocumentEdited());
    option(BarcodeBelowTag)->trigger();
    EXPECT_EQ(document->postnetBarcodeLocation(), 2);
    // Left to right stays marked throughout, because no direction is chosen in this test.
    EXPECT_EQ(markedOptions(), QList<qint64>({LeftToRightTag, BarcodeBelowTag}));
    option(BarcodeBelowTag)->trigger();
    EXPECT_EQ(document->postnetBarcodeLocation(), 0);
    EXPECT_EQ(markedOptions(), QList<qint64>({LeftToRightTag}));

    option(FIMTagBase + 2)->trigger();
    EXPECT_EQ(document->FIMType(), 2);
    option(FIMTagBase + 4)->trigger();
    EXPECT_EQ(document->FIMType(), 4);
    EXPECT_EQ(markedOptions(), QList<qint64>({LeftToRightTag, FIMTagBase + 4}));
    option(FIMTagBase + 4)->trigger();
    EXPECT_EQ(document->FIMType(), 0);
    EXPECT_EQ(markedOptions(), QList<qint64>({LeftToRightTag}));

    // Page numbers and date: the document's bits and the remembered default.
    option(PageNumbersTag)->trigger();
    EXPECT_EQ(document->drawAuxiliaryInfo(), 1);
    option(TodaysDateTag)->trigger();
    EXPECT_EQ(document->drawAuxiliaryInfo(), 3);
    option(PageNumbersTag)->trigger();
    EXPECT_EQ(document->drawAuxiliaryInfo(), 2);
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("Draw Auxiliary Info")), 2);
    EXPECT_EQ(markedOptions(), QList<qint64>({LeftToRightTag, TodaysDateTag}));

    // Outlines: the default, the title and the renderers' setting.
    option(LabelOutlinesTag)->trigger();
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("HidePreviewGridlinesInLabels")));
    EXPECT_EQ(option(LabelOutlinesTag)->text(), QStringLiteral("Show Layout"));
    EXPECT_FALSE(preview.drawLabelOutlinesInRenderingView());
    option(LabelOutlinesTag)->trigger();
    EXPECT_EQ(option(LabelOutlinesTag)->text(), QStringLiteral("Hide Layout"));
    EXPECT_TRUE(preview.drawLabelOutlinesInRenderingView());
    EXPECT_EQ(document->drawAuxiliaryInfo(), 2); // kept through the other options
}

// Rebuilding for an envelope clears the page and date bits from 3 to 0, yet the document is not
// marked edited. On a label sheet the bits are kept.
TEST_F(ControlBar, PageNumbersAndDatesAreClearedOnlyOffLabelSheets)
{
    document->setDrawAuxiliaryInfo(3, false);
    build();
    EXPECT_EQ(document->drawAuxiliaryInfo(), 3);
    document->updateChangeCount(platform::Document::ChangeCleared);
    layout()[DimensionInfo::labelType] = DimensionInfo::HorizontalEnvelope;
    build();
    EXPECT_EQ(document->drawAuxiliaryInfo(), 0);
    EXPECT_FALSE(document->isDocumentEdited());
}

// On the five-by-two sheet, row 3, column 2 is label (3-1)*2+2 = 6 left to right and (2-1)*5+3 = 8
// top to bottom. Changing direction keeps the row and column and recounts the label.
TEST_F(ControlBar, DirectionKeepsTheStartCellAndRecountsTheLabel)
{
    build();
    setStartFields(3, 2);
    // The row field is passed as sender; both fields are read.
    preview.startLabelAction(preview.startRowField());
    EXPECT_EQ(preview.startLabel(), 6);
    EXPECT_EQ(DimensionInfo::integer(layout(), DimensionInfo::startLabel), 6);

    option(TopToBottomTag)->trigger();
    EXPECT_EQ(preview.startLabel(), 8);
    EXPECT_EQ(DimensionInfo::integer(layout(), DimensionInfo::startLabel), 8);
    EXPECT_EQ(DimensionInfo::integer(layout(), DimensionInfo::labelDirection), 2);
    EXPECT_EQ(startFields(), qMakePair(QStringLiteral("3"), QStringLiteral("2")));
    EXPECT_EQ(markedOptions(), QList<qint64>({TopToBottomTag}));
    option(TopToBottomTag)->trigger(); // the current direction: nothing changes
    EXPECT_EQ(preview.startLabel(), 8);
    EXPECT_EQ(markedOptions(), QList<qint64>({TopToBottomTag}));

    option(LeftToRightTag)->trigger();
    EXPECT_EQ(preview.startLabel(), 6);
    EXPECT_EQ(DimensionInfo::integer(layout(), DimensionInfo::labelDirection), 1);

    // A typed row beyond the sheet is brought onto it first.
    setStartFields(9, 2);
    // Row 9 is brought down to 5 before the recount, so top to bottom gives (2-1)*5+5 = 10, and
    // the fields show 5 and 2.
    option(TopToBottomTag)->trigger();
    EXPECT_EQ(preview.startLabel(), 10);
    EXPECT_EQ(startFields(), qMakePair(QStringLiteral("5"), QStringLiteral("2")));
}

// Typed text waits for the field timer. Values are brought onto the sheet, and each change lands
// in the layout as an undoable step.
TEST_F(ControlBar, StartFieldsApplyClampedAndUndoably)
{
    build();
    // Typing waits for the field timer.
    preview.startRowField()->clear();
    QTest::keyClicks(preview.startRowField(), QStringLiteral("9"));
    EXPECT_TRUE(preview.textFieldTimerPending());
    EXPECT_EQ(preview.startLabel(), 1);
    // Row 9 becomes 5 and column 1 stays, so left to right this is (5-1)*2+1 = 9.
    preview.textTimerFired();
    EXPECT_EQ(startFields(), qMakePair(QStringLiteral("5"), QStringLiteral("1")));
    EXPECT_EQ(preview.startLabel(), 9);
    EXPECT_EQ(DimensionInfo::integer(layout(), DimensionInfo::startLabel), 9);
    // Closing the group makes the next change a step of its own; without this, the undo below
    // could take back both changes and leave 1 rather than 9.
    document->undoManager()->endAutomaticGroup(); // as when the event loop turns

    setStartFields(0, 7);
    // With no sender, both fields are still read and brought onto the sheet: row 0 becomes 1 and
    // column 7 becomes 2, so the label is (1-1)*2+2 = 2.
    preview.startLabelAction(nullptr);
    EXPECT_EQ(startFields(), qMakePair(QStringLiteral("1"), QStringLiteral("2")));
    EXPECT_EQ(preview.startLabel(), 2);

    document->undoManager()->undo();
    EXPECT_EQ(DimensionInfo::integer(layout(), DimensionInfo::startLabel), 9);
}

// A label sheet lists 0 for a full sheet, then 1 to 5 and the item that opens the count sheet. A
// count not listed gets one item of its own after 5, and that item is replaced, not added to, when
// the count changes.
TEST_F(ControlBar, RepeatCountsBeyondFiveGetAnItemOfTheirOwn)
{
    build();
    const QList<qint64> listed = {0, 1, 2, 3, 4, 5, 99999};
    EXPECT_EQ(repeatTags(), listed);
    EXPECT_EQ(repeat()->currentData().toLongLong(), 1);

    document->setLabelRepeatCount(7);
    preview.setupRepeatPopupButton();
    EXPECT_EQ(repeatTags(), QList<qint64>({0, 1, 2, 3, 4, 5, 7, 99999}));
    EXPECT_EQ(repeat()->currentText(), QStringLiteral("7 times"));
    EXPECT_EQ(repeat()->currentIndex(), repeat()->findData(5) + 1);

    document->setLabelRepeatCount(9);
    preview.setupRepeatPopupButton();
    EXPECT_EQ(repeatTags(), QList<qint64>({0, 1, 2, 3, 4, 5, 9, 99999}));
    EXPECT_EQ(repeat()->currentText(), QStringLiteral("9 times"));

    // A full sheet's count, and no count, select the full sheet.
    document->setLabelRepeatCount(10);
    preview.setupRepeatPopupButton();
    EXPECT_EQ(repeat()->currentData().toLongLong(), 0);
    document->setLabelRepeatCount(0);
    preview.setupRepeatPopupButton();
    EXPECT_EQ(repeat()->currentData().toLongLong(), 0);
    EXPECT_EQ(controller->labelRepeatCount(), 10); // applied: rows x columns

    // Chosen from the pop-up.
    repeat()->setCurrentIndex(repeat()->findData(3));
    // The pop-up passed as sender makes the selected item's data, 3, the count.
    preview.numLabelsAction(repeat());
    EXPECT_EQ(controller->labelRepeatCount(), 3);
}

// An envelope lists no full-sheet item, and a stored count of 0 becomes 1. Rebuilding for a label
// sheet brings the 0 item back and selects it.
TEST_F(ControlBar, SingleSheetLayoutsHaveNoFullSheetAndCountAtLeastOne)
{
    layout()[DimensionInfo::labelType] = DimensionInfo::HorizontalEnvelope;
    document->setLabelRepeatCount(0);
    build();
    EXPECT_EQ(repeatTags(), QList<qint64>({1, 2, 3, 4, 5, 99999}));
    EXPECT_EQ(repeat()->currentData().toLongLong(), 1);
    EXPECT_EQ(controller->labelRepeatCount(), 1);

    // Back on a label sheet, the full sheet is offered again.
    layout()[DimensionInfo::labelType] = DimensionInfo::HorizontalLabel;
    document->setLabelRepeatCount(0);
    build();
    EXPECT_EQ(repeatTags(), QList<qint64>({0, 1, 2, 3, 4, 5, 99999}));
    EXPECT_EQ(repeat()->currentData().toLongLong(), 0);
}

// The preview's two sheets are built when first shown, not with the preview.
TEST_F(ControlBar, TheSheetsAreBuiltWhenFirstShown)
{
    // Counts live widgets with the given object name across the whole application, so it depends
    // on the panels carrying these names.
    const auto built = [](const char* name) {
        const QWidgetList widgets = QApplication::allWidgets();
        return std::count_if(widgets.cbegin(), widgets.cend(),
                             [name](QWidget* w) { return w->objectName() == QLatin1String(name); });
    };
    build();
    EXPECT_EQ(built("NumLabelsPanel"), 0);
    EXPECT_EQ(built("ContactListHelpPanel"), 0);
    // Dismissing before the help panel exists must not create it.
    preview.dismissContactListHelpPanel(); // nothing to hide yet
    EXPECT_EQ(built("ContactListHelpPanel"), 0);

    repeat()->setCurrentIndex(repeat()->findData(99999));
    preview.numLabelsAction(repeat());
    EXPECT_EQ(built("NumLabelsPanel"), 1);
    EXPECT_TRUE(preview.numLabelsPanel()->isVisible());
    // Button 0 closes the count sheet unapplied, as the cancelled case in the next test shows.
    preview.numLabelsPanelAction(0);
    preview.contactListHelpAction();
    EXPECT_EQ(built("ContactListHelpPanel"), 1);
    EXPECT_TRUE(preview.contactListHelpPanel()->isVisible());
    preview.dismissContactListHelpPanel();
    EXPECT_FALSE(preview.contactListHelpPanel()->isVisible());
    // Showing them again reuses the same panels; the count stays at one each.
    EXPECT_EQ(built("NumLabelsPanel"), 1);
    EXPECT_EQ(built("ContactListHelpPanel"), 1);
}

// The cases run in order, and each one starts from the count the previous one left. Button 0
// cancels and 1 accepts. Below one keeps the last count, 4 selects its listed item, a huge number
// is capped at 1000000, and 12 gets an item of its own.
TEST_F(ControlBar, TheOtherCountSheet)
{
    build();
    document->setLabelRepeatCount(2);
    preview.setupRepeatPopupButton();
    QDialog* sheet = preview.numLabelsPanel();

    struct Case
    {
        const char* name;
        const char* typed;
        qint64 button;
        qint64 count;
        const char* shown;
    };
    const Case cases[] = {
        {"cancelled", "12", 0, 2, "2 times"},
        {"below one", "0", 1, 2, "2 times"},
        {"a listed count", "4", 1, 4, "4 times"},
        {"past the most", "5000000000000", 1, 1000000, "1000000 times"},
        {"a count of its own", "12", 1, 12, "12 times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        repeat()->setCurrentIndex(repeat()->findData(99999));
        preview.numLabelsAction(repeat());
        EXPECT_TRUE(sheet->isVisible());
        preview.numLabelsPanelField()->setText(QString::fromLatin1(c.typed));
        preview.numLabelsPanelAction(c.button);
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(controller->labelRepeatCount(), c.count);
        EXPECT_EQ(repeat()->currentText(), QString::fromLatin1(c.shown));
    }
    // Its buttons: Cancel and OK.
    repeat()->setCurrentIndex(repeat()->findData(99999));
    preview.numLabelsAction(repeat());
    preview.numLabelsPanelField()->setText(QStringLiteral("3"));
    // Cancel leaves 12, the count from the last case.
    sheet->findChild<QPushButton*>(QStringLiteral("NumLabelsPanelCancel"))->click();
    EXPECT_EQ(controller->labelRepeatCount(), 12);
    repeat()->setCurrentIndex(repeat()->findData(99999));
    preview.numLabelsAction(repeat());
    preview.numLabelsPanelField()->setText(QStringLiteral("3"));
    sheet->findChild<QPushButton*>(QStringLiteral("NumLabelsPanelOK"))->click();
    EXPECT_EQ(controller->labelRepeatCount(), 3);
}

// Only the delivery address box draws the live-address badge, and only while the checkbox is
// checked. Unchecking stores true under DisableLiveAddresses, so a rebuilt bar stays off until it
// is checked again.
TEST_F(ControlBar, LiveAddressBadgesFollowTheCheckbox)
{
    const std::shared_ptr<LBTextArea> delivery = textBox(LBTextArea::DeliveryAddressBox);
    const std::shared_ptr<LBTextArea> ordinary = textBox(LBTextArea::OrdinaryTextBox);
    controller->_foundDeliveryAddress = true;
    build();
    EXPECT_TRUE(preview.liveAddressCheckbox()->isChecked());
    EXPECT_TRUE(delivery->drawsAddressPopup());
    EXPECT_FALSE(ordinary->drawsAddressPopup());

    preview.liveAddressCheckbox()->click();
    EXPECT_FALSE(delivery->drawsAddressPopup());
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("DisableLiveAddresses")));
    build(); // shown again: stays off
    EXPECT_FALSE(preview.liveAddressCheckbox()->isChecked());
    EXPECT_FALSE(delivery->drawsAddressPopup());

    preview.liveAddressCheckbox()->click();
    EXPECT_TRUE(delivery->drawsAddressPopup());
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("DisableLiveAddresses")));
    // This disables the checkbox only; its checked state and the badges are not checked here.
    preview.setLiveAddressCheckboxEnabled(false);
    EXPECT_FALSE(preview.liveAddressCheckbox()->isEnabled());
}

// In a three-record merge, a click on a delivery box opens an address menu on a 20-by-20 button at
// the click. A choice stores the address index for that record's contact and marks the document
// edited. The button is removed once events run, whether or not a choice was made.
TEST_F(ControlBar, TheAddressMenuStoresTheChoiceForTheContact)
{
    const std::shared_ptr<LBTextArea> delivery = textBox(LBTextArea::DeliveryAddressBox);
    controller->_foundDeliveryAddress = true;
    services->records = 3;
    ASSERT_TRUE(controller->textIsLocked());
    build();
    // The rendering view is built first, so sheetRect and clicks have a page to work on.
    preview.updateViewWithNewRenderingView(true);
    document->updateChangeCount(platform::Document::ChangeCleared);

    // A click on the address box of label 2 (row 1, column 2): record 1.
    const QRectF sheet = preview.sheetRect(0);
    // Cell (0,1) is the second label, which shows the second record, uid-1. The extra 20,20 lands
    // inside the box, which spans 10 to 90 across and 10 to 40 down.
    const QPointF click = sheet.topLeft() + cellOrigin(0, 1) + QPointF(20, 20);
    preview.clickAtPoint(click);
    QPushButton* button = preview.addressMenuButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->parentWidget(), preview.pageView());
    EXPECT_EQ(button->geometry(), QRect(click.toPoint(), QSize(20, 20)));
    QMenu* menu = button->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction* item : menu->actions())
        titles.append(item->text());
    EXPECT_EQ(titles, QStringList({"Primary Address", "1st Address", "2nd Address", "Home Address",
                                   "Work Address"}));
    EXPECT_TRUE(menu->isVisible());

    // Choosing closes the menu first, as a menu does.
    menu->hide();
    menu->actions().at(3)->trigger();
    // Item 3 is Home Address. It is stored only for uid-1, and uid-0 still reports -1.
    EXPECT_EQ(delivery->addressIndexForContactUID(QStringLiteral("uid-1"), nullptr), 3);
    EXPECT_EQ(delivery->addressIndexForContactUID(QStringLiteral("uid-0"), nullptr), -1);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_FALSE(preview.contactUIDForAddressMenu().has_value());
    // The button is removed only after events are processed, so its removal is deferred.
    QCoreApplication::processEvents();
    EXPECT_EQ(preview.addressMenuButton(), nullptr);
    preview.removeTextPopupButton(); // twice is harmless

    // Closed without a choice: nothing stored, the button goes.
    preview.clickAtPoint(sheet.topLeft() + cellOrigin(0, 0) + QPointF(20, 20));
    ASSERT_TRUE(preview.addressMenuButton());
    preview.addressMenuButton()->findChild<QMenu*>()->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(preview.addressMenuButton(), nullptr);
    EXPECT_EQ(delivery->addressIndexForContactUID(QStringLiteral("uid-0"), nullptr), -1);
}

// A layout of type 5 from DYMO, Seiko or Brother maps to controls type 99, 98 or 97, and another
// maker keeps its own type. Of the values tried, 0, 4, 97 and 99 have the sheet flag and 5, 7, 17
// and 100 do not.
TEST(ControlBarType, RollPrinterMakersAndFlags)
{
    const auto type = [](qint64 labelType, const char* maker) {
        QVariantMap layout{{DimensionInfo::labelType, labelType}};
        // The maker is inserted only when one is given, so those cases have no manufacturer key at
        // all.
        if (*maker)
            layout.insert(DimensionInfo::paperManufacturer, QString::fromLatin1(maker));
        return LBCreateController::controlsType(layout);
    };
    EXPECT_EQ(type(5, "DYMO"), 99);
    EXPECT_EQ(type(5, "Seiko"), 98);
    EXPECT_EQ(type(5, "Brother"), 97);
    EXPECT_EQ(type(6, "Avery"), 6);
    for (qint64 t : {0, 4, 97, 99})
        EXPECT_TRUE(LBCreateController::controlFlagsForType(t, false, false).sheet) << t;
    for (qint64 t : {5, 7, 17, 100})
        EXPECT_FALSE(LBCreateController::controlFlagsForType(t, false, false).sheet) << t;
    // Type 6 with only the third argument set is an envelope with an address but no delivery.
    const LBCreateController::ControlFlags returnOnly =
        LBCreateController::controlFlagsForType(6, false, true);
    EXPECT_TRUE(returnOnly.envelope && returnOnly.address && !returnOnly.delivery);
}
