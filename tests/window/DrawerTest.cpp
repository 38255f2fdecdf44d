// The design drawer: its modes and the two settings, lazily made browsers, the tab layout,
// the tab highlight and the kit browser's graphic builder.

#include "StandardDefaults.h"
#include "controls/LBDrawerBarView.h"
#include "controls/LBGradientButton.h"
#include "document/LBDocument.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "shapes/LBImage.h"
#include "window/DrawerBrowser.h"
#include "window/LBDrawerController.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A browser that counts how often it was made and shows a plain view.
class CountingBrowser : public DrawerBrowser
{
public:
    // Each browser the drawer's factories build bumps the fixture's counter, so a test can read
    // how many browsers were made; the counter outlives every drawer made inside a test.
    explicit CountingBrowser(int* made) { ++*made; }
    // The guarded pointer turns null if the drawer's view, as parent, already destroyed the
    // widget, so this delete never frees it twice.
    ~CountingBrowser() override { delete _view.data(); }
    QWidget* mainView() override { return _view; }
    // Records every key the drawer passes, so a test can check which outline-height setting a
    // mode's browser was told to read.
    void setOutlineHeightFromPrefs(const QString& key) override { keys.append(key); }
    QStringList keys;

private:
    QPointer<QWidget> _view = new QWidget;
};

// Each test starts with no stored drawer selection or open mode and with counting browsers for
// modes 0, 4, 5 and 6.
class DrawerTest : public ::testing::Test
{
protected:
    DrawerTest()
    {
        defaults().removeObjectForKey(QStringLiteral("Graphics Drawer Selection"));
        defaults().removeObjectForKey(QStringLiteral("Graphics Drawer Open"));
        // The kit browser's first showing imports no sample kit here.
        defaults().setBool(true, QStringLiteral("SkipKitCheck3"));
        // These lambdas capture this, so the destructor must clear every one of them before the
        // fixture and its counter are gone.
        for (const qint64 mode : {0, 4, 5, 6})
            DrawerBrowser::setFactory(mode,
                                      [this] { return std::make_unique<CountingBrowser>(&made); });
    }
    ~DrawerTest() override
    {
        // Clears the same four modes, so no later test can reach a factory holding this destroyed
        // fixture.
        for (const qint64 mode : {0, 4, 5, 6})
            DrawerBrowser::setFactory(mode, {});
        defaults().removeObjectForKey(QStringLiteral("SkipKitCheck3"));
    }
    int made = 0;
};

} // namespace

TEST_F(DrawerTest, OpensOnShapesUnlessPhotosOrKitsWereLastAndStoresItsModes)
{
    // stored is the mode saved as the last selection; opens is the mode a new drawer then starts
    // in.
    struct Case
    {
        qint64 stored;
        qint64 opens;
    };
    // Stored 4, 5 and 6 open on mode 0, while 1, 2 and 3 reopen as stored; for example stored 5
    // gives mode 0, stored 2 gives mode 2.
    for (const Case c : {Case{5, 0}, Case{6, 0}, Case{4, 0}, Case{2, 2}, Case{3, 3}, Case{1, 1}}) {
        defaults().setInteger(c.stored, QStringLiteral("Graphics Drawer Selection"));
        LBDrawerController drawer;
        EXPECT_EQ(drawer.mode(), c.opens) << c.stored;
        // Making the drawer alone writes its opening mode to the open key.
        EXPECT_EQ(defaults().integerForKey(QStringLiteral("Graphics Drawer Open")), c.opens);
    }
    {
        LBDrawerController drawer;
        drawer.setMode(DesignDrawer::TextMode);
        // Text mode is stored as selection 4, the same number as its tab.
        EXPECT_EQ(defaults().integerForKey(QStringLiteral("Graphics Drawer Selection")), 4);
        EXPECT_EQ(drawer.barView()->labelString(), "Text");
        EXPECT_TRUE(drawer.tabButton(4)->cell()->isSelected());
        // Mode 1 keeps the selection; the same mode again still stores the open mode.
        drawer.setMode(DesignDrawer::EmptyMode);
        EXPECT_EQ(defaults().integerForKey(QStringLiteral("Graphics Drawer Selection")), 4);
        EXPECT_EQ(defaults().integerForKey(QStringLiteral("Graphics Drawer Open")), 1);
        // Any value but 1 works here: a 1 read back afterwards can only have been written by the
        // repeated setMode.
        defaults().setInteger(9, QStringLiteral("Graphics Drawer Open"));
        drawer.setMode(DesignDrawer::EmptyMode);
        EXPECT_EQ(defaults().integerForKey(QStringLiteral("Graphics Drawer Open")), 1);
        // The photo options and help show in photo mode only.
        drawer.setMode(DesignDrawer::PhotosMode);
        EXPECT_EQ(drawer.barView()->labelString(), "Photos");
        EXPECT_FALSE(drawer.photoOptionsPullDown()->isHidden());
        drawer.setMode(DesignDrawer::ShapesMode);
        EXPECT_TRUE(drawer.photoOptionsPullDown()->isHidden());
        EXPECT_TRUE(drawer.photoHelpText()->isHidden());
    }
    // Once the drawer is destroyed the open key reads -1, so destroying the drawer writes that
    // value.
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("Graphics Drawer Open")), -1);
}

TEST_F(DrawerTest, BrowsersAreMadeOnceAndKeptAcrossSwitches)
{
    LBDrawerController drawer; // shapes
    // One browser already, because the drawer opens on shapes, mode 0, which has a counting
    // factory.
    EXPECT_EQ(made, 1);
    QWidget* shapes = drawer.browser(DesignDrawer::ShapesMode)->mainView();
    EXPECT_EQ(shapes->parentWidget(), drawer.view());
    EXPECT_EQ(shapes->geometry(), drawer.browserFrame().toRect());
    // Under the title bar, 12 above the drawer's bottom edge.
    EXPECT_EQ(shapes->geometry().top(), drawer.barView()->geometry().bottom() + 1 + 24);
    EXPECT_EQ(shapes->geometry().bottom() + 1, drawer.view()->height() - 12);
    drawer.setMode(DesignDrawer::FavoritesMode);
    EXPECT_EQ(made, 2);
    // Switching away only unparents the old view; the same widget comes back when shapes is chosen
    // again below.
    EXPECT_EQ(shapes->parentWidget(), nullptr);
    EXPECT_EQ(static_cast<CountingBrowser*>(drawer.browser(DesignDrawer::FavoritesMode))->keys,
              QStringList{"Favorites Outline Height"});
    drawer.setMode(DesignDrawer::ShapesMode);
    drawer.setMode(DesignDrawer::FavoritesMode);
    // Going back and forth makes no new browser: each mode's browser is kept once made.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(drawer.browser(DesignDrawer::ShapesMode)->mainView(), shapes);
    // Without a factory a mode shows nothing under its tab and title.
    DrawerBrowser::setFactory(6, {});
    drawer.setMode(DesignDrawer::FieldsMode);
    EXPECT_EQ(drawer.browser(DesignDrawer::FieldsMode), nullptr);
    EXPECT_EQ(drawer.barView()->labelString(), "Fields");
    EXPECT_TRUE(drawer.tabButton(6)->cell()->isSelected());
}

TEST_F(DrawerTest, TabsShareTheBarWidth)
{
    // width is the bar's width; first is the first tab's width, others each later tab's, end the
    // right edge of the last.
    struct Case
    {
        double width;
        int first;
        int others;
        int end;
    };
    // The cases fit this split: usable width is the whole width less one, each later tab gets a
    // sixth of it rounded down, the first takes the rest; for 305 that is 304, five tabs of 50 and
    // a first of 54.
    for (const Case c :
         {Case{301, 50, 50, 300}, Case{305, 54, 50, 304}, Case{250.7, 44, 41, 249}}) {
        const QList<QPair<int, int>> frames = LBDrawerController::tabFrames(c.width);
        ASSERT_EQ(frames.size(), 6);
        EXPECT_EQ(frames[0], qMakePair(0, c.first)) << c.width;
        for (int i = 1; i < 6; ++i) {
            EXPECT_EQ(frames[i].second, c.others) << c.width;
            // Each tab starts where the one before it ends, so the frames leave no gap.
            EXPECT_EQ(frames[i].first, frames[i - 1].first + frames[i - 1].second);
        }
        EXPECT_EQ(frames[5].first + frames[5].second, c.end) << c.width;
    }
    LBDrawerController drawer;
    drawer.view()->resize(301, 400);
    drawer.drawerResized();
    EXPECT_EQ(drawer.tabButton(0)->geometry().x(), 0);
    EXPECT_EQ(drawer.tabButton(0)->width(), 50);
    // Fields before favourites at the right end.
    EXPECT_EQ(drawer.tabButton(6)->geometry().x(), 200);
    EXPECT_EQ(drawer.tabButton(5)->geometry().right() + 1, 300);
}

TEST_F(DrawerTest, AHeldTabUnselectsTheCurrentOneUntilLetGo)
{
    LBDrawerController drawer;
    drawer.setMode(DesignDrawer::TextMode);
    drawer.tabButton(2)->cell()->noteHighlight(true);
    // Holding another tab clears the selected look of the current tab 4 while the hold lasts.
    EXPECT_FALSE(drawer.tabButton(4)->cell()->isSelected());
    drawer.tabButton(2)->cell()->noteHighlight(false);
    EXPECT_TRUE(drawer.tabButton(4)->cell()->isSelected());
    // The current tab itself changes nothing.
    drawer.tabButton(4)->cell()->noteHighlight(true);
    EXPECT_TRUE(drawer.tabButton(4)->cell()->isSelected());
}

TEST_F(DrawerTest, KitFilesBecomeImageGraphics)
{
    LBDrawerController drawer;
    const QStringList files{"/lib/Kits/Winter.icorbeil/Images/a.png",
                            "/lib/Kits/Winter.icorbeil/Images/b.png"};
    const QStringList sizes{"{600, 400}", "{30, 20}"};
    struct Case
    {
        bool paper;
        bool quickPage;
        qint64 type;
    };
    // Both flags set still gives PaperToConfirm, so the paper flag wins over the quick-page flag.
    for (const Case c :
         {Case{true, false, LBImage::PaperToConfirm},
          Case{false, true, LBImage::QuickPageToConfirm}, Case{true, true, LBImage::PaperToConfirm},
          Case{false, false, LBImage::OrdinaryImage}}) {
        const QList<LBGraphicPtr> graphics =
            LBDrawerController::graphicsForFiles(files, sizes, c.paper, c.quickPage);
        ASSERT_EQ(graphics.size(), 2);
        const auto* first = dynamic_cast<const LBImage*>(graphics[0].get());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->lazyImagePath(), files[0]);
        // Bounds come from the first size string, "{600, 400}", placed at the origin.
        EXPECT_EQ(first->bounds(), QRectF(0, 0, 600, 400));
        EXPECT_EQ(first->specialImageType(), c.type);
    }
    // A dragged paper image: graphics-list data under the program's own type.
    QString type;
    const QByteArray data =
        drawer.pasteboardDataForFiles(files.mid(0, 1), sizes.mid(0, 1), &type, true, false);
    EXPECT_EQ(type, "Quarn Print Line 1");
    // Decoding the bytes back into a graphics list shows the data is in the document's own
    // graphics format.
    const std::optional<LBDocument::GraphicsList> list = LBDocument::graphicsForData(data);
    ASSERT_TRUE(list.has_value());
    const LBDocument::Layer back = list->graphics;
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(dynamic_cast<const LBImage*>(back[0].get())->specialImageType(),
              LBImage::PaperToConfirm);
    // Without a design nothing is inserted (and nothing breaks).
    drawer.insertCorbeilFiles(files, sizes, false, false);
}
