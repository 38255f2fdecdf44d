// The layers view over a real document and canvas: rows and their items, the button
// layout, the name sheet (new, duplicate, rename), merge down, deleting layers and
// background rows, dragging rows, the eye and the solo preview, the background commands
// and their sheets, and which commands are offered.

#include "InspectorTestSupport.h"
#include "RecordedAlerts.h"

#include "controls/LBSplitView.h"
#include "inspector/LBLayersController.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Pasteboard.h"
#include "window/DesignModeController.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Design mode as far as the layers view asks it: the canvas, deselecting.
class TestDesign : public DesignModeController
{
public:
    // Keeps the canvas pointer without owning it; the canvas belongs to the base fixture, which is
    // built before this member and destroyed after it.
    explicit TestDesign(LBGraphicView* canvas) : _canvas(canvas) {}
    // Every override here does nothing or returns an empty value, except graphicViews and
    // deselectAll, which route to the stored canvas, and drawerIsOpen, which answers true.
    void setWindowController(LBWindowController*) override {}
    void showPageInView(QWidget*, const QRectF&) override {}
    void hidePage(bool) override {}
    void saveState(double) override {}
    void restoreState() override {}
    void updateView() override {}
    LBPageView* pageView() const override { return nullptr; }
    // A one-element list makes the fixture's canvas the only graphic view the layers controller
    // sees, so selection-driven commands such as New Layer With Selection read this canvas's
    // selection.
    QList<LBGraphicView*> graphicViews() const override { return {_canvas}; }
    // Deselecting goes to the real canvas so a test can see its effect on the selection.
    void deselectAll() override { _canvas->clearSelection(); }
    bool textMode() const override { return false; }
    void setZoomFactor(double) override {}
    void scrollerFrameChanged() override {}
    void invalidateGraphic(LBGraphic*) override {}
    QImage previewImageFromGraphicView() override { return {}; }
    void customizeCounterField(const QVariantMap&, LBTextArea*) override {}
    void importCorbeil(const QString&, qint64, qint64) override {}
    void setShiftKeyDown(bool) override {}
    void openDrawer(bool, bool, bool) override {}
    bool drawerIsOpen() const override { return true; }
    void setDrawerMode(qint64) override {}
    QString documentDescriptionStr() const override { return {}; }
    void centerInspectorWindow() override {}

private:
    LBGraphicView* _canvas;
};

// A placeholder sheet that shows nothing and remembers where it was begun.
class TestPlaceholderSheet : public LBPlaceholderSettings
{
public:
    using LBPlaceholderSettings::LBPlaceholderSettings;
    // Records the window instead of showing anything, so a test can check which window the
    // controller began the sheet on without modal UI.
    void beginSheetForWindow(QWidget* window) override { begunOn = window; }
    // Stays null until beginSheetForWindow is called.
    QWidget* begunOn = nullptr;
};

// The fixture gives every test a shown layers view attached to the document, with a page
// background colour and an empty undo stack.
class LayersView : public InspectorTest
{
protected:
    // design is built from canvas here; the base fixture has finished constructing by now, so the
    // pointer is already valid.
    LayersView() : design(canvas)
    {
        // A page with a background colour, as new designs have.
        undo()->disableUndoRegistration();
        // Both flags are set on the current page, so the rows start with a Background Color item,
        // as RowsListLayersTopmostFirstThenTheBackgroundItems expects.
        document->setHasBackgroundColor(true, document->pageIndex());
        document->setDrawBackgroundColor(true, document->pageIndex());
        // Registration is back on before the controller exists, so the controller's own commands
        // record undo steps.
        undo()->enableUndoRegistration();
        layers = std::make_unique<LBLayersController>();
        // 245 is the table width whose button widths are checked as 41, 41, 66 and 101; the button
        // geometry asserted later depends on it.
        layers->view()->resize(245, 300);
        // Shown so that sheet visibility checks and mouse clicks on the table's viewport act on
        // laid-out widgets.
        layers->view()->show();
        layers->setEditController(&design);
        // The document is attached after the edit controller; the rows are built from this
        // document.
        layers->setDocument(document.get());
        // Drops anything recorded during setup, so each test starts with no undo steps.
        undo()->removeAllActions();
    }
    ~LayersView() override
    {
        // Destroyed first, while the document and canvas it refers to still exist; the base
        // fixture tears those down afterwards.
        layers.reset();
        // Clears any placeholder-sheet factory a test installed; the placeholder test's factory
        // captures a local by reference, so it must not outlive that test.
        LBPlaceholderSettings::setFactory({});
    }

    // Names as the table shows them: topmost layer first, then the background items.
    QStringList rows() const
    {
        QStringList names;
        for (qint64 row = 0; row < layers->numRows(); ++row)
            names.append(layers->nameForRow(row));
        return names;
    }
    // Names by layer index from the document, bottom layer (index 0) first, so for layers the
    // order is the reverse of rows().
    QStringList layerNames() const
    {
        QStringList names;
        for (qint64 i = 0; i < document->layerCount(); ++i)
            names.append(document->layerNameAtIndex(i));
        return names;
    }
    // Clicks the cell of a row (in the table's viewport).
    void clickCell(qint64 row, int column)
    {
        QTableView* table = layers->layersTable();
        // visualRect is in viewport coordinates, which is why the click goes to the viewport
        // rather than to the table widget.
        const QRect cell = table->visualRect(table->model()->index(int(row), column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Types a name into the open name sheet and presses its button.
    void answerNameSheet(const QString& name, const QString& button)
    {
        // An ASSERT in a void helper returns only from the helper; the calling test carries on.
        ASSERT_TRUE(layers->nameSheet()->isVisible());
        // Cleared first so the typed name replaces whatever the sheet prefilled, such as the
        // layer's own name for Duplicate.
        layers->nameText()->clear();
        QTest::keyClicks(layers->nameText(), name);
        // Clicks every button whose text matches; if none matches, nothing is pressed and the
        // sheet stays open.
        for (QPushButton* b : layers->nameSheet()->findChildren<QPushButton*>())
            if (b->text() == button)
                QTest::mouseClick(b, Qt::LeftButton);
    }
    void addLayer(const QString& name)
    {
        // Opens the name sheet for a new layer, which answerNameSheet then fills and confirms.
        layers->newLayerAction();
        answerNameSheet(name, QStringLiteral("OK"));
        closeStep();
    }
    QString picture(const QString& name)
    {
        // Writes a solid blue 40×30 PNG into the temporary directory and returns its path; EXPECT
        // rather than ASSERT lets the caller continue if saving fails.
        const QString path = files.filePath(name);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // Being declared first, it is constructed before design and layers and destroyed after them,
    // so an alert raised while the controller is torn down is still recorded.
    RecordedAlerts alerts; // before what may ask as it goes
    TestDesign design;
    // Held through a pointer so the destructor, or a test, can destroy the controller before the
    // document.
    std::unique_ptr<LBLayersController> layers;
    // Removed with its files when the fixture is destroyed.
    QTemporaryDir files;
};

} // namespace

TEST(LayersViewRules, ButtonWidthsAndThePromptRemap)
{
    // With each button overlapping the previous one by a point, these widths place plus at 0,
    // minus at 40, layer at 80 and background at 145.
    const LBLayersController::ButtonWidths w = LBLayersController::buttonWidthsForTableWidth(245);
    EXPECT_EQ(w.plus, 41);
    EXPECT_EQ(w.minus, 41);
    EXPECT_EQ(w.layer, 66);
    EXPECT_EQ(w.background, 101);
    // Narrow tables keep 24-point plus and minus buttons.
    EXPECT_EQ(LBLayersController::buttonWidthsForTableWidth(80).plus, 24);

    // toSheet.at(page - 1) is the sheet location for that page location; for example, page 1 maps
    // to sheet 3 and sheet 3 maps back to page 1, so the two functions are inverses over 1 to 8.
    const QList<qint64> toSheet = {3, 4, 2, 1, 7, 5, 8, 6};
    for (qint64 page = 1; page <= 8; ++page) {
        EXPECT_EQ(LBLayersController::sheetLocationForPageLocation(page), toSheet.at(page - 1));
        EXPECT_EQ(LBLayersController::pageLocationForSheetLocation(toSheet.at(page - 1)), page);
    }
    // A location outside 1 to 8 comes back unchanged.
    EXPECT_EQ(LBLayersController::sheetLocationForPageLocation(9), 9);
}

TEST_F(LayersView, RowsListLayersTopmostFirstThenTheBackgroundItems)
{
    EXPECT_EQ(rows(), (QStringList{"Foreground", "Background", "Background Color"}));
    // Row 0 is the topmost layer, Foreground at layer index 1; row 1 is Background at index 0.
    EXPECT_EQ(layers->layerIndexForRowIndex(0), 1);
    // Background rows map to item constants rather than to layer indices.
    EXPECT_EQ(layers->layerIndexForRowIndex(2), LBLayersController::BackgroundColorItem);
    // Row 3 is past the last row and maps to -1.
    EXPECT_EQ(layers->layerIndexForRowIndex(3), -1);
    // The document's selected layer (the foreground) is the selected row.
    EXPECT_EQ(layers->layersTable()->selectionModel()->selectedRows().first().row(), 0);

    const qint64 page = document->pageIndex();
    // The view does not change with the document by itself here; updateLayersView is called after
    // each change so the rows reread the page.
    document->setBackgroundImagePath(picture("back.png"), true, page);
    layers->updateLayersView();
    EXPECT_EQ(rows(),
              (QStringList{"Foreground", "Background", "Background Image", "Background Color"}));
    // A placeholder keeps its pattern as the background picture: only its row shows.
    document->setHasBackgroundPlaceholder(true, page);
    // With a placeholder, the placeholder row stands in place of the image row, although the image
    // path is still set.
    layers->updateLayersView();
    EXPECT_EQ(rows(), (QStringList{"Foreground", "Background", "Background Placeholder",
                                   "Background Color"}));

    // The buttons fill the table's width, each overlapping the last by a point.
    EXPECT_EQ(layers->plusButton()->geometry().x(), 0);
    // Plus is 41 wide, so minus starting at 40 overlaps it by one point.
    EXPECT_EQ(layers->minusButton()->geometry().x(), 40);
    // x 80 is 40 + 41 − 1; y 277 is the view's 300 height less the 23-point button height, so the
    // buttons sit along the bottom.
    EXPECT_EQ(layers->layerButton()->geometry(), QRect(80, 277, 66, 23));
    EXPECT_EQ(layers->backgroundButton()->width(), 101);
}

TEST_F(LayersView, TheNameSheetAddsDuplicatesAndRenamesEachAsOneStep)
{
    // Notes becomes the top layer at index 2 and is selected; it is one undo step, and the sheet
    // closes on OK.
    addLayer(QStringLiteral("Notes"));
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Foreground", "Notes"}));
    EXPECT_EQ(document->selectedLayerIndex(), 2);
    EXPECT_EQ(undoName(), undoStrings("New Layer"));
    EXPECT_FALSE(layers->sheetIsOpen());

    // New layer with the selection: the selected graphic moves into it.
    auto shape = add(QStringLiteral("r"), QRectF(10, 10, 20, 20), 2);
    // The shape was added to layer 2 (Notes), so moving it leaves that layer empty.
    canvas->selectGraphic(shape);
    layers->layerButtonAction(LBLayersController::NewLayerWithSelectionCommand);
    answerNameSheet(QStringLiteral("Moved"), QStringLiteral("OK"));
    EXPECT_EQ(undoName(), undoStrings("New Layer With Selection"));
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Foreground", "Notes", "Moved"}));
    // pageGraphics is indexed by layer: the new layer 3 holds exactly the moved shape.
    EXPECT_EQ(document->pageGraphics().at(3), (QList<LBGraphicPtr>{shape}));
    EXPECT_TRUE(document->pageGraphics().at(2).isEmpty());
    // One undo removes the layer and returns the shape to Notes, so the command was a single step.
    undo()->undo();
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Foreground", "Notes"}));
    EXPECT_EQ(document->pageGraphics().at(2), (QList<LBGraphicPtr>{shape}));

    // Duplicate prefills the sheet with the selected layer's name.
    layers->layerButtonAction(LBLayersController::DuplicateLayerCommand);
    EXPECT_EQ(layers->nameText()->text(), "Notes");
    answerNameSheet(QStringLiteral("Notes copy"), QStringLiteral("OK"));
    EXPECT_EQ(undoName(), undoStrings("Duplicate Layer"));
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Foreground", "Notes", "Notes copy"}));
    // The copy carries Notes' single graphic.
    EXPECT_EQ(document->pageGraphics().at(3).size(), 1);
    undo()->undo();
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Foreground", "Notes"}));

    // Renaming, cancelled, changes nothing; confirmed, renames.
    layers->layerButtonAction(LBLayersController::RenameLayerCommand);
    EXPECT_TRUE(layers->sheetIsOpen());
    // Cancel closes the sheet and leaves the name as it was.
    answerNameSheet(QStringLiteral("Other"), QStringLiteral("Cancel"));
    EXPECT_FALSE(layers->sheetIsOpen());
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Foreground", "Notes"}));
    layers->layerButtonAction(LBLayersController::RenameLayerCommand);
    answerNameSheet(QStringLiteral("Other"), QStringLiteral("OK"));
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Foreground", "Other"}));
    EXPECT_EQ(rows().first(), "Other");

    // A name of nothing but spaces cannot be given, by the button or by Return.
    layers->layerButtonAction(LBLayersController::RenameLayerCommand);
    // Neither OK nor Return accepts an all-space name; the sheet stays open and the layer keeps
    // its name.
    answerNameSheet(QStringLiteral("  "), QStringLiteral("OK"));
    QTest::keyClick(layers->nameText(), Qt::Key_Return);
    EXPECT_TRUE(layers->sheetIsOpen());
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Foreground", "Other"}));
    // answerNameSheet clears the field first, so Notes replaces the spaces.
    answerNameSheet(QStringLiteral("Notes"), QStringLiteral("OK"));
    EXPECT_FALSE(layers->sheetIsOpen());
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Foreground", "Notes"}));
}

TEST_F(LayersView, MergeDownMovesTheGraphicsAndNamesTheLayerBelow)
{
    // After this the layers are Background, Foreground and Top, with Top selected.
    addLayer(QStringLiteral("Top"));
    // a goes into Foreground (index 1) and b into Top (index 2).
    auto a = add(QStringLiteral("a"), QRectF(10, 10, 20, 20), 1);
    auto b = add(QStringLiteral("b"), QRectF(40, 10, 20, 20), 2);
    // Setup steps are dropped so the two undos below reverse only the merges.
    undo()->removeAllActions();
    // Top merges into Foreground; the merged layer keeps the name Top, and b from the upper layer
    // comes first.
    layers->layerButtonAction(LBLayersController::MergeDownCommand);
    EXPECT_EQ(undoName(), undoStrings("Merge Down"));
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Top"}));
    EXPECT_EQ(names(document->pageGraphics().at(1)), (QStringList{"b", "a"}));
    // The merged layer, now at index 1, stays selected.
    EXPECT_EQ(document->selectedLayerIndex(), 1);
    // Into the bottom layer: it keeps its own name.
    layers->layerButtonAction(LBLayersController::MergeDownCommand);
    EXPECT_EQ(layerNames(), (QStringList{"Background"}));
    EXPECT_EQ(document->pageGraphics().at(0).size(), 2);
    // The bottom layer merges no further, is not renamed and not deleted.
    EXPECT_FALSE(layers->validateMenuItem(LBLayersController::MergeDownCommand));
    EXPECT_FALSE(layers->validateMenuItem(LBLayersController::RenameLayerCommand));
    EXPECT_FALSE(layers->minusButton()->isEnabled());

    // Two undos bring back both layers and return each graphic to its own layer.
    undo()->undo();
    undo()->undo();
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Foreground", "Top"}));
    EXPECT_EQ(names(document->pageGraphics().at(1)), (QStringList{"a"}));
    EXPECT_EQ(names(document->pageGraphics().at(2)), (QStringList{"b"}));
}

TEST_F(LayersView, DeletingAsksFirstAndBackgroundRowsClearTheirItem)
{
    auto a = add(QStringLiteral("a"), QRectF(10, 10, 20, 20), 1);
    undo()->removeAllActions();
    // Row 0 is Foreground, the topmost layer here.
    layers->selectRow(0);
    // The second button declines, so this first click only asks.
    alerts.answerEvery(platform::Alert::SecondButtonReturn);
    QTest::mouseClick(layers->minusButton(), Qt::LeftButton);
    EXPECT_EQ(alerts.last().messageText, "Are you sure you want to delete the layer 'Foreground'?");
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Foreground"}));
    // The first button confirms, so the next click deletes.
    alerts.answerEvery(platform::Alert::FirstButtonReturn);
    QTest::mouseClick(layers->minusButton(), Qt::LeftButton);
    EXPECT_EQ(layerNames(), (QStringList{"Background"}));
    EXPECT_EQ(undoName(), undoStrings("Delete Layer"));
    undo()->undo();
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Foreground"}));
    // Undo restores the layer together with its graphic.
    EXPECT_EQ(names(document->pageGraphics().at(1)), (QStringList{"a"}));

    // The image row takes a placeholder with it.
    const qint64 page = document->pageIndex();
    document->setBackgroundImagePath(picture("back.png"), true, page);
    document->setHasBackgroundPlaceholder(true, page);
    closeStep();
    // Deleting the image item clears both the image path and the placeholder, as one Clear
    // Background Image step.
    layers->deleteLayerAtIndex(LBLayersController::BackgroundImageItem);
    EXPECT_EQ(undoName(), undoStrings("Clear Background Image"));
    EXPECT_FALSE(document->hasBackgroundPlaceholder(page));
    EXPECT_TRUE(document->backgroundImagePath(page).isEmpty());

    // The colour row's index is looked up, so the test holds however many background rows come
    // before it.
    layers->selectRow(layers->rowIndexForLayerIndex(LBLayersController::BackgroundColorItem));
    // Unlike the bottom layer, a background row can be removed.
    EXPECT_TRUE(layers->minusButton()->isEnabled());
    // The recorder still answers every alert with the first button, so this confirmation goes
    // through.
    layers->deleteLayerAction();
    EXPECT_EQ(alerts.last().messageText,
              "Are you sure you want to delete the Background Color layer?");
    EXPECT_FALSE(document->hasBackgroundColor(page));
    EXPECT_EQ(undoName(), undoStrings("Clear Background Color"));
    // The colour row is gone, and no image row remains after the earlier clear.
    EXPECT_EQ(rows(), (QStringList{"Foreground", "Background"}));
    undo()->undo();
    EXPECT_TRUE(document->hasBackgroundColor(page));
}

TEST_F(LayersView, DraggingMovesLayersButNotTheBottomOneOrTheBackground)
{
    addLayer(QStringLiteral("Top")); // rows: Top, Foreground, Background, Background Color
    undo()->removeAllActions();
    QMimeData data;
    // The bottom layer and the background rows stay put.
    EXPECT_FALSE(layers->writeRows({2}, &data));
    EXPECT_FALSE(layers->writeRows({3}, &data));
    ASSERT_TRUE(layers->writeRows({0}, &data));
    using Op = LBLayersController::DropOperation;
    // A drop onto a row is refused; only drops between rows count.
    EXPECT_EQ(layers->validateDrop(&data, 1, Op::On), Qt::IgnoreAction);
    // Above row 3 would place Top below Background, the bottom layer.
    EXPECT_EQ(layers->validateDrop(&data, 3, Op::Above), Qt::IgnoreAction); // below the bottom
    // Above row 2 places Top just above Background, which is allowed.
    EXPECT_NE(layers->validateDrop(&data, 2, Op::Above), Qt::IgnoreAction);

    // Back onto its own place: nothing recorded.
    EXPECT_TRUE(layers->acceptDrop(&data, 1, Op::Above));
    closeStep();
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Foreground", "Top"}));

    // Through the table's model, as a drop between rows 1 and 2.
    QAbstractItemModel* model = layers->layersTable()->model();
    // The caller owns the object mimeData returns, hence the unique_ptr.
    std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(0, 2)}));
    ASSERT_NE(dragged, nullptr);
    // Row 2 with an invalid parent inserts before row 2, between Foreground and Background, so Top
    // moves to layer index 1.
    EXPECT_TRUE(model->dropMimeData(dragged.get(), Qt::CopyAction, 2, 0, QModelIndex()));
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Top", "Foreground"}));
    EXPECT_EQ(undoName(), undoStrings("Reorder Layers"));
    // The selection follows the moved layer to index 1.
    EXPECT_EQ(document->selectedLayerIndex(), 1);
    undo()->undo();
    EXPECT_EQ(layerNames(), (QStringList{"Background", "Foreground", "Top"}));
}

TEST_F(LayersView, TheEyeTogglesOneItemAndThePreviewShowsOneAloneWithoutAStep)
{
    addLayer(QStringLiteral("Top"));
    const qint64 page = document->pageIndex();
    undo()->removeAllActions();
    // The change count is cleared so the test can show later that the preview leaves the document
    // unedited.
    document->updateChangeCount(platform::Document::ChangeCleared);
    ASSERT_FALSE(document->isDocumentEdited());

    // The eye (a click does not select the row).
    clickCell(1, LBLayersController::VisibleColumn);
    // Row 1 is Foreground, at layer index 1.
    EXPECT_FALSE(document->layerAtIndexIsVisible(1));
    EXPECT_EQ(layers->visibleImageForRow(1), "LayerVisibleNo");
    EXPECT_EQ(undoName(), undoStrings("Toggle Layer Visibility"));
    // The click on the eye leaves the selection on row 0 (Top).
    EXPECT_EQ(layers->layersTable()->selectionModel()->selectedRows().first().row(), 0);
    undo()->undo();
    EXPECT_TRUE(document->layerAtIndexIsVisible(1));
    document->showLayerAtIndex(0, false); // "Background" hidden before the preview
    undo()->removeAllActions();
    document->updateChangeCount(platform::Document::ChangeCleared);
    // Taken after the reset, to compare once the preview has ended.
    const int steps = undo()->undoCount();

    // Held on the top row: everything else hides until the release.
    QTableView* table = layers->layersTable();
    const QPoint preview =
        table->visualRect(table->model()->index(0, LBLayersController::PreviewColumn)).center();
    // Pressing the preview cell of row 0 (Top, layer 2) starts the preview.
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, preview);
    EXPECT_TRUE(layers->previewRuns());
    EXPECT_TRUE(document->layerAtIndexIsVisible(2));
    EXPECT_FALSE(document->layerAtIndexIsVisible(1));
    // While it is held, only Top shows: Foreground hides and the page's background colour is not
    // drawn.
    EXPECT_FALSE(document->drawBackgroundColor(page));
    // The eye images keep showing the state from before the preview, not its temporary hiding.
    EXPECT_EQ(layers->visibleImageForRow(1), "LayerVisible0");  // visible before the preview
    EXPECT_EQ(layers->visibleImageForRow(2), "LayerVisibleNo"); // hidden before it
    EXPECT_EQ(layers->visibleImageForRow(3), "LayerVisible0");
    // Releasing restores each item as it was, so Background stays hidden.
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, preview);
    EXPECT_FALSE(layers->previewRuns());
    EXPECT_TRUE(document->layerAtIndexIsVisible(2));
    EXPECT_TRUE(document->layerAtIndexIsVisible(1));
    EXPECT_FALSE(document->layerAtIndexIsVisible(0));
    EXPECT_TRUE(document->drawBackgroundColor(page));
    // Neither an undo step nor an edit: the preview changes visibility only for its duration.
    closeStep();
    EXPECT_EQ(undo()->undoCount(), steps);
    EXPECT_FALSE(document->isDocumentEdited());

    // Leaving the button ends it too; a hidden item held alone shows meanwhile.
    const QPoint bottom =
        table->visualRect(table->model()->index(2, LBLayersController::PreviewColumn)).center();
    // Row 2 is Background, hidden before; held alone, it shows during the preview.
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, bottom);
    EXPECT_TRUE(document->layerAtIndexIsVisible(0));
    // A move 60 points below the cell with the left button still down takes the pointer off the
    // cell.
    QMouseEvent away(QEvent::MouseMove, QPointF(bottom + QPoint(0, 60)), QPointF(), Qt::NoButton,
                     Qt::LeftButton, {});
    // sendEvent delivers at once, so previewRuns can be checked right after.
    QApplication::sendEvent(table->viewport(), &away);
    EXPECT_FALSE(layers->previewRuns());
    // Ending the preview hides Background again, as it was before.
    EXPECT_FALSE(document->layerAtIndexIsVisible(0));
    EXPECT_TRUE(document->layerAtIndexIsVisible(2));
}

TEST_F(LayersView, BackgroundColorAndPictureSheetsSetThePage)
{
    const qint64 page = document->pageIndex();
    // Opens the colour sheet, which the test then drives through its well.
    layers->backgroundButtonAction(LBLayersController::BackgroundColorCommand);
    EXPECT_TRUE(layers->colorSheet()->isVisible());
    layers->colorWell()->setColor(Qt::red);
    // The well is passed as sender, as its own action would pass it.
    layers->backgroundColorSettingsAction(layers->colorWell());
    EXPECT_EQ(document->backgroundColor(page), QColor(Qt::red));
    EXPECT_EQ(undoName(), undoStrings("Background Color"));
    undo()->undo();
    EXPECT_NE(document->backgroundColor(page), QColor(Qt::red));

    // A page without a colour gets one when the sheet closes.
    layers->deleteLayerAtIndex(LBLayersController::BackgroundColorItem);
    // The colour item is cleared first so the page has no colour when the sheet opens.
    closeStep();
    layers->backgroundButtonAction(LBLayersController::BackgroundColorCommand);
    // Clicks every push button on the sheet whatever its label; the sheet closes and the page,
    // which had no colour, gains one.
    for (QPushButton* b : layers->colorSheet()->findChildren<QPushButton*>())
        QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(document->hasBackgroundColor(page));
    EXPECT_TRUE(document->drawBackgroundColor(page));
    EXPECT_EQ(undoName(), undoStrings("Add Background Color"));
    EXPECT_FALSE(layers->colorSheet()->isVisible());

    // A picture from a file; the settings sheet follows.
    EXPECT_FALSE(layers->validateMenuItem(LBLayersController::BackgroundImageSettingsCommand));
    // A path with no file leaves the page without an image and raises an alert.
    layers->backgroundImageChosen(files.filePath("missing.png"));
    EXPECT_TRUE(document->backgroundImagePath(page).isEmpty());
    // The user hears why nothing changed.
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_EQ(alerts.last().messageText,
              QStringLiteral("The file \u201cmissing.png\u201d cannot be used as the background."));
    // A real PNG is set as one step, drawn and printed.
    layers->backgroundImageChosen(picture("back.png"));
    EXPECT_EQ(undoName(), undoStrings("Set Background Image"));
    EXPECT_TRUE(document->drawBackgroundImage(page));
    EXPECT_TRUE(document->printBackgroundImage(page));
    EXPECT_TRUE(rows().contains("Background Image"));
    // Pending events are run before the sheet's visibility is checked.
    QApplication::processEvents();
    EXPECT_TRUE(layers->backgroundImageSheet()->isVisible());
    EXPECT_TRUE(layers->validateMenuItem(LBLayersController::BackgroundImageSettingsCommand));
    // Index 3 gives scaling code 3; the loop below matches items by title instead.
    layers->backgroundImageScalingPopup()->setCurrentIndex(3);
    layers->backgroundImageSettingsAction(layers->backgroundImageScalingPopup());
    EXPECT_EQ(document->backgroundImageScaling(page), 3);
    EXPECT_EQ(undoName(), undoStrings("Background Image Scaling"));
    // Each item gives the scaling its title names, as in the design window's sheet.
    for (const auto& [title, code] :
         {std::pair{"Tile", 1}, std::pair{"Natural Size", 0}, std::pair{"Fill", 3}}) {
        // findText returns -1 for a missing title, and the ASSERT stops the test there.
        const int item = layers->backgroundImageScalingPopup()->findText(QLatin1String(title));
        ASSERT_GE(item, 0) << title;
        layers->backgroundImageScalingPopup()->setCurrentIndex(item);
        layers->backgroundImageSettingsAction(layers->backgroundImageScalingPopup());
        // The codes checked are Tile 1, Natural Size 0 and Fill 3.
        EXPECT_EQ(document->backgroundImageScaling(page), code) << title;
    }
    // The slider reads as opacity out of 100: 40 stores a transparency of 1 − 0.40 = 0.6.
    layers->backgroundImageTransparencySlider()->setValue(40);
    EXPECT_DOUBLE_EQ(document->backgroundImageTransparency(page), 0.6);
    EXPECT_EQ(undoName(), undoStrings("Background Image Transparency"));

    // Changed elsewhere (the design window's sheet), the picture shows as it now is when
    // Background Image Settings… opens the sheet again.
    layers->backgroundImageSettingsAction(
        layers->backgroundImageSheet()->findChild<QPushButton*>());
    // Set directly on the document, as another window would set it.
    document->setBackgroundImageTransparency(0.9, page);
    layers->backgroundButtonAction(LBLayersController::BackgroundImageSettingsCommand);
    // Reopening rereads the page: 0.9 shows as 100 − 90 = 10.
    EXPECT_EQ(layers->backgroundImageTransparencySlider()->value(), 10);
    // Opening the sheet alone does not write the value back.
    EXPECT_DOUBLE_EQ(document->backgroundImageTransparency(page), 0.9);
}

TEST_F(LayersView, ThePlaceholderCommandWaitsForItsSheetAndSavesWithTheRemap)
{
    // With no factory installed, the command is not offered.
    EXPECT_FALSE(layers->validateMenuItem(LBLayersController::BackgroundPlaceholderCommand));
    TestPlaceholderSheet* made = nullptr;
    // Every sheet the controller asks for is built here, and made points at the latest; the
    // unique_ptr passes ownership to the controller.
    LBPlaceholderSettings::setFactory([&made](bool background) {
        auto sheet = std::make_unique<TestPlaceholderSheet>(background);
        made = sheet.get();
        return sheet;
    });
    ASSERT_TRUE(layers->validateMenuItem(LBLayersController::BackgroundPlaceholderCommand));
    // posted records the order of hide and show notifications around the sheet.
    QStringList posted;
    auto& center = platform::NotificationCenter::defaultCenter();
    auto hide = center.addObserver(LBHideHUD, nullptr,
                                   [&](const platform::Notification&) { posted << "hide"; });
    auto show = center.addObserver(LBShowHUD, nullptr,
                                   [&](const platform::Notification&) { posted << "show"; });

    const qint64 page = document->pageIndex();
    layers->backgroundButtonAction(LBLayersController::BackgroundPlaceholderCommand);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isForBackgroundPlaceholder());
    // The sheet is begun on the table's top-level window.
    EXPECT_EQ(made->begunOn, layers->layersTable()->window());
    made->setPromptString(QStringLiteral("Photo here"));
    made->setPromptIsVertical(true);
    made->setPromptLocation(1);
    made->setPatternIndex(2);
    // Accepting; posted must then read hide then show, and the placeholder must be saved as one
    // step.
    made->dismiss(true);
    EXPECT_EQ(posted, (QStringList{"hide", "show"}));
    EXPECT_EQ(undoName(), undoStrings("Define Background Placeholder"));
    EXPECT_TRUE(document->hasBackgroundPlaceholder(page));
    EXPECT_EQ(document->placeholderLabel(page), "Photo here");
    // Sheet location 1 is saved as page location 4, the inverse of toSheet, where page 4 maps to
    // sheet 1.
    EXPECT_EQ(document->placeholderLabelPosition(page), 4);
    EXPECT_TRUE(document->drawBackgroundPlaceholder(page));
    // Row 2 comes after Foreground and Background.
    EXPECT_EQ(rows().at(2), "Background Placeholder");

    // Opened again, the sheet shows the page's placeholder, its location remapped back.
    QApplication::processEvents();
    // A fresh sheet is made, and made now points at it.
    layers->defineBackgroundPlaceholderAction();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->promptString(), "Photo here");
    // Page location 4 maps back to sheet location 1.
    EXPECT_EQ(made->promptLocation(), 1);
    // Cancelling leaves the page's placeholder unchanged.
    made->dismiss(false);
    EXPECT_EQ(document->placeholderLabel(page), "Photo here");
}

TEST_F(LayersView, CommandsNeedTheirItems)
{
    auto shape = add(QStringLiteral("r"), QRectF(10, 10, 20, 20), 1);
    canvas->selectGraphic(shape);
    // A plain shape is not an image, so the command is not offered.
    EXPECT_FALSE(layers->validateMenuItem(LBLayersController::SelectedImageAsBackgroundCommand));
    QImage bitmap(20, 20, QImage::Format_RGB32);
    auto image = std::make_shared<LBImage>();
    image->setImage(platform::Image::fromBitmap(bitmap, QSizeF(20, 20)), LBGraphic::FillImageType);
    place(image);
    canvas->clearSelection();
    canvas->selectGraphic(image);
    // With the image selected it is offered, and Merge Down is offered because Foreground lies
    // above Background.
    EXPECT_TRUE(layers->validateMenuItem(LBLayersController::SelectedImageAsBackgroundCommand));
    EXPECT_TRUE(layers->validateMenuItem(LBLayersController::MergeDownCommand));

    // Without a document nothing is offered, there are no rows, and row 0 maps to -1.
    layers->setDocument(nullptr);
    EXPECT_FALSE(layers->validateMenuItem(LBLayersController::NewLayerWithSelectionCommand));
    EXPECT_EQ(layers->numRows(), 0);
    EXPECT_EQ(layers->layerIndexForRowIndex(0), -1);

    // While a movie plays, the table and the buttons are disabled; the stop notification enables
    // them again.
    platform::NotificationCenter::defaultCenter().post(LBMovieStarted);
    EXPECT_FALSE(layers->layersTable()->isEnabled());
    EXPECT_FALSE(layers->plusButton()->isEnabled());
    platform::NotificationCenter::defaultCenter().post(LBMovieStopped);
    EXPECT_TRUE(layers->backgroundButton()->isEnabled());
}

TEST_F(LayersView, ClosingTheViewLeavesNoUndoStepThatReachesIt)
{
    addLayer(QStringLiteral("Notes"));
    ASSERT_EQ(document->layerCount(), 3);
    ASSERT_TRUE(undo()->canUndo());
    // The user closes the layers view: what it recorded goes with it, and undoing what is
    // left is safe (it used to call the controller that was gone).
    layers.reset();
    // Whether or not a step is left, undoing must not reverse the new layer through the destroyed
    // controller.
    if (undo()->canUndo())
        undo()->undo();
    // Notes stays, so no step left behind removed it.
    EXPECT_EQ(document->layerCount(), 3);
}
