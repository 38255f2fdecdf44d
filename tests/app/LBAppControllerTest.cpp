/*
 * Tests what LBAppController sets up for the whole process. registerDefaults puts fallback values
 * in the standard user defaults, and values the user sets take precedence over them. Building a
 * controller fills the shared LBProcessState (temporary and support folders, image resolution,
 * display scale, country code) and installs the window, colour-panel and ruler hooks. Every test
 * runs in one process and this state is global, so each test restores what it changes: it removes
 * user values, resets the resolution to 150 and the scale factor to its earlier value, and clears
 * the palette pointer.
 */
#include "app/LBAppController.h"

#include "canvas/LBRulerView.h"
#include "document/LBDocument.h"
#include "graphics/InspectorPalette.h"
#include "graphics/LBProcessState.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/ScrollView.h"
#include "window/LBWindowController.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(LBAppControllerValues, RegistersImageAndPrintQualityButNotTrimming)
{
    // "Trim To Page" is never registered, so objectForKey gives an invalid QVariant and boolForKey
    // falls back to false.
    LBAppController::registerDefaults();
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Image Quality")), 150);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Print Quality")), 300);
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("Trim To Page")).isValid());
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("Trim To Page")));

    // The user's own value wins over the registered one, and registering again keeps it.
    defaults.setInteger(600, QStringLiteral("Print Quality"));
    LBAppController::registerDefaults();
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Print Quality")), 600);
    // Removing the user's 600 brings back the registered 300, so the registered values are kept
    // apart from the user's own.
    defaults.removeObjectForKey(QStringLiteral("Print Quality"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Print Quality")), 300);
}

TEST(LBAppControllerValues, RegistersTheDefaultsOfDocumentsCanvasesAndPages)
{
    LBAppController::registerDefaults();
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.floatForKey(QStringLiteral("Grid Spacing")), 9.0);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Grid Guide Spacing")), 8);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Draw Auxiliary Info")), 3);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Envelope Automatic Alignment")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("AutoRecover Save Interval")), 5);
    // The canvas's: guides and the group tools on, grid and snapping off, inches.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Draw Dynamic Guides")));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Show Group HUD Window")));
    for (const char* key : {"Snap To Grid", "Show Grid", "Show Grid Below"})
        EXPECT_FALSE(defaults.boolForKey(QLatin1String(key))) << key;
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("Units Type")), QVariant(0));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Draw Label Outlines")));
    // The document window's: a first run, the contact columns, the drawer.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("New Preferences")));
    EXPECT_EQ(defaults.floatForKey(QStringLiteral("Column 1 Width")), 100.0);
    EXPECT_EQ(defaults.floatForKey(QStringLiteral("Column 2 Width")), 150.0);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Graphics Drawer Open")), -1);
    EXPECT_EQ(defaults.floatForKey(QStringLiteral("Graphics Drawer Width")), 250.0);
    // The layout chooser's: its size, its list width and no design chosen yet.
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("Layout Sheet Size 2")), "{800, 500}");
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("Layout Sheet Document List Width")), 200.0);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("Layout Sheet Design File Path")), "");
}

TEST(LBAppControllerValues, StartUpSetsTheImageValuesAndTheTemporaryFolder)
{
    LBAppController::initialize();
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // Image Quality is set before the controller is built, so the 200 read back later shows that
    // construction reads this default.
    defaults.setInteger(200, QStringLiteral("Image Quality"));
    // Clearing the path means the folder read after construction must come from the controller,
    // and the isDir check shows that it also creates that folder.
    LBProcessState::setTemporaryFolderPath(QString());
    {
        // The block destroys this controller before the second one below is built, so the two
        // never exist together.
        LBAppController controller;
        const QString folder = LBProcessState::temporaryFolderPath();
        // The program's own folder in "Temporary Files".
        EXPECT_TRUE(
            folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                              + QStringLiteral("/Temporary Files/Program-")))
            << folder.toStdString();
        EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
        EXPECT_EQ(LBProcessState::applicationSupportPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                      + QLatin1Char('/'));
        EXPECT_TRUE(QFileInfo(LBProcessState::applicationSupportPath()).isDir());
        EXPECT_FALSE(LBProcessState::designsFolderPath().isEmpty());
        // The expected code is the system territory's code in lower case, for example "us".
        EXPECT_EQ(LBProcessState::defaultCountryCode(),
                  QLocale::territoryToCode(QLocale::system().territory()).toLower());
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(LBProcessState::temporaryFolderPath(), folder);
        EXPECT_EQ(LBProcessState::imageDisplayResolution(), 200);

        // The window layer is installed: documents get their window controller.
        LBDocument document;
        // If the window layer were not installed, the document would get some other controller and
        // qobject_cast would give null.
        document.makeWindowControllers();
        EXPECT_NE(qobject_cast<LBWindowController*>(document.windowController()), nullptr);
        // The colour panel offers opacity.
        EXPECT_TRUE(platform::ColorPanel::showsAlpha());
        EXPECT_TRUE(
            platform::ColorPanel::sharedColorPanel()->testOption(QColorDialog::ShowAlphaChannel));
        // Scroll views get the canvas's rulers.
        platform::ScrollView scrollView;
        // The ruler is an LBRulerView only because the controller replaced the scroll view's
        // default ruler type.
        EXPECT_NE(qobject_cast<LBRulerView*>(scrollView.horizontalRulerView()), nullptr);
    }
    defaults.removeObjectForKey(QStringLiteral("Image Quality"));
    LBAppController controller;
    // With the user value gone, the new controller takes the registered 150.
    EXPECT_EQ(LBProcessState::imageDisplayResolution(), 150);

    LBProcessState::setUseFullResolutionImages(true);
    EXPECT_TRUE(LBProcessState::useFullResolutionImages());
    LBProcessState::setUseFullResolutionImages(false);
    EXPECT_FALSE(LBProcessState::useFullResolutionImages());
    LBProcessState::setImageDisplayResolution(300);
    EXPECT_EQ(LBProcessState::imageDisplayResolution(), 300);
    // Putting back the registered 150 keeps later tests from seeing 300.
    LBProcessState::setImageDisplayResolution(150);
}

TEST(LBAppControllerValues, DisplayScaleFactorIsTheLargestScreenRatio)
{
    // The expected value is the largest devicePixelRatio over all screens, for example 2.0 for
    // screens at 1.0 and 2.0. It falls back to 1.0 when the list is empty.
    double largest = 0.0;
    for (const QScreen* screen : QGuiApplication::screens())
        largest = std::max(largest, screen->devicePixelRatio());
    if (largest == 0.0)
        largest = 1.0;

    // A value set before construction that differs from every screen ratio shows that the
    // constructor overwrites it.
    LBProcessState::setDisplayScaleFactor(3.5); // as an export might leave it
    LBAppController controller;
    EXPECT_EQ(LBProcessState::displayScaleFactor(), largest);
    LBProcessState::setDisplayScaleFactor(2.0);
    EXPECT_EQ(LBProcessState::displayScaleFactor(), 2.0);
    // Restores the screen-derived value for the tests that follow.
    LBProcessState::setDisplayScaleFactor(largest);
}

namespace {

// Records each call as text so the test can check both the order and the arguments. The bools are
// formatted as 1 or 0, so forceSelectCropTools(true, false) records "crop 1 0".
struct FakePalette : InspectorPalette
{
    void forceSelectCropTools(bool force, bool showConstrainTools) override
    {
        calls << QStringLiteral("crop %1 %2").arg(force).arg(showConstrainTools);
    }
    void centerWindowUnderSelectedGraphics() override { calls << QStringLiteral("center"); }
    QStringList calls;
};

} // namespace

TEST(LBAppControllerValues, InspectorPaletteReferenceIsNullUntilAPaletteSetsIt)
{
    // This expects null at the start, so it relies on every other test clearing the palette it
    // sets.
    EXPECT_EQ(LBProcessState::inspectorPalette(), nullptr);
    FakePalette palette;
    LBProcessState::setInspectorPalette(&palette);
    ASSERT_EQ(LBProcessState::inspectorPalette(), &palette);
    LBProcessState::inspectorPalette()->forceSelectCropTools(true, false);
    LBProcessState::inspectorPalette()->centerWindowUnderSelectedGraphics();
    EXPECT_EQ(palette.calls, QStringList({QStringLiteral("crop 1 0"), QStringLiteral("center")}));
    // The palette lives on the stack, so the global pointer is cleared before the palette goes out
    // of scope.
    LBProcessState::setInspectorPalette(nullptr);
    EXPECT_EQ(LBProcessState::inspectorPalette(), nullptr);
}

TEST(LBAppControllerValues, AreTheOnesTheModelReads)
{
    FakePalette palette;
    LBProcessState::setInspectorPalette(&palette);
    EXPECT_EQ(LBProcessState::inspectorPalette(), &palette);
    LBProcessState::setInspectorPalette(nullptr);
    EXPECT_EQ(LBProcessState::inspectorPalette(), nullptr);

    // The scale factor is saved first and put back at the end, because other tests compare it with
    // the screen ratio.
    const double before = LBProcessState::displayScaleFactor();
    LBProcessState::setDisplayScaleFactor(2.5);
    EXPECT_EQ(LBProcessState::displayScaleFactor(), 2.5);
    LBProcessState::setDisplayScaleFactor(before);
}
