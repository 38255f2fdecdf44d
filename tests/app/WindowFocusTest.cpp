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
        defaults().removeObjectForKey(QStringLiteral("Show Contextual Inspector"));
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

// The palette opened from the keys, a click into one of its fields and typing, as a user
// does it: the keys go to the field clicked and its value alone changes. A field that takes
// no input (a barcode's size) takes no keys either: nothing changes, not even the first
// field, which the palette's activation would otherwise give the keys to.
TEST_F(WindowFocus, AClickIntoAPalettesFieldGivesItTheKeysAndTypingChangesItAlone)
{
    registerShapeClasses();
    struct Case
    {
        const char* name;
        bool barcode;
        const char* field;
        const char* typed;
        QSizeF expected; // the size after, in place; empty: as before
    };
    const QRectF start(20, 20, 120, 80);
    const Case cases[] = {
        {"width", false, "_widthField", "2", QSizeF(144, 80)},
        {"height", false, "_heightField", "0.5", QSizeF(120, 36)},
        {"barcode width", true, "_widthField", "0.9", QSizeF()},
    };
    for (const Case& made : cases) {
        SCOPED_TRACE(made.name);
        const LBGraphicPtr graphic =
            made.barcode ? LBGraphicPtr(LBFieldsController::barcodeImageForPropertyName(
                QStringLiteral("kLBCode128Property")))
                         : LBGraphicPtr(std::make_shared<LBRectangle>());
        ASSERT_NE(graphic, nullptr);
        graphic->setBounds(start);
        graphic->setConstrainProportions(false);
        openDesignWith(graphic);
        const LBGraphicPtr shown = layer().value(0);
        canvas()->selectGraphic(shown);
        runPostedEvents();
        const QRectF before = shown->bounds();
        ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";

        // Inspector > Dimensions by its keys (a first press folds a palette showing it).
        HUDWindowController* palette = nullptr;
        QLineEdit* field = nullptr;
        for (int press = 0; press < 2 && !field; ++press) {
            QTest::keyClick(window->window(), Qt::Key_1, Qt::ControlModifier);
            palette = app->smartInspector();
            ASSERT_NE(palette, nullptr);
            if (palette->selectedToolsTag() == HUDWindowController::CollapsedTools)
                continue;
            (void)waitFor([&] {
                field = palette->window()->findChild<QLineEdit*>(QLatin1String(made.field));
                if (field && !field->isVisible())
                    field = nullptr;
                return field != nullptr;
            });
        }
        ASSERT_NE(field, nullptr) << "Ctrl+1 showed no Dimensions pane";
        auto* xField = palette->window()->findChild<QLineEdit*>(QStringLiteral("_xLocField"));
        ASSERT_NE(xField, nullptr);
        const QString xText = xField->text();

        // The click, the activation the window manager gives the palette for it, the typing
        // into whatever has the keys then.
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        ASSERT_TRUE(activateWindow(palette->window())) << "the palette is not in front";
        runPostedEvents();
        QWidget* keys =
            QApplication::focusWidget() ? QApplication::focusWidget() : palette->window();
        if (field->isEnabled()) {
            EXPECT_EQ(keys, field) << "the keys went to " << keys->objectName().toStdString();
        }
        QTest::keyClicks(keys, QLatin1String(made.typed));
        QTest::keyClick(keys, Qt::Key_Return);
        runPostedEvents();

        EXPECT_EQ(shown->bounds(),
                  made.expected.isEmpty() ? before : QRectF(before.topLeft(), made.expected));
        EXPECT_EQ(xField->text(), xText) << "the typing went into X";
        document->close();
        runPostedEvents();
    }
}

// With the palette shown only when asked for, the user opens it by the Inspector menu's
// keys, clicks into its width field and closes it by the same keys. Opened so again, the
// palette holds the keys itself: typing meant for the design or for another field leaves
// the width as it was.
TEST_F(WindowFocus, APaletteReopenedFromTheMenusLeavesTheFieldLastUsedAlone)
{
    defaults().setBool(false, QStringLiteral("Show Contextual Inspector"));
    designWithSelectedRectangle();
    const QRectF before = layer().value(0)->bounds();

    // Inspector > Dimensions by its keys.
    QLineEdit* width = dimensionsFieldFromKeys("_widthField");
    ASSERT_NE(width, nullptr) << "Ctrl+1 showed no Dimensions pane";
    HUDWindowController* palette = app->smartInspector();
    QTest::mouseClick(width, Qt::LeftButton, {}, width->rect().center());
    ASSERT_TRUE(activateWindow(palette->window())) << "the palette is not in front";
    ASSERT_TRUE(waitFor([width] { return QApplication::focusWidget() == width; }))
        << "the width field took no keys";

    // Closed by the same keys, typed into the field; the design window in front again.
    QTest::keyClick(width, Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([palette] { return !palette->window()->isVisible(); }))
        << "Ctrl+1 left the palette open";
    ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";

    QTest::keyClick(window->window(), Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([width] { return width->isVisible(); })) << "Ctrl+1 did not reopen it";
    ASSERT_TRUE(activateWindow(palette->window())) << "the palette is not in front";
    runPostedEvents();
    QWidget* keys = QApplication::focusWidget();
    EXPECT_EQ(keys, palette->window())
        << "the keys went to " << (keys ? keys->objectName().toStdString() : "nothing");
    QTest::keyClicks(keys ? keys : palette->window(), QStringLiteral("2"));
    QTest::keyClick(keys ? keys : palette->window(), Qt::Key_Return);
    runPostedEvents();
    EXPECT_EQ(layer().value(0)->bounds(), before);
}
