// The window's zoom, its pop-ups and the sizes its panes keep.

#include "ModeControllerFakes.h"
#include "WindowTestSupport.h"

#include "StandardDefaults.h"
#include "controls/LBSliderView.h"
#include "controls/LBSplitView.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/ui/KXPopUpImageButton.h"
#include "platform/ui/Slider.h"
#include "window/LBWindowController.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSplitterHandle>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class WindowLayout : public DocumentTest
{
protected:
    WindowLayout()
    {
        // The drawer test below expects this 250 as the drawer's width, so it is registered before
        // the window is shown.
        defaults().registerDefaults({{QStringLiteral("Graphics Drawer Width"), 250.0}});
        controller = showWindowOnDocument(*document);
    }
    ~WindowLayout() override
    {
        // The window controller goes with the document, while the log is there.
        document->close();
        document.reset();
    }

    // The log is declared before the factories that hold its address, so it is built first and
    // destroyed last.
    QStringList log;
    // These are the same three flags the modes tests' usual setup passes, with the third one
    // false.
    RecordingFactories factories{&log, true, true, false};
    // The controller is not owned here: the document owns it and closes it in the destructor.
    LBWindowController* controller = nullptr;
};

} // namespace

// The preset table has 15 entries, indexes 0 to 14, and each one is a slider value whose zoom
// percent is checked against a rounded figure.
TEST(WindowZoom, SliderValuesAndPresets)
{
    // Slider value 6 is the identity zoom and serves as the anchor of the scale.
    EXPECT_DOUBLE_EQ(LBWindowController::zoomFactorForSliderValue(6.0), 1.0);
    const struct
    {
        qint64 index;
        double slider;
        int percent; // the zoom the preset stands for, rounded
    } presets[] = {{0, 2.0, 23},      {1, 2.3, 25},       {2, 3.22, 33},    {3, 4.37, 50},
                   {4, 5.09, 67},     {5, 6.0, 100},      {6, 6.8, 150},    {7, 7.3, 200},
                   {8, 7.93, 300},    {9, 8.328, 400},    {10, 8.828, 600}, {11, 9.143, 800},
                   {12, 9.538, 1200}, {13, 9.7865, 1600}, {14, 10.0, 2100}};
    for (const auto& p : presets) {
        SCOPED_TRACE(p.index);
        // This is an exact comparison, so each preset must come back exactly as listed, not merely
        // close to it.
        EXPECT_EQ(LBWindowController::presetZoomFactorForIndex(p.index), p.slider);
        // The tolerance is 2 % of the percent, so index 14 (2100) may be off by 42 and index 0
        // (23) by only 0.46.
        EXPECT_NEAR(LBWindowController::zoomFactorForSliderValue(p.slider) * 100, p.percent,
                    p.percent * 0.02);
    }
    // Indexes outside 0 to 14 give 0.0 rather than being clamped to the nearest preset.
    for (qint64 index : {-1, 15, 100})
        EXPECT_EQ(LBWindowController::presetZoomFactorForIndex(index), 0.0);
}

// With a 40-point margin, the label case gives 800/292 ≈ 2.74 and 600/184 ≈ 3.26, so the ratio is
// 2.74 and the answer is 7.7. A 612×792 page in 500×600 needs a zoom below 1 and gets no value at
// all. A 460×560 page fits 500×600 at exactly 1.0, which is slider 6.0.
TEST(WindowZoom, ZoomToFitZoomsInToTheLargestTenthThatFits)
{
    const struct
    {
        const char* name;
        QSizeF page;
        QSizeF visible;
        std::optional<double> slider;
    } cases[] = {
        {"page larger than the view", {612, 792}, {500, 600}, std::nullopt},
        {"page just fits at 100 %", {460, 560}, {500, 600}, 6.0},
        {"label", {252, 144}, {800, 600}, 7.7},
        {"tiny label: the top of the slider", {1, 1}, {1000, 1000}, 10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> s = LBWindowController::zoomToFitSliderValue(c.page, c.visible);
        // The ASSERT ends the whole test on a mismatch, so the dereferences below only run when
        // both sides hold a value.
        ASSERT_EQ(s.has_value(), c.slider.has_value());
        if (!s)
            continue;
        EXPECT_NEAR(*s, *c.slider, 1e-9);
        // The largest tenth whose zoom lets the page and its margin fit.
        const double ratio = std::min(c.visible.width() / (c.page.width() + 40),
                                      c.visible.height() / (c.page.height() + 40));
        // The value is bracketed from both sides: s fits, and s + 0.1 no longer fits, except at
        // 10.0, where nothing above exists.
        EXPECT_LE(LBWindowController::zoomFactorForSliderValue(*s), ratio);
        if (*s < 10.0) {
            EXPECT_GT(LBWindowController::zoomFactorForSliderValue(*s + 0.1), ratio);
        }
    }
}

TEST_F(WindowLayout, TheSliderSnapsZoomsInAndOutAndStaysInItsRange)
{
    platform::Slider* slider = controller->zoomSlider();
    ASSERT_NE(slider, nullptr);
    // The slider's range is 2 to 10, and the last two cases expect values clamped into it.
    EXPECT_EQ(slider->minValue(), 2.0);
    EXPECT_EQ(slider->maxValue(), 10.0);
    const struct
    {
        const char* name;
        double from;
        std::function<void()> act;
        double to;
    } cases[] = {
        {"5.8 snaps", 5.8, [&] { controller->zoomAction(); }, 6.0},
        {"6.2 snaps", 6.2, [&] { controller->zoomAction(); }, 6.0},
        {"5.7 stays", 5.7, [&] { controller->zoomAction(); }, 5.7},
        {"6.3 stays", 6.3, [&] { controller->zoomAction(); }, 6.3},
        {"in from 100 %", 6.0, [&] { controller->zoomIn(nullptr); }, 6.8},
        {"in between presets", 6.5, [&] { controller->zoomIn(nullptr); }, 6.8},
        {"in at the top", 10.0, [&] { controller->zoomIn(nullptr); }, 10.0},
        {"out from 100 %", 6.0, [&] { controller->zoomOut(nullptr); }, 5.09},
        {"out at the bottom", 2.0, [&] { controller->zoomOut(nullptr); }, 2.0},
        {"actual size", 9.0, [&] { controller->zoomToActualSize(nullptr); }, 6.0},
        {"set above the range", 12.0, [] {}, 10.0},
        {"set below the range", 0.5, [] {}, 2.0},
    };
    // In each case the start value is set first, then the action runs, and then both the slider
    // value and the zoom it implies are checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        slider->setDoubleValue(c.from);
        // This setter does the clamping: the two cases with an empty action get 10 and 2 from it
        // alone.
        controller->setZoomSliderValue(c.from);
        slider->setDoubleValue(std::clamp(c.from, 2.0, 10.0));
        c.act();
        EXPECT_DOUBLE_EQ(controller->zoomSliderValue(), c.to);
        // The zoom factor must always equal the function of the slider value, so the two can never
        // drift apart.
        EXPECT_DOUBLE_EQ(controller->zoomFactor(),
                         LBWindowController::zoomFactorForSliderValue(c.to));
    }
    // An exact preset reads back exactly.
    controller->setZoomSliderValue(9.7865);
    // Preset 13 is stored as 9.7865 and must come back bit for bit, which is why EXPECT_EQ is used
    // rather than a near match.
    EXPECT_EQ(controller->zoomSliderValue(), 9.7865);
}

TEST_F(WindowLayout, ThePopupsAndTheCustomPercentItem)
{
    platform::KXPopUpImageButton* zoom = controller->zoomPopupButton();
    ASSERT_NE(zoom, nullptr);
    // Asking a second time returns the same button rather than building a new one.
    EXPECT_EQ(controller->zoomPopupButton(), zoom); // made once
    // The pop-up has 16 items, with 100% at index 4, an untitled item at 14, and index 15 reserved
    // for a custom percent.
    EXPECT_EQ(zoom->numberOfItems(), 16);
    EXPECT_EQ(zoom->indexOfSelectedItem(), 4);
    EXPECT_EQ(zoom->titleOfSelectedItem(), QStringLiteral("100%"));
    EXPECT_EQ(zoom->itemTitleAtIndex(14), QString());
    EXPECT_EQ(zoom->titleRectOffsets(), QRectF(8, 6, 1, 0));
    EXPECT_NE(zoom->popupImage(), nullptr);
    EXPECT_EQ(zoom->focusPolicy(), Qt::NoFocus);
    // Two custom percents in a row still leave 16 items, because the second replaces the first at
    // index 15.
    controller->setZoomPercent(137);
    controller->setZoomPercent(42);
    EXPECT_EQ(zoom->numberOfItems(), 16);
    EXPECT_EQ(zoom->indexOfSelectedItem(), 15);
    // The custom title carries a leading space before the number.
    EXPECT_EQ(zoom->itemTitleAtIndex(15), QStringLiteral(" 42%"));

    platform::KXPopUpImageButton* dpi = controller->dpiPopupButton();
    ASSERT_NE(dpi, nullptr);
    EXPECT_EQ(dpi->titleRectOffsets(), QRectF(19, 6, 12, 0));
    EXPECT_FALSE(dpi->autoenablesItems());
    EXPECT_FALSE(dpi->pullsDown());
    EXPECT_EQ(dpi->x(), 5);
}

// Every row fits min(stored > 1 ? stored : 150, split − 250) with a floor of 1. For example, 400
// in 600 gives min(400, 350) = 350, 0 in 300 gives 50, and 0 in 200 gives 1.
TEST(WindowLayers, OpeningHeight)
{
    const struct
    {
        qint64 stored;
        double split;
        qint64 height;
    } cases[] = {
        {0, 600, 150}, {1, 600, 150}, {220, 600, 220}, {0, 300, 50}, {400, 600, 350}, {0, 200, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LBWindowController::layersViewOpeningHeight(c.stored, c.split), c.height)
            << c.stored << " in " << c.split;
}

TEST_F(WindowLayout, TheDrawerPaneKeepsItsWidthWhenClosedAndOpened)
{
    controller->switchToDesignMode(nullptr);
    QApplication::processEvents();
    // This applies the registered drawer width of 250 to the drawer's pane.
    controller->updateDrawerWidth();
    const int width = controller->drawerSuperview()->width();
    EXPECT_EQ(width, 250);
    const int designWidth = controller->designView()->width();

    controller->openDesignDrawer(false);
    QApplication::processEvents();
    EXPECT_FALSE(controller->designDrawerIsOpen());
    // Closing keeps the remembered width, so reopening can restore it.
    EXPECT_EQ(controller->drawerWidth(), width);
    // The design view takes the whole width; the pane lies beyond the right edge.
    EXPECT_EQ(controller->designView()->width(), designWidth + width);
    controller->openDesignDrawer(false); // already closed: nothing
    EXPECT_EQ(controller->drawerWidth(), width);

    controller->openDesignDrawer(true);
    QApplication::processEvents();
    // After reopening, the pane is back at 250 and the design view has given that width back.
    EXPECT_EQ(controller->drawerSuperview()->width(), width);
    EXPECT_EQ(controller->designView()->width(), designWidth);
}

// The first width ends up in g and the second in p. When the pair does not fit its split, only the
// wider column drops to 200, and on a tie the second one does.
TEST(WindowColumns, WidthsFromTheSettings)
{
    const struct
    {
        const char* name;
        double w1, w2, split;
        double g, p;
    } cases[] = {
        {"as stored", 100, 150, 1000, 100, 150},
        {"at least 10", 4, 10, 1000, 10, 10},
        {"too wide: the wider becomes 200", 500, 400, 800, 200, 400},
        {"the people column wider", 300, 450, 800, 300, 200},
        {"a tie: the people column", 400, 400, 800, 400, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [g, p] = LBWindowController::columnWidthsForSplitWidth(c.w1, c.w2, c.split);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(p, c.p);
    }
    // The drawer's 250 is added to 594 when the flag is set, giving 844. The third argument caps
    // the width, so 700 yields 700. The height stays 480 in every case.
    EXPECT_EQ(LBWindowController::minimumWindowSize(true, 250, 1000), QSize(844, 480));
    EXPECT_EQ(LBWindowController::minimumWindowSize(true, 250, 700), QSize(700, 480));
    EXPECT_EQ(LBWindowController::minimumWindowSize(false, 250, 1000), QSize(594, 480));
}

TEST(WindowTexts, TruncationEndsInOneEllipsis)
{
    // Each character 10 wide.
    const auto width = [](const QString& text) { return 10.0 * text.size(); };
    // U+2026 is a single ellipsis character, so the truncated text ends in one character rather
    // than three dots.
    const QString ellipsis(QChar(0x2026));
    const struct
    {
        QString text;
        double field;
        QString expected;
    } cases[] = {
        {"Contacts", 100, "Contacts"},        // 80 < 95: unchanged
        {"Contacts", 70, "Conta" + ellipsis}, // 60 < 65
        {"Contacts", 20, ellipsis},           // stops below two characters
        {"Co", 1, ellipsis},
        {"", 1, ""},
    };
    // An empty text stays empty, and a text that fits nothing shrinks to the ellipsis alone.
    for (const auto& c : cases)
        EXPECT_EQ(LBWindowController::truncatedString(c.text, c.field, width), c.expected)
            << c.text.toStdString() << " in " << c.field;
}

TEST(WindowImages, ScaledToFitKeepingTheirProportions)
{
    const struct
    {
        QSizeF size;
        double maxWidth, maxHeight;
        QSizeF expected;
    } cases[] = {
        {{100, 50}, 200, 200, {100, 50}},  // fits: unchanged
        {{400, 100}, 200, 200, {200, 50}}, // width bound
        {{100, 400}, 200, 200, {50, 200}}, // height bound
        {{300, 300}, 150, 100, {100, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LBWindowController::scaleImage(c.size, c.maxWidth, c.maxHeight), c.expected);
    const auto image = platform::Image::withSize(QSizeF(400, 100));
    // The Image overload resizes the image in place rather than returning a size.
    LBWindowController::scaleImage(*image, 200, 200);
    EXPECT_EQ(image->size(), QSizeF(200, 50));
}

TEST_F(WindowLayout, TheButtonBarFollowsTheModesView)
{
    const auto frameInWindow = [&](const QWidget* widget) {
        return QRect(widget->mapTo(controller->window(), QPoint(0, 0)), widget->size());
    };
    // Pending events are run so the window's widgets have their final geometry before any frames
    // are measured.
    QApplication::processEvents();
    // Preview: the zoom pop-up starts at the sheets' left edge, the slider is centred
    // under them, the page count follows it; the contact columns take their set widths.
    controller->updateButtonBarPosition();
    const QRect preview = frameInWindow(controller->previewView());
    platform::KXPopUpImageButton* zoom = controller->zoomPopupButton();
    // The pop-up sits one point left of the preview's left edge.
    EXPECT_EQ(frameInWindow(zoom).x(), preview.x() - 1);
    const QWidget* slider = controller->sliderView();
    const int centred = int(preview.x() + (preview.width() - slider->width()) / 2.0);
    // The slider is centred under the preview, but never closer than 5 points to the zoom pop-up's
    // right edge; that bound is in the pop-up's parent coordinates.
    EXPECT_EQ(frameInWindow(slider).x(), std::max(centred, zoom->x() + zoom->width() + 5));
    // The page count sits 20 points past the slider's right edge.
    EXPECT_EQ(controller->pageCountText()->x(), slider->x() + slider->width() + 20);
    EXPECT_TRUE(controller->pageCountText()->isVisibleTo(controller->window()));
    EXPECT_FALSE(controller->drawerButton()->isVisibleTo(controller->window()));

    // Design: the page count and the pop-up's dpi partner swap roles, the drawer button
    // ends at the window's right edge; without a layers view the layers button stays hidden.
    controller->switchToDesignMode(nullptr);
    // The dpi pop-up is requested before the layout pass, and the check after it expects that pass
    // to have placed it.
    controller->dpiPopupButton();
    controller->updateButtonBarPosition();
    // The zoom pop-up follows the dpi pop-up directly, with no gap.
    EXPECT_EQ(zoom->x(), controller->dpiPopupButton()->x() + controller->dpiPopupButton()->width());
    EXPECT_FALSE(controller->pageCountText()->isVisibleTo(controller->window()));
    EXPECT_TRUE(controller->drawerButton()->isVisibleTo(controller->window()));
    // QRect::right() is left + width − 1, so adding 1 gives the edge the window's width is
    // compared with.
    EXPECT_EQ(frameInWindow(controller->drawerButton()).right() + 1, controller->window()->width());
    EXPECT_FALSE(controller->layersButton()->isVisibleTo(controller->window()));
}

// The toolbar's search field reaches to the right edge of the people column less 10 points
// (never narrower than 60), whatever width the user drags the columns to; a wider or
// narrower window leaves the columns, and so the field, as they are.
TEST_F(WindowLayout, TheSearchFieldReachesToThePeopleColumnsRightEdge)
{
    QApplication::processEvents();
    LBSplitView* split = controller->previewSplitView();
    QLineEdit* search = controller->searchField();
    ASSERT_NE(split, nullptr);
    ASSERT_NE(search, nullptr);
    ASSERT_NE(controller->searchFieldToolbarItem(), nullptr);
    const auto peopleRight = [&] {
        const QWidget* people = controller->peopleColumn();
        return people->mapTo(split, QPoint(0, 0)).x() + people->width();
    };
    const auto expectReaching = [&] {
        // The expected width is the people column's right edge less 10, with a floor of 60 for
        // when the columns are dragged far left.
        EXPECT_EQ(search->width(), std::max(peopleRight() - 10, 60)) << peopleRight();
        EXPECT_EQ(search->height(), 32);
    };
    expectReaching();
    // Each divider dragged by the mouse: the people column's right one, then the group
    // column's, far to the left.
    const struct
    {
        int divider;
        int by;
    } drags[] = {{2, 90}, {2, -60}, {1, -400}, {2, -400}};
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.by);
        const int before = peopleRight();
        QSplitterHandle* handle = split->handle(drag.divider);
        ASSERT_NE(handle, nullptr);
        // The press, move and release all happen at the handle's centre, offset only sideways by
        // the drag.
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(drag.by, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(drag.by, 0));
        QApplication::processEvents();
        // Without this check, a drag that failed to move the divider would pass the reach check
        // trivially.
        EXPECT_NE(peopleRight(), before) << "the divider did not move";
        expectReaching();
    }
    // Resizing the window to 900 and then 1400 must leave the field's width exactly where the
    // drags left it.
    for (const int width : {900, 1400}) {
        SCOPED_TRACE(width);
        const int before = search->width();
        controller->window()->resize(width, controller->window()->height());
        QApplication::processEvents();
        expectReaching();
        EXPECT_EQ(search->width(), before);
    }
}

TEST(WindowTexts, TheTextsLookedUpWithoutATableAreInTheDefaultTable)
{
    // The bar's buttons and the drawer's titles take their texts from the default table;
    // without it every window's load reported a missing table.
    QFile table(QStringLiteral(":/strings/Localizable.strings"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(table.readAll());
    for (const char* key :
         {"Contacts", "Search", "Show Browsers", "Hide Browsers", "Show Layers", "Hide Layers",
          "Shapes", "Photos", "Artwork", "Text", "Favorites", "Fields"})
        EXPECT_TRUE(text.contains(QStringLiteral("\"%1\" = ").arg(QLatin1String(key)))) << key;
}
