// The window controller's seed: what a document gets when the window layer is installed.

#include "window/LBWindowController.h"

#include "canvas/LBGraphicView.h"
#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "platform/core/UndoManager.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/ui/PrintInfo.h"
#include "shapes/LBCurvedLine.h"
#include "window/WindowClasses.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

// Once the window classes are registered, makeWindowControllers creates exactly one
// LBWindowController. Its label-controls flag comes from the document, and it has no loaded window
// and no mode yet.
TEST(LBWindowController, IsTheDocumentsControllerWithTheStateItReads)
{
    platform::PrintInfo::setSharedPrintInfo(platform::PrintInfo());
    registerWindowClasses();
    registerWindowClasses(); // once is enough, twice changes nothing

    struct Case
    {
        bool openedFromFile;
    };
    // Both values of the flag, to show the controller takes it from the document rather than from
    // a default.
    for (const Case& c : {Case{false}, Case{true}}) {
        LBDocument document;
        document.setAddsQuarnLabelControls(c.openedFromFile);
        document.makeWindowControllers();
        ASSERT_EQ(document.windowControllers().size(), 1);
        auto* controller = qobject_cast<LBWindowController*>(document.windowController());
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->document(), &document);
        EXPECT_EQ(controller->addsQuarnLabelControls(), c.openedFromFile);
        EXPECT_EQ(controller->zoomFactor(), 1.0);
        // No mode until the window loads, on first use.
        EXPECT_EQ(controller->mode(), LBWindowController::NoMode);
        EXPECT_FALSE(controller->bezierMode());
        EXPECT_FALSE(controller->isWindowLoaded());

        // Without views there is nothing to redraw, and nothing breaks.
        auto graphic = std::make_shared<LBGraphic>();
        // Inserting inside an undo group, resetting the layout and reporting an image change all
        // notify the controller while it has no views.
        document.undoManager()->beginUndoGrouping();
        document.insertGraphic(graphic, 0, 1);
        document.undoManager()->endUndoGrouping();
        document.setDimensionInfo(document.dimensionInfo());
        document.imageQualityChanged(nullptr);

        // Removing a graphic ends point-by-point drawing.
        controller->setBezierMode(true);
        // bezierMode was set just before, so the removal has something to end.
        document.undoManager()->beginUndoGrouping();
        document.removeGraphic(graphic, 1);
        document.undoManager()->endUndoGrouping();
        EXPECT_FALSE(controller->bezierMode());

        // Closing detaches the controller, so the document has none afterwards.
        document.close();
        EXPECT_EQ(document.windowController(), nullptr);
    }
}

// The controller acting as a CanvasHost. Its envelope answer follows the document's layout, and
// graphic invalidations reach the selected canvas only in design mode and only when drawing to the
// screen.
TEST(LBWindowController, HostsTheSelectedCanvasInDesignMode)
{
    platform::PrintInfo::setSharedPrintInfo(platform::PrintInfo());
    registerWindowClasses();
    LBDocument document;
    document.makeWindowControllers();
    auto* controller = qobject_cast<LBWindowController*>(document.windowController());
    ASSERT_NE(controller, nullptr);
    CanvasHost* host = controller;
    EXPECT_EQ(host->document(), &document);
    EXPECT_FALSE(host->textMode());
    EXPECT_FALSE(host->isEnvelope());
    // An envelope kind makes the layout an envelope.
    document.dimensionInfo()[DimensionInfo::labelType] = DimensionInfo::HorizontalEnvelope;
    EXPECT_TRUE(host->isEnvelope());
    // A paper manufacturer makes the same envelope kind count as a label instead.
    document.dimensionInfo()[DimensionInfo::paperManufacturer] = QStringLiteral("DYMO");
    EXPECT_FALSE(host->isEnvelope());

    LBGraphicView canvas;
    canvas.setWindowController(controller);
    canvas.setCanvasSize(QSizeF(400, 400));
    controller->setSelectedGraphicView(&canvas);
    auto graphic = std::make_shared<LBGraphic>();
    graphic->setBounds(QRectF(10, 10, 20, 20));
    // Undo registration is off so the insertion leaves no step behind.
    document.undoManager()->disableUndoRegistration();
    document.insertGraphic(graphic, 0, 1);
    document.undoManager()->enableUndoRegistration();

    // Redraws reach the canvas only in design mode and only when drawing for the screen.
    canvas.selectGraphic(graphic);
    // The graphic is selected and then removed, so an invalidation that reaches the canvas shows
    // up as the selection being dropped.
    document.undoManager()->disableUndoRegistration();
    document.removeGraphic(graphic, 1);
    document.undoManager()->enableUndoRegistration();
    document.invalidateGraphic(graphic.get()); // not in design mode: the canvas hears nothing
    EXPECT_TRUE(canvas.graphicIsSelected(graphic.get()));
    controller->switchToDesignMode(nullptr);
    EXPECT_EQ(controller->mode(), LBWindowController::DesignMode);
    {
        QImage image(10, 10, QImage::Format_ARGB32);
        QPainter painter(&image);
        // The second argument marks this context as not for the screen. The Scope keeps it current
        // until the block ends, and an invalidation meanwhile leaves the selection alone.
        platform::GraphicsContext offscreen(&painter, false);
        platform::GraphicsContext::Scope scope(offscreen);
        document.invalidateGraphic(graphic.get());
        EXPECT_TRUE(canvas.graphicIsSelected(graphic.get()));
    }
    document.invalidateGraphic(graphic.get()); // gone from the layer: leaves the selection
    EXPECT_FALSE(canvas.graphicIsSelected(graphic.get()));

    // Leaving point-by-point drawing ends the canvas's curve.
    auto curve = std::make_shared<LBCurvedLine>();
    canvas.setEditingBezierGraphic(curve);
    // Turned on first so that turning it off is a real change.
    controller->setBezierMode(true);
    controller->setBezierMode(false);
    EXPECT_EQ(canvas.editingBezierGraphic(), nullptr);
    // The canvas is declared after the document, so it is destroyed first; clearing the pointer
    // stops the controller holding it past that.
    controller->setSelectedGraphicView(nullptr);
}
