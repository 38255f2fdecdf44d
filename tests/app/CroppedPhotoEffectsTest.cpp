// A photo with adjustments and an effect cropped into a shape with Arrange > Crop with
// Shape: the processed photo fills the shape and nothing of it lies outside the shape, on
// the canvas and in a pasted copy.

#include "ProgramFixture.h"

#include "graphics/LBGraphic.h"
#include "shapes/LBStar.h"

#include <QPainterPath>
#include <QTransform>

namespace {

// How many pixels of `area` (canvas pixels) lie inside the path (`inside`) or outside it,
// their centres more than 2 pixels from its edge (where the edge's smoothing blends the
// two), and show what `wanted` wants.
template <typename Wanted>
int countPixels(const QImage& picture, const QPainterPath& path, const QRect& area, bool inside,
                Wanted wanted)
{
    QPainterPathStroker stroker;
    stroker.setWidth(4.0);
    const QPainterPath edge = stroker.createStroke(path);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            if (path.contains(centre) == inside && !edge.contains(centre)
                && wanted(picture.pixelColor(x, y)))
                ++count;
        }
    }
    return count;
}

bool isPage(const QColor& c)
{
    return c.red() > 235 && c.green() > 235 && c.blue() > 235;
}

bool isStarFill(const QColor& c)
{
    return c.green() > 150 && c.red() < 100 && c.blue() < 100;
}

class CroppedPhotoEffects : public ProgramFixture
{
protected:
    // A design of a green star over a blue photo greyed and brightened, with a twirl.
    void openPhotoAndStar()
    {
        LBDocument design;
        auto photo = std::make_shared<LBImage>();
        // At 288 dpi: sharper than the canvas shows it.
        QImage pixels(640, 480, QImage::Format_RGB32);
        pixels.fill(Qt::blue);
        photo->setImage(platform::Image::fromBitmap(pixels, QSizeF(160, 120)),
                        LBGraphic::FillImageType);
        photo->setBounds(QRectF(20, 12, 160, 120));
        photo->setSaturation(-100);
        photo->setBrightness(40);
        const QPointF byDefault(LBGraphic::DefaultEffectLocationX, 0);
        const qint64 kind = LBGraphic::DefaultEffectModifier;
        photo->addEffect(16, kind, kind, kind, kind, kind, kind, byDefault, byDefault, byDefault,
                         byDefault, QColor(), false); // Twirl
        auto star = std::make_shared<LBStar>();
        star->setBounds(QRectF(50, 22, 100, 100));
        star->setFillType(1);
        star->setFillColor(Qt::green);
        star->setDrawsStroke(false);
        design.undoManager()->beginUndoGrouping();
        design.insertGraphic(photo, 0, 1);
        design.insertGraphic(star, 0, 1);
        design.undoManager()->endUndoGrouping();
        openDocument(&design);
        enterDesign();
    }

    // The shape on the canvas as the canvas shows it: its outline in canvas pixels and the
    // pixels around it.
    QPainterPath outlineOnCanvas(const LBGraphic& shape) const
    {
        const double z = canvas()->zoomFactor();
        return QTransform::fromScale(z, z).map(shape.bezierPath()->toPainterPath());
    }

    // Checks the shape shows the processed photo: none of its own fill inside its outline,
    // the page untouched outside it.
    void expectPhotoInsideOnly(const LBGraphic& shape)
    {
        ASSERT_TRUE(choose("deselectAll:"));
        const QImage shown = canvas()->grab().toImage();
        const QPainterPath outline = outlineOnCanvas(shape);
        const QRect area = outline.boundingRect().toAlignedRect().adjusted(-12, -12, 12, 12);
        ASSERT_TRUE(QRect(QPoint(0, 0), shown.size()).contains(area));
        const int inside = countPixels(shown, outline, area, true, [](QColor) { return true; });
        EXPECT_EQ(countPixels(shown, outline, area, true, isStarFill), 0)
            << "the shape's own fill shows through the photo";
        EXPECT_GT(countPixels(shown, outline, area, true, [](QColor c) { return !isPage(c); }),
                  inside * 9 / 10)
            << "the photo does not fill the shape";
        EXPECT_EQ(countPixels(shown, outline, area, false, [](QColor c) { return !isPage(c); }), 0)
            << "the photo shows outside the shape";
    }
};

} // namespace

TEST_F(CroppedPhotoEffects, TheProcessedPhotoStaysInsideTheShape)
{
    openPhotoAndStar();
    ASSERT_TRUE(choose("selectAll:"));
    ASSERT_TRUE(choose("cropWithShape:"));
    QTest::keyClick(canvas(), Qt::Key_Return); // finishes the crop
    ASSERT_TRUE(waitFor([this] { return layer().size() == 1 && layer().first()->isImageCrop(); }))
        << "Return did not finish the crop";
    const LBGraphicPtr cropped = layer().first();
    ASSERT_TRUE(cropped->isImageCrop());
    expectPhotoInsideOnly(*cropped);

    // Cut and pasted, it shows the same.
    ASSERT_TRUE(choose("selectAll:"));
    ASSERT_TRUE(choose("cut:"));
    ASSERT_TRUE(choose("paste:"));
    ASSERT_EQ(layer().size(), 1);
    const LBGraphicPtr pasted = layer().first();
    ASSERT_NE(pasted, cropped);
    ASSERT_TRUE(pasted->isImageCrop());
    expectPhotoInsideOnly(*pasted);
}
