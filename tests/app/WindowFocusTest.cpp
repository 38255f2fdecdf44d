// Where the keys go in a document window, as a user meets it: a window just opened and a
// menu closed with Escape leave them with the page (the menus' keys, the arrows and Delete
// act on the document); a click into an inspector field gives them to that field alone; a
// right click on a graphic selects it and shows its menu.

#include "FieldDesign.h"
#include "KeyboardSteps.h"
#include "ProgramFixture.h"

#include "inspector/HUDControls.h"
#include "inspector/HUDWindowController.h"
#include "merge/LBExportPanel.h"
#include "merge/LBFieldsController.h"
#include "shapes/LBBarcodeImage.h"
#include "shapes/LBRectangle.h"
#include "shapes/ShapeClasses.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

class WindowFocus : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The inspector palettes, as the launch makes them: the smart one gives the canvas
        // its contextual menu and opens from the Inspector menu's keys.
        app->makeInspectors();
    }

    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        ProgramFixture::TearDown();
        defaults().removeObjectForKey(QStringLiteral("Standalone Inspector Array"));
    }

    // A design holding one rectangle, selected, the keys with the canvas.
    void designWithSelectedRectangle()
    {
        auto shape = std::make_shared<LBRectangle>();
        shape->setBounds(QRectF(20, 20, 120, 80));
        openDesignWith(shape);
        canvas()->selectGraphic(layer().value(0));
        runPostedEvents();
        ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";
        ASSERT_TRUE(waitFor([this] { return QApplication::focusWidget() == canvas(); }))
            << "the canvas does not have the keys";
    }

    // The menu bar's menu of that title opened with a click on the bar; nullptr when none
    // opens.
    QMenu* openMenuWithMouse(const QString& title)
    {
        QMenuBar* bar = window->mainWindow()->menuBar();
        for (QAction* top : bar->actions()) {
            if (top->menu() && top->text().remove(u'&') == title) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
                QMenu* menu = top->menu();
                return waitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
            }
        }
        return nullptr;
    }
};

} // namespace

TEST_F(WindowFocus, AWindowJustOpenedLeavesTheKeysToThePageNotToTheSearchField)
{
    // A design with a contact field: the preview shows the contacts and their search field.
    std::unique_ptr<LBDocument> design =
        designWithFieldBox(QStringLiteral("First"), QStringLiteral("First Name"));
    openDocument(design.get());
    QLineEdit* search = window->searchField();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(activateWindow(window->window())) << "the window is not in front";
    ASSERT_TRUE(waitFor([&] { return search->isVisible(); })) << "no search field shows";
    runPostedEvents();
    EXPECT_NE(QApplication::focusWidget(), search);
    // File > Export… by its keys.
    auto* panel = panelFromKeys<LBExportPanel>(window->window(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_NE(panel, nullptr) << "Ctrl+E in a window just opened opened no export panel";
    panel->reject();
    runPostedEvents();
}

TEST_F(WindowFocus, AMenuClosedWithEscapeLeavesTheKeysWithTheCanvas)
{
    designWithSelectedRectangle();
    const QRectF before = layer().value(0)->bounds();
    for (const char* title : {"Edit", "Arrange"}) {
        SCOPED_TRACE(title);
        QMenu* menu = openMenuWithMouse(QLatin1String(title));
        ASSERT_NE(menu, nullptr) << "the menu did not open";
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([menu] { return !menu->isVisible(); })) << "Escape left the menu open";
        EXPECT_TRUE(waitFor([this] { return window->window()->focusWidget() == canvas(); }))
            << "the keys stay with "
            << (window->window()->focusWidget()
                    ? window->window()->focusWidget()->metaObject()->className()
                    : "nothing");
        // (Some platforms leave the closed menu's window active; a window system keeps the
        // document window in front.)
        ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";
        EXPECT_EQ(QApplication::focusWidget(), canvas());
    }
    // The arrows nudge, Delete deletes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    runPostedEvents();
    EXPECT_EQ(layer().value(0)->bounds().x(), before.x() + 1.0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    runPostedEvents();
    EXPECT_TRUE(layer().isEmpty()) << "Delete deleted nothing";
}

TEST_F(WindowFocus, ARightClickOnAGraphicNotSelectedSelectsItAndShowsItsMenu)
{
    registerShapeClasses();
    LBGraphicPtr barcode =
        LBFieldsController::barcodeImageForPropertyName(QStringLiteral("kLBCode128Property"));
    ASSERT_NE(barcode, nullptr);
    barcode->setBounds(QRectF(30, 30, 150, 60));
    openDesignWith(barcode);
    auto other = std::make_shared<LBRectangle>();
    other->setBounds(QRectF(200, 30, 60, 60));
    document->insertGraphic(other, 0, document->selectedLayerIndex());
    canvas()->selectGraphic(other);
    runPostedEvents();
    ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";

    // The press and the menu event the platform sends with it, on the barcode.
    // (The opened design holds a copy of the barcode, read from its file.)
    const LBGraphicPtr target = layer().value(1);
    ASSERT_NE(std::dynamic_pointer_cast<LBBarcodeImage>(target), nullptr);
    const QPoint at = canvas()->convertToWidget(target->bounds().center()).toPoint();
    QTest::mousePress(canvas(), Qt::RightButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, canvas()->mapToGlobal(at));
    QApplication::sendEvent(canvas(), &menuEvent);
    QTest::mouseRelease(canvas(), Qt::RightButton, {}, at);

    QMenu* shown = nullptr;
    ASSERT_TRUE(waitFor([&] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return shown != nullptr;
    })) << "no contextual menu shows";
    EXPECT_EQ(canvas()->selectedGraphics(true), QList<LBGraphicPtr>{target});
    QStringList rows;
    for (QAction* row : shown->actions()) {
        if (row->isVisible() && !row->isSeparator() && !row->text().trimmed().isEmpty())
            rows << row->text();
    }
    EXPECT_GE(rows.size(), 2) << rows.join(u'|').toStdString();
    shown->close();
    runPostedEvents();
}

