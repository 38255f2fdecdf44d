/*
 * Checks FilterImage, a bitmap placed at an origin: any input format becomes premultiplied ARGB32
 * pixels, rendering a rectangle pads with transparency, translation moves the extent, and an
 * infinite image has no finite united extent. YUpFrame maps y-up points, rectangles, transforms
 * and angles onto y-down pixels of a given height.
 */
#include "platform/imaging/FilterImage.h"

#include <QColor>

#include <gtest/gtest.h>

using platform::FilterImage;
using platform::YUpFrame;

TEST(FilterImageTest, AnyBitmapBecomesPremultipliedPixelsAtItsOrigin)
{
    QImage grey(3, 2, QImage::Format_Grayscale8);
    grey.fill(100);
    QImage wide(3, 2, QImage::Format_RGBA64);
    // Premultiplying alpha 128 turns red 255 into 255 × 128 / 255 = 128.
    wide.fill(QColor(255, 0, 0, 128));
    QImage indexed(3, 2, QImage::Format_Indexed8);
    // Index 1 has green 255 at alpha 51, so premultiplied green is 51.
    indexed.setColorTable({qRgba(0, 0, 255, 255), qRgba(0, 255, 0, 51)});
    indexed.fill(1);
    QImage opaque(3, 2, QImage::Format_RGB32);
    opaque.fill(QColor(10, 20, 30));
    const struct
    {
        QImage bitmap;
        QRgb expected;
    } cases[] = {
        {grey, qRgba(100, 100, 100, 255)},
        {wide, qRgba(128, 0, 0, 128)},
        {indexed, qRgba(0, 51, 0, 51)},
        {opaque, qRgba(10, 20, 30, 255)},
    };
    for (const auto& c : cases) {
        const FilterImage image(c.bitmap, QPoint(-4, 7));
        EXPECT_EQ(image.extent(), QRect(-4, 7, 3, 2));
        EXPECT_EQ(image.pixels().format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(image.pixels().pixel(2, 1), c.expected) << c.bitmap.format();
    }
    // A null bitmap, or one with zero width, gives a null image.
    EXPECT_TRUE(FilterImage(QImage()).isNull());
    EXPECT_TRUE(FilterImage(QImage(0, 5, QImage::Format_ARGB32)).isNull());
}

TEST(FilterImageTest, RenderingGivesTransparencyAroundTheExtent)
{
    QImage red(2, 2, QImage::Format_ARGB32_Premultiplied);
    red.fill(qRgba(255, 0, 0, 255));
    const FilterImage image(red, QPoint(5, 5));
    // The rectangle starts one pixel before the origin (5, 5), so pixel (1, 1) is the bitmap's (0,
    // 0) and (3, 2) lies at (7, 6), past the extent ending at 6.
    const QImage around = image.render(QRect(4, 4, 4, 3));
    ASSERT_EQ(around.size(), QSize(4, 3));
    EXPECT_EQ(around.pixel(0, 0), 0u);
    EXPECT_EQ(around.pixel(1, 1), qRgba(255, 0, 0, 255));
    EXPECT_EQ(around.pixel(3, 2), 0u);
    EXPECT_TRUE(image.render(image.extent()) == red);
    EXPECT_TRUE(image.render(QRect()).isNull());

    // Origin (5, 5) plus (-5, 2) gives (0, 7).
    const FilterImage moved = image.translated(QPoint(-5, 2));
    EXPECT_EQ(moved.extent(), QRect(0, 7, 2, 2));
    EXPECT_EQ(moved.render(QRect(0, 7, 1, 1)).pixel(0, 0), qRgba(255, 0, 0, 255));

    QRect united;
    EXPECT_TRUE(FilterImage::unitedExtent(image, moved, &united));
    // The image covers x 5–6, y 5–6, and moved covers x 0–1, y 7–8, so the corners are (0, 5) and
    // (6, 8).
    EXPECT_EQ(united, QRect(QPoint(0, 5), QPoint(6, 8)));
    const FilterImage everywhere = FilterImage::infinite([](const QRect& rect) {
        QImage pixels(rect.size(), QImage::Format_ARGB32_Premultiplied);
        pixels.fill(qRgba(0, 0, 0, 255));
        return pixels;
    });
    // An infinite extent cannot be united into a rectangle, so this gives false.
    EXPECT_FALSE(FilterImage::unitedExtent(image, everywhere, &united));
    EXPECT_TRUE(everywhere.translated(QPoint(3, 3)).isInfinite());
}

TEST(FilterImageTest, YUpFiguresBecomeYDownPixels)
{
    const YUpFrame frame(100);
    // With height 100, y 30 up becomes 100 - 30 = 70 down.
    EXPECT_EQ(frame.point(QPointF(10, 30)), QPointF(10, 70));
    // A rectangle from its lower-left corner: Y0 = H - Y - H'.
    EXPECT_EQ(frame.rect(QRectF(10, 20, 30, 40)), QRectF(10, 40, 30, 40));
    // A quarter turn counter-clockwise (y up) about (50, 50) turns (60, 50) to (50, 60)
    // y-up, which is (50, 40) y-down.
    QTransform turn;
    turn.translate(50, 50).rotate(90).translate(-50, -50);
    const QPointF turned = frame.transform(turn).map(QPointF(60, 50));
    EXPECT_NEAR(turned.x(), 50, 1e-9);
    EXPECT_NEAR(turned.y(), 40, 1e-9);
    // Flipping the y axis reverses the direction of rotation, so the angle changes sign.
    EXPECT_EQ(YUpFrame::angle(0.5), -0.5);
}
