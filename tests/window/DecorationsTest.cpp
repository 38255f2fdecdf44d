// Page decorations drawn into images (pixel probes, at 100 % and 200 %) and into the
// recording device (what is drawn, in which order).

#include "WindowTestSupport.h"

#include "canvas/LBGraphicView.h"
#include "platform/drawing/Image.h"

#include <QTemporaryDir>

#include <functional>
#include <string>

namespace {

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Green(0, 255, 0);
// Stroke colours are compared by name in the recorded calls ("stroke " plus the colour's name), so
// the screen grey is kept as its name after rounding to 8 bits.
const QString ScreenGrey = QColor::fromRgbF(0.5, 0.5, 0.5).name();

// One disc entry of a layout's `labels` list, placed by the top left of its square and its two
// diameters; the kind defaults to a plain CD disc.
QVariantMap disc(double x, double y, double outer, double inner, const char* kind = "CDDisc")
{
    return {{"x", x},
            {"y", y},
            {"outerDiameter", outer},
            {"innerDiameter", inner},
            {"labelTypeDescription", kind}};
}

// A rectangular entry; keys in `more` are inserted after the four geometry keys, so they add to
// them or replace them (QVariantMap::insert overwrites).
QVariantMap rectEntry(double x, double y, double w, double h, const QVariantMap& more = {})
{
    QVariantMap e = {{"x", x}, {"y", y}, {"width", w}, {"height", h}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        e.insert(it.key(), it.value());
    return e;
}

// Roughly equal colours (8-bit rounding of blended pixels).
::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    // Every channel, alpha included, may differ by `tolerance`; with the default of 3, rgba(253,
    // 2, 0, 255) still counts as Red.
    const bool ok = std::abs(actual.red() - expected.red()) <= tolerance
                    && std::abs(actual.green() - expected.green()) <= tolerance
                    && std::abs(actual.blue() - expected.blue()) <= tolerance
                    && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
    if (ok)
        return ::testing::AssertionSuccess();
    // The message gives both colours in full, so a failed probe shows which channel is off and by
    // how much.
    return ::testing::AssertionFailure()
           << "rgba(" << actual.red() << ", " << actual.green() << ", " << actual.blue() << ", "
           << actual.alpha() << ") is not rgba(" << expected.red() << ", " << expected.green()
           << ", " << expected.blue() << ", " << expected.alpha() << ")";
}

// What the screen overlay leaves outside the label faces: grey, then white, at half
// strength each.
const QColor Shaded = QColor::fromRgbF(0.8333f, 0.8333f, 0.8333f, 0.75f);

} // namespace

// Runs with postal guidelines off and label outlines on, whatever a test before it stored.
class DecorationsTest : public WindowTest
{
protected:
    DecorationsTest()
    {
        // The shared main's listener empties the settings in OnTestStart, which runs before the
        // fixture is built, so these two values are the ones the test body starts with.
        platform::UserDefaults::standardUserDefaults().setBool(false, "DrawPostalGuidelines");
        platform::UserDefaults::standardUserDefaults().setBool(true, "Draw Label Outlines");
    }

    // Gives face 0 a picture of the size in points (its pixels filled with the colour).
    void setBackgroundPicture(const QSizeF& size, const QColor& color = Green)
    {
        // Sizes below one point would give an empty bitmap that cannot be saved; qMax keeps at
        // least one pixel, and the drawn size is set in points afterwards anyway (the 1 x 10
        // tiling case needs this).
        QImage bitmap(qMax(1, int(size.width())), qMax(1, int(size.height())),
                      QImage::Format_ARGB32);
        bitmap.fill(color);
        const QString path = _pictures.filePath("picture.png");
        // An ASSERT in a helper returns only from the helper; the test goes on, with the failure
        // recorded.
        ASSERT_TRUE(bitmap.save(path));
        document->setBackgroundImagePath(path, true, 0);
        ASSERT_NE(document->backgroundImage(0), nullptr);
        // The size in points replaces what the loaded bitmap reports, so the placement cases
        // depend on `size` alone.
        document->backgroundImage(0)->setSize(size);
    }

    // Each call writes over the same picture.png; the folder and the file go away with the
    // fixture.
    QTemporaryDir _pictures;
};

TEST_F(DecorationsTest, BackgroundColourFollowsTheColourRule)
{
    struct Case
    {
        const char* what;
        // The face's colour and placeholder flags for one case; `screen` and `print` are the
        // colours expected inside the rectangle for each use.
        bool hasColor, draw, hasPlaceholder, drawPlaceholder, printPlaceholder;
        QColor screen, print;
    };
    // The rule as the table states it: the face's colour shows only when it both has one and draws
    // it (and then wins over the placeholder), otherwise the placeholder colour shows where a
    // placeholder exists and its flag for screen or print is set, otherwise white.
    const Case cases[] = {
        {"shown colour", true, true, true, true, true, Red, Red},
        {"colour not shown", true, false, false, false, false, Qt::white, Qt::white},
        {"no colour to show", false, true, false, false, false, Qt::white, Qt::white},
        {"placeholder on screen only", false, false, true, true, false, Blue, Qt::white},
        {"placeholder in print only", false, false, true, false, true, Qt::white, Blue},
        {"placeholder flags, no placeholder", false, false, false, true, true, Qt::white,
         Qt::white},
        {"bare face", false, false, false, false, false, Qt::white, Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every flag is set again in each case, so nothing from the case before carries over.
        document->setBackgroundColor(Red, 0);
        document->setHasBackgroundColor(c.hasColor, 0);
        document->setDrawBackgroundColor(c.draw, 0);
        document->setPlaceholderColor(Blue, 0);
        document->setHasBackgroundPlaceholder(c.hasPlaceholder, 0);
        document->setDrawBackgroundPlaceholder(c.drawPlaceholder, 0);
        document->setPrintBackgroundPlaceholder(c.printPlaceholder, 0);
        for (const bool usePrint : {false, true}) {
            // Drawn at 200 %, so the probes below give the same scale to map points to pixels.
            const QImage image = renderPage(
                [&] { controller->drawBackgroundColorInRect(QRectF(10, 10, 50, 50), usePrint); },
                QSizeF(100, 100), 2.0);
            EXPECT_TRUE(near(colorAt(image, QPointF(30, 30), 2), usePrint ? c.print : c.screen));
            // Only the given rectangle is filled; the rest of the page stays transparent.
            EXPECT_EQ(colorAt(image, QPointF(80, 80), 2).alpha(), 0); // outside the rectangle
        }
    }

    // The pixels are replaced, not blended; any face other than 0 is the second one.
    document->setHasBackgroundColor(true, 1);
    // Half-transparent green, so blending with the red beneath would give a mix instead of this
    // exact colour.
    document->setBackgroundColor(QColor(0, 255, 0, 128), 1);
    document->setDrawBackgroundColor(true, 1);
    const QImage image = renderPage(
        [&] {
            // Red is laid down first so that a blend would show at (25, 25).
            platform::GraphicsContext::current()->painter()->fillRect(QRectF(0, 0, 100, 100), Red);
            // Page 7 is asked for, and face 1's colour appears: the assertion below only holds if
            // it counts as the second face.
            controller->drawBackgroundColorForPage(7, QRectF(0, 0, 50, 50), false);
        },
        QSizeF(100, 100));
    // Exactly the half-transparent green, with no red in it, so the pixels were replaced.
    EXPECT_TRUE(near(colorAt(image, QPointF(25, 25)), QColor(0, 255, 0, 128)));
    EXPECT_TRUE(near(colorAt(image, QPointF(75, 75)), Red));
}

TEST_F(DecorationsTest, BackgroundPicturesArePlacedByTheirScaling)
{
    struct Case
    {
        // The face's scaling code, checked here by where the picture ends up: 0 centred at its own
        // size, 1 tiled, 2 stretched over the bounds, 3 covering the bounds while keeping its
        // proportions, 4 not drawn.
        qint64 scaling;
        QSizeF picture;
        QRectF bounds;
        QList<QRectF> tiles; // the first and last drawn
        int count;
    };
    // Centred: (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20. Covering: 200 x 100 into 100 x 100
    // keeps scale 1 (height fits), centred at x = (100 - 200) / 2 = -50.
    const Case cases[] = {
        {0, {20, 10}, {0, 0, 100, 50}, {{40, 20, 20, 10}}, 1},
        {0, {21, 11}, {0, 0, 100, 50}, {{40, 20, 21, 11}}, 1}, // 39.5 and 19.5 go up
        // 100 / 9 + 1 columns and 50 / 9 + 1 rows, each tile a point over the last.
        {1, {10, 10}, {0, 0, 100, 50}, {{0, 0, 10, 10}, {99, 45, 10, 10}}, 12 * 6},
        {1, {1, 10}, {0, 0, 100, 50}, {}, 0},
        {2, {20, 10}, {5, 5, 100, 50}, {{5, 5, 100, 50}}, 1},
        {3, {200, 100}, {0, 0, 100, 100}, {{-50, 0, 200, 100}}, 1},
        {4, {20, 10}, {0, 0, 100, 50}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaling);
        setBackgroundPicture(c.picture);
        document->setBackgroundImageScaling(c.scaling, 0);
        const QList<PaintCall> images = callsOfKind(
            recordPage([&] { controller->drawBackgroundImageInRect(c.bounds, c.bounds); }),
            "image");
        // `count` is the number of image calls the page records; zero for the cases that draw
        // nothing.
        ASSERT_EQ(images.size(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(images.first().area, c.tiles.first());
            EXPECT_EQ(images.last().area, c.tiles.last());
        }
        if (c.scaling == 1 && c.count > 0) {
            // The second tile is one column to the right in the first row, so columns step inside
            // each row.
            EXPECT_EQ(images.at(1).area, QRectF(9, 0, 10, 10)); // rows in the outer loop
        }
    }

    // Drawn at the face's transparency, clipped to the rectangle, at 200 %.
    setBackgroundPicture({20, 10});
    document->setBackgroundImageScaling(2, 0);
    // Stretched at half transparency: green at alpha 0.5 * 255, rounded to 128.
    document->setBackgroundImageTransparency(0.5, 0);
    const QImage image = renderPage(
        [&] {
            // Stretched over the 100 x 100 bounds but clipped to the left half, so (75, 50) stays
            // transparent.
            controller->drawBackgroundImageInRect(QRectF(0, 0, 50, 100), QRectF(0, 0, 100, 100));
        },
        QSizeF(100, 100), 2.0);
    EXPECT_TRUE(near(colorAt(image, QPointF(25, 50), 2), QColor(0, 255, 0, 128)));
    EXPECT_EQ(colorAt(image, QPointF(75, 50), 2).alpha(), 0);
}

TEST_F(DecorationsTest, PlaceholderCaptionsFitTheirBoxAndSitInTheGridOfPositions)
{
    // Text 7 points wide a point of size: 12 is the first size narrower than 100 - 12.
    const auto sevenWide = [](const QString&, double size) { return QSizeF(7 * size, 10); };
    // Never fits, so the layout falls back to its smallest size.
    const auto tooWide = [](const QString&, double) { return QSizeF(500, 10); };
    const QRectF bounds(0, 0, 100, 60);
    using Layout = LBWindowController::PlaceholderCaptionLayout;
    Layout layout = LBWindowController::placeholderCaptionLayout("x", 0, false, bounds, sevenWide);
    EXPECT_EQ(layout.fontSize, 12);
    EXPECT_EQ(layout.margin, 6);
    // The text box starts at the margin and is the width less both margins (100 - 12 = 88); its
    // top, 25, is (60 - 10) / 2, centring the 10-point-high text in the 60-point box.
    EXPECT_EQ(layout.textRect, QRectF(6, 25, 88, 60));
    layout = LBWindowController::placeholderCaptionLayout("x", 0, false, bounds, tooWide);
    EXPECT_EQ(layout.fontSize, 8);
    EXPECT_EQ(layout.margin, 3);
    EXPECT_EQ(layout.textRect, QRectF(3, 25, 94, 60));

    struct Case
    {
        qint64 position;
        Qt::Alignment alignment;
        double top; // with margin 6 and text 10 high in a box 60 high
    };
    // Position 0 is the centre, 1 and 2 top and bottom centre, 3 and 4 left and right, 5 to 8 the
    // four corners; 9 and -1 fall back to the centre. A top of 6 is the margin, 44 is 60 - 6 - 10.
    const Case cases[] = {
        {0, Qt::AlignHCenter, 25}, {1, Qt::AlignHCenter, 6},   {2, Qt::AlignHCenter, 44},
        {3, Qt::AlignLeft, 25},    {4, Qt::AlignRight, 25},    {5, Qt::AlignLeft, 6},
        {6, Qt::AlignRight, 6},    {7, Qt::AlignLeft, 44},     {8, Qt::AlignRight, 44},
        {9, Qt::AlignHCenter, 25}, {-1, Qt::AlignHCenter, 25},
    };
    for (const Case& c : cases) {
        layout =
            LBWindowController::placeholderCaptionLayout("x", c.position, false, bounds, sevenWide);
        EXPECT_EQ(layout.alignment, c.alignment) << c.position;
        EXPECT_EQ(layout.textRect.top(), c.top) << c.position;
    }

    // Vertical: the box is the bounds turned a quarter about their centre.
    layout = LBWindowController::placeholderCaptionLayout("x", 1, true, bounds, tooWide);
    // Turning 100 x 60 about its centre (50, 30) gives 60 x 100 at (50 - 30, 30 - 50) = (20, -20);
    // the text box is then inset by the margin of 3: x 23, width 54, top -17.
    EXPECT_EQ(layout.box, QRectF(20, -20, 60, 100));
    EXPECT_EQ(layout.textRect, QRectF(23, -17, 54, 100));

    // The face's caption is drawn in its label colour, also without a picture.
    document->setHasBackgroundPlaceholder(true, 0);
    document->setPlaceholderLabel("Your photo", 0);
    document->setPlaceholderLabelColor(Blue, 0);
    const QList<PaintCall> calls =
        recordPage([&] { controller->drawBackgroundImageInRect(bounds, bounds); });
    ASSERT_FALSE(callsOfKind(calls, "text").isEmpty());
    // The caption uses the placeholder's label colour, not the placeholder fill colour.
    EXPECT_EQ(callsOfKind(calls, "text").first().color, Blue);
    // No picture was set, so only the caption and no image is drawn.
    EXPECT_TRUE(callsOfKind(calls, "image").isEmpty());
}

TEST_F(DecorationsTest, TheUnderlayFillsTheLabelFacesOverAShadowBelowThem)
{
    const QSizeF page(400, 400);
    const auto underlay = [&] {
        controller->drawUnderlay(QRectF(QPointF(), page), QRectF(QPointF(), page), false);
    };
    // No `labels`: nothing.
    EXPECT_TRUE(callsOfKind(recordPage(underlay), "fill").isEmpty());

    // Centre (200, 200), outer radius 150, hole radius 30.
    setLabels({disc(50, 50, 300, 60)});
    document->setHasBackgroundColor(true, 0);
    document->setBackgroundColor(Red, 0);
    document->setDrawBackgroundColor(true, 0);
    // The controller's zoom matches the 200 % rendering.
    controller->zoom = 2.0;
    const QImage image = renderPage(underlay, page, 2.0);
    // (100, 200) is 100 points from the centre: between hole and rim.
    EXPECT_TRUE(near(colorAt(image, QPointF(100, 200), 2), Red));   // on the ring
    EXPECT_EQ(colorAt(image, QPointF(200, 200), 2).alpha(), 0);     // in the hole
    // Two points below the disc's bottom (350) and two above its top (50); the shadow falls
    // downward, so the lower probe is darker.
    const int below = colorAt(image, QPointF(200, 352), 2).alpha(); // under the bottom edge
    const int above = colorAt(image, QPointF(200, 48), 2).alpha();  // over the top edge
    EXPECT_GT(below, 20);
    EXPECT_GT(below, above);
    EXPECT_TRUE(near(colorAt(image, QPointF(200, 352), 2), QColor(0, 0, 0, below)));

    // The shadow first, then the face's colour over it.
    const QStringList names = callNames(recordPage(underlay));
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names.first(), "clip");
    EXPECT_TRUE(names.contains("image #000000"));
    EXPECT_EQ(names.last(), "fill " + Red.name());

    // On screen the same pixels, drawn again as long as nothing they show changes.
    const QRect whole(0, 0, 800, 800);
    const auto onScreen = [&](const QRect& clip) {
        return renderOnScreen(underlay, whole.size(), 2, clip);
    };
    const QImage first = onScreen(whole);
    // The same picture twice, and equal to the offscreen rendering below.
    EXPECT_EQ(first, onScreen(whole));
    EXPECT_EQ(differingPixels(first, image), 0);
    // A part of the page (the shadow of faces out of sight still reaches into it), and
    // another colour.
    const QImage part = onScreen(QRect(0, 704, 800, 96));
    EXPECT_TRUE(near(part.pixelColor(400, 704), first.pixelColor(400, 704), 2));
    EXPECT_EQ(part.pixelColor(400, 600).alpha(), 0);
    document->setBackgroundColor(Blue, 0);
    // A colour change shows in the next on-screen rendering; the same picture is not kept.
    EXPECT_TRUE(near(colorAt(onScreen(whole), QPointF(100, 200), 2), Blue));
}

TEST_F(DecorationsTest, OnScreenADiscRingStaysClearBetweenItsSafeCircles)
{
    // Centre (200, 200), rim radius 150, hole radius 20.
    setLabels({disc(50, 50, 300, 40)});
    const QRectF V(0, 0, 400, 400);
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        controller->zoom = zoom;
        const QImage image =
            renderPage([&] { controller->drawOverlay(V, V, false); }, V.size(), zoom);
        // 80 points from the centre lies on the ring, which is left clear at both zooms.
        EXPECT_EQ(colorAt(image, QPointF(120, 200), zoom).alpha(), 0);      // the ring
        EXPECT_TRUE(near(colorAt(image, QPointF(20, 20), zoom), Shaded));   // outside
        EXPECT_TRUE(near(colorAt(image, QPointF(200, 200), zoom), Shaded)); // the hole
    }

    // Two light blue safe circles on the ring (its hole's grown by 5.5, the disc's inset
    // by 7.5), then the shading (grey and white at half strength: one fill) and its
    // outline.
    const QList<PaintCall> calls = recordPage([&] { controller->drawOverlay(V, V, false); });
    const QString safe = QColor::fromRgbF(0.75, 0.75, 1.0).name();
    const QStringList names = callNames(calls);
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names.mid(0, 2), QStringList({"clip", "stroke " + safe}));
    EXPECT_TRUE(names[2].startsWith("fill"));
    EXPECT_EQ(names[3], "stroke " + ScreenGrey);
    const QList<PaintCall> strokes = callsOfKind(calls, "stroke");
    ASSERT_EQ(strokes.size(), 3);
    expectNear(strokes[0].area, QRectF(174.5, 174.5, 50.5, 50.5), 0.01);
    // The rim circle inset by 7.5: radius 150 - 7.5 = 142.5, so 200 - 142.5 = 57.5 and a diameter
    // of 285.
    expectNear(strokes[1].area, QRectF(57.5, 57.5, 285, 285), 0.01);

    // In the design the same; a preview shows the disc as it prints: the shading and its
    // outline only.
    for (const qint64 mode : {LBWindowController::DesignMode, LBWindowController::PreviewMode}) {
        SCOPED_TRACE(mode);
        // Design mode keeps the two safe circles and the shading's outline (3 strokes); preview
        // keeps the outline only.
        controller->shownMode = mode;
        const QList<PaintCall> shown =
            callsOfKind(recordPage([&] { controller->drawOverlay(V, V, false); }), "stroke");
        EXPECT_EQ(shown.size(), mode == LBWindowController::DesignMode ? 3 : 1);
    }
}

TEST_F(DecorationsTest, OnScreenTheOverlayFollowsEveryChangeOfWhatItShows)
{
    const QRectF V(0, 0, 400, 400);
    const QRect whole(0, 0, 800, 800);
    controller->zoom = 2.0;
    // The on-screen picture, at 200 % and over the whole page, compared with the page drawn
    // directly.
    const auto onScreen = [&] {
        return renderOnScreen([&] { controller->drawOverlay(V, V, false); }, whole.size(), 2,
                              whole);
    };
    const auto offScreen = [&] {
        return renderPage([&] { controller->drawOverlay(V, V, false); }, V.size(), 2);
    };
    setLabels({disc(50, 50, 300, 40)});
    // (Antialiased edges may round a step or two apart: the picture is composited once
    // more.)
    EXPECT_EQ(differingPixels(onScreen(), offScreen()), 0);
    EXPECT_EQ(onScreen(), onScreen());

    // Another layout, another zoom.
    setLabels({disc(80, 50, 300, 40)});
    // Moved 30 points right, the disc starts at x = 80, so (60, 200) is shaded: 0.75 * 255 =
    // 191.25, stored as 191, Shaded's alpha.
    EXPECT_EQ(colorAt(onScreen(), QPointF(60, 200), 2).alpha(), 191); // now outside
    EXPECT_EQ(differingPixels(onScreen(), offScreen()), 0);
    controller->zoom = 1.5;
    EXPECT_EQ(differingPixels(onScreen(), offScreen()), 0);

    // An envelope's postal regions come and go with the selected canvas's setting.
    layout().remove(DimensionInfo::labels);
    layout()[DimensionInfo::labelType] = DimensionInfo::HorizontalEnvelope;
    layout()[DimensionInfo::labelWidth] = 400;
    layout()[DimensionInfo::labelHeight] = 400;
    controller->switchToDesignMode(nullptr);
    // Design mode alone shows no region shading.
    EXPECT_EQ(colorAt(onScreen(), QPointF(10, 350), 2).alpha(), 0);
    platform::UserDefaults::standardUserDefaults().setBool(true, "DrawPostalGuidelines");
    LBGraphicView canvas;
    controller->setSelectedGraphicView(&canvas);
    // With the setting on and a canvas selected, the area outside the regions is shaded.
    EXPECT_GT(colorAt(onScreen(), QPointF(10, 350), 2).alpha(), 150);
    controller->setSelectedGraphicView(nullptr);
    // Deselecting the canvas removes the shading again on the next rendering.
    EXPECT_EQ(colorAt(onScreen(), QPointF(10, 350), 2).alpha(), 0);
}

TEST_F(DecorationsTest, PrintedOverlaysAreDottedOutlinesOnlyWhenAskedFor)
{
    const QRectF V(0, 0, 612, 792);
    const auto printed = [&] { return recordPage([&] { controller->drawOverlay(V, V, true); }); };
    // A disc with its hole, a rectangle, a slim case insert, and a LightScribe disc over the first
    // disc.
    setLabels({disc(50, 50, 300, 40), rectEntry(10, 400, 200, 100),
               rectEntry(300, 400, 250, 200, {{"labelTypeDescription", "CDSlimCaseInsert"}}),
               disc(50, 50, 300, 40, "LightScribeFull")});
    platform::UserDefaults::standardUserDefaults().setBool(false, "Draw Label Outlines");
    // With outlines off only the clip is recorded.
    EXPECT_EQ(callNames(printed()), QStringList({"clip"}));

    platform::UserDefaults::standardUserDefaults().setBool(true, "Draw Label Outlines");
    const QList<PaintCall> calls = printed();
    // All four outlines share one black stroke call name.
    EXPECT_EQ(callNames(calls), QStringList({"clip", "stroke #000000"}));
    // The disc and its hole, the rectangle and the insert; never the LightScribe rings.
    const QList<PaintCall> strokes = callsOfKind(calls, "stroke");
    ASSERT_EQ(strokes.size(), 4);
    expectNear(strokes[0].area, QRectF(50, 50, 300, 300), 0.01);
    expectNear(strokes[1].area, QRectF(180, 180, 40, 40), 0.01);
    expectNear(strokes[2].area, QRectF(10, 400, 200, 100), 0.01);
    expectNear(strokes[3].area, QRectF(300, 400, 250, 200), 0.01);

    // A layout without `labels` gets no printed overlay at all.
    layout().remove(DimensionInfo::labels);
    layout()[DimensionInfo::cornerRadius] = 10;
    // The corner radius alone does not bring a printed overlay back: not even the clip is
    // recorded.
    EXPECT_TRUE(printed().isEmpty());
}

TEST_F(DecorationsTest, FoldGuidesOfTheKnownKindsAndTheEntrysOwnFoldLines)
{
    struct Case
    {
        const char* kind;
        bool rotated;
        double zoom;
        QVariantList foldLines;
        QList<QRectF> guides; // the bounds of each guide path stroked
    };
    // The entry (50, 60, 400 x 300); turned in a 612 x 792 page it lies at
    // (60, 792 - 50 - 400 = 342, 300 x 400).
    const double s = 21.2184;
    // A booklet's fold is a zero-height line across the middle: 60 + 300 / 2 = 210; turned, x = 60
    // + 150 = 210 over the 400-point height. A fold line of the entry's own at y 10 lies at 60 +
    // 10 = 70, or x = 70 when turned. The kinds listed last with no guides draw none.
    const Case cases[] = {
        {"CDTrayInsert", false, 1.0, {}, {{68.5, 60, 364, 300}}},
        {"CDTrayInsert", false, 1.01, {}, {{68, 60, 364, 300}}},
        {"CDTrayInsert", false, 2.0, {}, {{68, 60, 364, 300}}},
        {"CDTrayInsert", true, 1.0, {}, {{60, 360.5, 300, 364}}},
        {"CDBooklet", false, 1.0, {}, {{50, 210, 400, 0}}},
        {"SuperJewelBoxDVDBooklet", true, 1.0, {}, {{210, 342, 0, 400}}},
        {"DVDCover", false, 1.0, {}, {{50, 210 - s, 400, 2 * s}}},
        {"DVDCover", true, 1.0, {}, {{210 - s, 342, 2 * s, 400}}},
        {"PappaPartialLong", false, 1.0, {}, {{50, 456.6624, 400, 812.016 - 396.6624}}},
        {"SuperJewelBoxCDBooklet", false, 1.0, {}, {}},
        {"Badge", false, 1.0, {}, {}},
        // Own fold lines take the place of the built-in guides.
        {"CDBooklet",
         false,
         1.0,
         {QVariantMap{{"x1", 0}, {"y1", 10}, {"x2", 400}, {"y2", 10}}},
         {{50, 70, 400, 0}}},
        {"CDBooklet",
         true,
         1.0,
         {QVariantMap{{"x1", 0}, {"y1", 10}, {"x2", 400}, {"y2", 10}}},
         {{70, 342, 0, 400}}},
    };
    const QRectF V(0, 0, 612, 792);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.rotated ? " turned" : "") + " at "
                     + std::to_string(c.zoom));
        QVariantMap more = {{"labelTypeDescription", c.kind}};
        if (!c.foldLines.isEmpty())
            more.insert("foldLines", c.foldLines);
        setLabels({rectEntry(50, 60, 400, 300, more)});
        // Whether entries are turned is stored as the strings "YES" and "NO".
        layout()[DimensionInfo::rotateLabels] = c.rotated ? "YES" : "NO";
        controller->zoom = c.zoom;
        // The guides are the grey strokes before the shading.
        QList<QRectF> guides;
        // Strokes after the first fill belong to the shading's outline, so only those before it
        // are taken as guides, and each must be the screen grey.
        for (const PaintCall& call : recordPage([&] { controller->drawOverlay(V, V, false); })) {
            if (call.kind == "fill")
                break;
            if (call.kind == "stroke") {
                EXPECT_EQ(call.color.name(), ScreenGrey);
                guides.append(call.area);
            }
        }
        ASSERT_EQ(guides.size(), c.guides.size());
        for (qsizetype i = 0; i < guides.size(); ++i)
            expectNear(guides[i], c.guides[i], 1e-3);
    }

    // A disc's fold lines are placed in its square.
    setLabels({QVariantMap{{"x", 50},
                           {"y", 60},
                           {"outerDiameter", 300},
                           {"labelTypeDescription", "CDDisc"},
                           {"foldLines", QVariantList{QVariantMap{
                                             {"x1", 0}, {"y1", 150}, {"x2", 300}, {"y2", 150}}}}}});
    layout()[DimensionInfo::rotateLabels] = "NO";
    const QList<PaintCall> strokes =
        callsOfKind(recordPage([&] { controller->drawOverlay(V, V, false); }), "stroke");
    ASSERT_EQ(strokes.size(), 4); // two safe circles, the fold line, the shading's outline
    // The fold line at y 150 lies at 60 + 150 = 210, across the disc's square from 50 to 350;
    // strokes 0 and 1 are the safe circles.
    expectNear(strokes[2].area, QRectF(50, 210, 300, 0), 1e-3);
}

class SingleLabelOverlayTest : public DecorationsTest
{
protected:
    // The page is one point larger than V, so probes at the far edges such as (199.5, 99.5) fall
    // inside the image.
    QImage overlay(const QRectF& V, bool printing = false)
    {
        return renderPage([&] { controller->drawOverlay(V, V, printing); },
                          V.size() + QSizeF(1, 1));
    }
    // An envelope of 684 x 297 points from a manufacturer the postal cases below depend on.
    void makeEnvelope()
    {
        layout()[DimensionInfo::labelType] = DimensionInfo::HorizontalEnvelope;
        layout()[DimensionInfo::paperManufacturer] = "Quarn";
        layout()[DimensionInfo::labelWidth] = 684;
        layout()[DimensionInfo::labelHeight] = 297;
    }
};

TEST_F(SingleLabelOverlayTest, CornersHolesAndTheOutsideOfADiscAreShaded)
{
    // Black at half strength, the colour of shaded parts of a single label.
    const QColor shade(0, 0, 0, 128);
    // With rounded corners the corners are shaded and the inside is clear, at the left edge as
    // well as in the middle.
    layout()[DimensionInfo::cornerRadius] = 10;
    QImage image = overlay(QRectF(0, 0, 200, 100));
    EXPECT_TRUE(near(colorAt(image, QPointF(0.5, 0.5)), shade));
    EXPECT_TRUE(near(colorAt(image, QPointF(199.5, 99.5)), shade));
    EXPECT_EQ(colorAt(image, QPointF(5, 50)).alpha(), 0);
    EXPECT_EQ(colorAt(image, QPointF(100, 50)).alpha(), 0);

    layout()[DimensionInfo::cornerRadius] = 0;
    layout()[DimensionInfo::labelWidth] = 100;
    layout()[DimensionInfo::labelHeight] = 100;
    // A square label with a 40-point hole: the centre is shaded, a point 25 away from it is clear.
    layout()[DimensionInfo::innerDiameter] = 40;
    image = overlay(QRectF(0, 0, 100, 100));
    EXPECT_TRUE(near(colorAt(image, QPointF(50, 50)), shade));
    EXPECT_EQ(colorAt(image, QPointF(50, 25)).alpha(), 0);

    // A disc in a label taller than it: shaded down to the label's bottom edge.
    layout()[DimensionInfo::innerDiameter] = 0;
    layout()[DimensionInfo::outerDiameter] = 100;
    image = overlay(QRectF(0, 0, 100, 120));
    EXPECT_TRUE(near(colorAt(image, QPointF(1, 1)), shade));
    EXPECT_TRUE(near(colorAt(image, QPointF(1, 118)), shade));
    EXPECT_TRUE(near(colorAt(image, QPointF(99, 118)), shade));
    EXPECT_EQ(colorAt(image, QPointF(50, 60)).alpha(), 0);

    // Printing a single label draws nothing.
    EXPECT_TRUE(recordPage([&] {
                    controller->drawOverlay({0, 0, 100, 120}, {0, 0, 100, 120}, true);
                }).isEmpty());
}

TEST_F(SingleLabelOverlayTest, PostalRegionsShowOnEnvelopesInDesignModeWhenTheCanvasAsks)
{
    makeEnvelope();
    const QRectF V(0, 0, 684, 297);
    // The shading outside the postal regions: grey at 0.7 alpha.
    const QColor grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.7f);
    platform::UserDefaults::standardUserDefaults().setBool(true, "DrawPostalGuidelines");
    LBGraphicView canvas;
    controller->setSelectedGraphicView(&canvas);

    // Preview mode: nothing.
    EXPECT_EQ(callNames(recordPage([&] { controller->drawOverlay(V, V, false); })),
              QStringList({"clip"}));

    controller->switchToDesignMode(nullptr);
    const QImage image = overlay(V);
    EXPECT_TRUE(near(colorAt(image, QPointF(10, 250)), grey)); // outside both regions
    EXPECT_EQ(colorAt(image, QPointF(50, 150)).alpha(), 0);    // the recipient's
    EXPECT_EQ(colorAt(image, QPointF(10, 10)).alpha(), 0);     // the sender's
    EXPECT_TRUE(near(colorAt(image, QPointF(400, 50)), grey)); // beside the sender's
    const QList<PaintCall> texts =
        callsOfKind(recordPage([&] { controller->drawOverlay(V, V, false); }), "text");
    ASSERT_EQ(texts.size(), 2);
    // Each region's caption sits at its bottom: the recipient's below 200, the sender's above 97.
    EXPECT_GT(texts[0].area.y(), 200); // at the bottom of the recipient's region
    EXPECT_LT(texts[1].area.y(), 97);  // at the bottom of the sender's region

    platform::UserDefaults::standardUserDefaults().setBool(false, "DrawPostalGuidelines");
    // Made after the setting is turned off; the case list uses it as the canvas without
    // guidelines, beside `canvas`, made while it was on.
    LBGraphicView plain;
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    // Each case takes away one condition for the regions: the manufacturer, the envelope type,
    // square corners, a guided canvas, or any canvas.
    const Case cases[] = {
        {"a label-printer roll", [&] { layout()[DimensionInfo::paperManufacturer] = "DYMO"; }},
        {"a label sheet",
         [&] { layout()[DimensionInfo::labelType] = DimensionInfo::HorizontalLabel; }},
        {"rounded corners", [&] { layout()[DimensionInfo::cornerRadius] = 10; }},
        {"a canvas without guidelines", [&] { controller->setSelectedGraphicView(&plain); }},
        {"no canvas", [&] { controller->setSelectedGraphicView(nullptr); }},
    };
    for (const Case& c : cases) {
        // The envelope, square corners and the guided canvas are restored first, so the case's
        // single change is what removes the regions.
        makeEnvelope();
        layout()[DimensionInfo::cornerRadius] = 0;
        controller->setSelectedGraphicView(&canvas);
        c.change();
        EXPECT_EQ(colorAt(overlay(V), QPointF(10, 250)).alpha(), 0) << c.what;
        EXPECT_TRUE(callsOfKind(recordPage([&] { controller->drawOverlay(V, V, false); }), "text")
                        .isEmpty())
            << c.what;
    }
}
