// Attribute changes: every setter's undo, redo and announcement, the bounds rules and the
// handle-drag bracket.

#include "GraphicTestSupport.h"

#include "graphics/LBProcessState.h"
#include "platform/core/TextForms.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Wraps platform::stringFromRect so that rectangles become part of the comparable state text
// instead of being compared with floating-point equality one by one.
QString rectText(const QRectF& r)
{
    return platform::stringFromRect(r);
}

QString fillImageText(const LBGraphic& g)
{
    // Zero and false defaults mean that a getter which leaves an out value unwritten still yields
    // fixed text, not an indeterminate value.
    double rotation = 0, shapeRotation = 0;
    bool h = false, v = false, shapeH = false, shapeV = false;
    g.getFillImageRotation(&rotation, &h, &v);
    g.getOrigShapeRotation(&shapeRotation, &shapeH, &shapeV);
    return QStringLiteral("fill image %1 %2 %3%4%5 shape %6%7%8")
        .arg(g.fillImageScaling())
        .arg(g.fillImageTransparency())
        .arg(rotation)
        .arg(h)
        .arg(v)
        .arg(shapeRotation)
        .arg(shapeH)
        .arg(shapeV);
}

// Joins the image crop rectangle and the shape crop rectangle into one string, so a change to
// either one changes the state text.
QString cropText(const LBGraphic& g)
{
    QRectF image, shape;
    g.getCropImageBounds(&image, &shape);
    return rectText(image) + rectText(shape);
}

// Everything the setters of the table can change, as one comparable text.
QString state(const LBGraphic& g)
{
    // shadowInfo returns the shadow type and fills the four out values and the colour; they start
    // at zero for the same reason as in fillImageText.
    qint64 height = 0, radius = 0, azimuth = 0;
    double alpha = 0;
    QColor shadowColor;
    const qint64 shadowType = g.shadowInfo(&height, &radius, &azimuth, &alpha, &shadowColor);
    // The pattern is read at indices 0 to 3 below, and lineDashCount is added after a slash, so a
    // change to any length or to the count alone changes the text.
    const auto dash = g.getLineDashPattern();
    // The order of the parts is fixed, so two snapshots are equal only when every listed attribute
    // agrees; an attribute left out here could change without any row in the table noticing.
    QStringList parts = {
        rectText(g.bounds()),
        rectText(g.groupBounds()),
        platform::stringFromPoint(g.visiblePageOrigin()),
        QString::number(g.fillType()),
        g.fillColor().name(QColor::HexArgb),
        g.fillColor1().name(QColor::HexArgb),
        g.strokeColor().isValid() ? g.strokeColor().name(QColor::HexArgb) : QStringLiteral("nil"),
        g.drawsStroke() ? QStringLiteral("stroke") : QStringLiteral("no stroke"),
        QString::number(g.strokeLineWidth()),
        QStringLiteral("%1 %2 %3 %4/%5")
            .arg(dash[0])
            .arg(dash[1])
            .arg(dash[2])
            .arg(dash[3])
            .arg(g.lineDashCount()),
        QString::number(g.graphicAlpha()),
        QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(shadowType)
            .arg(height)
            .arg(radius)
            .arg(azimuth)
            .arg(alpha)
            .arg(shadowColor.name()),
        g.flippedHorizontally() ? QStringLiteral("H") : QStringLiteral("-"),
        g.flippedVertically() ? QStringLiteral("V") : QStringLiteral("-"),
        QString::number(g.rotation()),
        QStringLiteral("gradient %1 %2 %3")
            .arg(g.gradientAngle())
            .arg(g.gradientCenter())
            .arg(g.gradientCenterSize()),
        QStringLiteral("lock %1 group %2/%3 constrain %4")
            .arg(g.locked())
            .arg(g.isGrouped())
            .arg(g.groupedChildrenCount())
            .arg(g.constrainProportions()),
        // (The size ratio is left out: it is a plain record of the bounds' shape that
        // becoming or leaving a placeholder takes.)
        QStringLiteral("placeholder %1 %2 '%3' %4 %5 %6 %7 %8 %9 %10 %11")
            .arg(g.isPlaceholder())
            .arg(g.drawsPlaceholderText())
            .arg(g.placeholderLabel())
            .arg(g.placeholderLabelPosition())
            .arg(g.placeholderLabelIsVertical())
            .arg(g.placeholderTypeString())
            .arg(g.hidePlaceholderOutline())
            .arg(g.placeholderColor().name())
            .arg(g.placeholderPatternIndex())
            .arg(g.placeholderImageIndex())
            .arg(g.placeholderLabelColor().name()),
        QStringLiteral("reflection %1 %2 %3 %4 %5")
            .arg(g.reflectionEnabled())
            .arg(g.reflectionTransparency())
            .arg(g.reflectionHeight())
            .arg(g.reflectionHOffset())
            .arg(g.reflectionVOffset()),
        QStringLiteral("adjust %1 %2 %3 %4 %5 %6")
            .arg(g.brightness())
            .arg(g.contrast())
            .arg(g.hue())
            .arg(g.saturation())
            .arg(g.sharpness())
            .arg(g.exposure()),
        fillImageText(g),
        QStringLiteral("mask %1").arg(g.colorMaskType()),
        cropText(g),
        g.imageFilePathOfType(LBGraphic::ObjectMaskType),
        QStringLiteral("maskImage %1").arg(g.maskImage().width()),
        QStringLiteral("effects %1").arg(g.numEffects()),
        QString::number(g.groupRotation()),
        QString::number(g.zoomFactor()),
        QStringLiteral("%1@%2").arg(g.effectLocationKnobType()).arg(g.effectIndexForEffectKnob()),
        g.hidden() ? QStringLiteral("hidden") : QStringLiteral("shown"),
    };
    // The separator keeps neighbouring parts from running together, so two different states cannot
    // join into the same text.
    return parts.join(QStringLiteral(" | "));
}

// One row of the setter table: the change applied to the fixture graphic and what the test expects
// that change to do to the undo stack and to notifications.
struct SetterCase
{
    // Also becomes the gtest parameter name through the naming lambda at the end of
    // INSTANTIATE_TEST_SUITE_P, so it must be unique and use only letters, digits or underscores.
    const char* name;
    // Runs once inside a document step, and a second time when sameValue is not negative, so it
    // must set the same absolute value on each call.
    std::function<void(LBGraphic&)> change;
    bool undoable;  // records its inverse
    bool announces; // posts LBGraphicDidChange
    // Setting the value it already has: 1 records nothing, 0 records a step, -1 does not
    // apply (the change is relative).
    int sameValue;
};

// gtest finds this overload by argument-dependent lookup in this anonymous namespace and prints
// the row name in failure messages instead of the struct's raw bytes.
void PrintTo(const SetterCase& c, std::ostream* os)
{
    *os << c.name;
}

class SetterTable : public ::testing::TestWithParam<SetterCase>
{
protected:
    // The bounds are set before setDocument, so these steps stay out of doc's undo stack; the
    // canUndo check after each change relies on that for rows marked as not undoable.
    void SetUp() override
    {
        graphic = std::make_shared<LBGraphic>();
        graphic->setBounds(QRectF(10, 20, 30, 40));
        graphic->setGroupBounds(QRectF(0, 0, 100, 100));
        graphic->setDocument(&doc);
    }

    // Declared before graphic, so graphic is destroyed first and its document pointer is still
    // valid while it is torn down.
    RecordingDocument doc;
    std::shared_ptr<LBGraphic> graphic;
};

TEST_P(SetterTable, UndoRedoAndAnnouncementAsTheTableSays)
{
    const SetterCase& c = GetParam();
    // Created before the change, so it counts only the posts that the row's change and its repeat
    // cause.
    NotificationCounter changes(LBGraphicDidChange, graphic.get());
    const QString before = state(*graphic);

    // The change runs inside doc.step, so whatever it registers for undo forms the step that the
    // single undo() below has to take back.
    doc.step([&] { c.change(*graphic); });
    const QString after = state(*graphic);
    // A row whose value equals the fixture's starting value would make every later check vacuous,
    // so the test stops here.
    ASSERT_NE(before, after) << "the change must change something";
    // Compares only whether any post happened, so a setter that posts twice still matches
    // announces == true.
    EXPECT_EQ(changes.count > 0, c.announces);
    EXPECT_EQ(doc.canUndo(), c.undoable);
    // For rows that are not undoable, neither redo nor the same-value behaviour is checked.
    if (!c.undoable)
        return;

    // Undo must restore every attribute in the snapshot, not only the one the setter targets, and
    // redo must reproduce the whole changed state.
    doc.undo();
    EXPECT_EQ(state(*graphic), before);
    doc.redo();
    EXPECT_EQ(state(*graphic), after);

    // The same value again: a setter that ignores it records no step, so undo then goes
    // back to the state before the first change.
    if (c.sameValue < 0)
        return;
    // Reset so that only posts from the repeated call are counted.
    changes.count = 0;
    doc.step([&] { c.change(*graphic); });
    EXPECT_EQ(state(*graphic), after);
    // Only rows marked 1 are checked for silence; rows marked 0 may post again.
    if (c.sameValue == 1) {
        EXPECT_EQ(changes.count, 0);
    }
    // Worked through: with sameValue 1 the stack holds only the first change, so undo returns to
    // before; with 0 the repeat pushed its own step, so undo removes that step and the state stays
    // at after.
    doc.undo();
    EXPECT_EQ(state(*graphic), c.sameValue == 1 ? before : after);
}

// Two dashes with lengths 3 and 1, which the setLineDash row passes with count 2; the fixture's
// default pattern has to differ from this for the row's first assertion to hold.
const LBGraphic::DashPattern dashed = {3, 1, 0, 0};

// Rows that are neither undoable nor announced (setBoundsNoOtherChanges, setVisiblePageOrigin,
// setZoomFactor, setHidden) only show that they change the state. The lock, grouping and most
// placeholder setters record undo without posting. The last argument names each instance after its
// row.
INSTANTIATE_TEST_SUITE_P(
    LBGraphic, SetterTable,
    ::testing::Values(
        SetterCase{"setBounds", [](LBGraphic& g) { g.setBounds(QRectF(1, 2, 3, 4)); }, true,
                   true, 1},
        SetterCase{"setBoundsNoOtherChanges",
                   [](LBGraphic& g) { g.setBoundsNoOtherChanges(QRectF(1, 2, 3, 4)); }, false,
                   false, 0},
        SetterCase{"setVisiblePageOrigin",
                   [](LBGraphic& g) { g.setVisiblePageOrigin(QPointF(5, 6)); }, false, false,
                   0},
        SetterCase{"setFillType", [](LBGraphic& g) { g.setFillType(2); }, true, true, 1},
        SetterCase{"setFillColor", [](LBGraphic& g) { g.setFillColor(Qt::red); }, true, true,
                   1},
        SetterCase{"setFillColor1", [](LBGraphic& g) { g.setFillColor1(Qt::red); }, true, true,
                   1},
        SetterCase{"setDrawsStroke", [](LBGraphic& g) { g.setDrawsStroke(false); }, true, true,
                   1},
        SetterCase{"setStrokeColor", [](LBGraphic& g) { g.setStrokeColor(Qt::red); }, true,
                   true, 1},
        SetterCase{"setStrokeLineWidth", [](LBGraphic& g) { g.setStrokeLineWidth(3); }, true,
                   true, 1},
        SetterCase{"setLineDash", [](LBGraphic& g) { g.setLineDash(dashed, 2); }, true, true,
                   1},
        SetterCase{"setGraphicAlpha", [](LBGraphic& g) { g.setGraphicAlpha(0.5); }, true, true,
                   0},
        SetterCase{"setShadowInfo",
                   [](LBGraphic& g) { g.setShadowInfo(1, 4, 5, 180, 0.5, Qt::blue); }, true,
                   true, 0},
        SetterCase{"setFlippedHorizontally",
                   [](LBGraphic& g) { g.setFlippedHorizontally(true); }, true, true, 1},
        SetterCase{"setFlippedVertically", [](LBGraphic& g) { g.setFlippedVertically(true); },
                   true, true, 1},
        SetterCase{"setRotation", [](LBGraphic& g) { g.setRotation(30); }, true, true, 1},
        SetterCase{"setGroupRotation", [](LBGraphic& g) { g.setGroupRotation(15); }, true, true,
                   1},
        SetterCase{"setZoomFactor", [](LBGraphic& g) { g.setZoomFactor(2); }, false, false,
                   0},
        SetterCase{"setEffectLocationKnobType",
                   [](LBGraphic& g) { g.setEffectLocationKnobType(2, 1); }, true, false, 0},
        SetterCase{"setHidden", [](LBGraphic& g) { g.setHidden(true); }, false, false, 0},
        SetterCase{"moveBy", [](LBGraphic& g) { g.moveBy(QPointF(5, -5)); }, true, true, -1},
        SetterCase{"setXPosition", [](LBGraphic& g) { g.setXPosition(50); }, true, true, 1},
        SetterCase{"setYPosition", [](LBGraphic& g) { g.setYPosition(50); }, true, true, 1},
        SetterCase{"setWidth", [](LBGraphic& g) { g.setWidth(50); }, true, true, 1},
        SetterCase{"setHeight", [](LBGraphic& g) { g.setHeight(50); }, true, true, 1},
        SetterCase{"makeNaturalSize", [](LBGraphic& g) { g.makeNaturalSize(); }, true, true,
                   1},
        // Setters of the other attribute groups follow the same pattern.
        SetterCase{"setGradientAngle", [](LBGraphic& g) { g.setGradientAngle(45); }, true, true,
                   1},
        SetterCase{"setGradientCenter", [](LBGraphic& g) { g.setGradientCenter(0.5); }, true,
                   true, 1},
        SetterCase{"setGradientCenterSize", [](LBGraphic& g) { g.setGradientCenterSize(0.3); },
                   true, true, 1},
        SetterCase{"setLocked", [](LBGraphic& g) { g.setLocked(true); }, true, false, 1},
        SetterCase{"setIsGrouped", [](LBGraphic& g) { g.setIsGrouped(true); }, true, false, 1},
        SetterCase{"setGroupedChildrenCount",
                   [](LBGraphic& g) { g.setGroupedChildrenCount(3); }, true, false, 0},
        SetterCase{"setGroupBounds", [](LBGraphic& g) { g.setGroupBounds(QRectF(1, 1, 5, 5)); },
                   true, true, 1},
        SetterCase{"setConstrainProportions",
                   [](LBGraphic& g) { g.setConstrainProportions(true); }, true, true, 1},
        SetterCase{"setIsPlaceholder", [](LBGraphic& g) { g.setIsPlaceholder(true); }, true,
                   true, 1},
        SetterCase{"setDrawPlaceholderText",
                   [](LBGraphic& g) { g.setDrawPlaceholderText(true); }, true, false, 0},
        SetterCase{"setPlaceholderLabel",
                   [](LBGraphic& g) { g.setPlaceholderLabel(QStringLiteral("Here")); }, true,
                   true, 1},
        SetterCase{"setPlaceholderLabelPosition",
                   [](LBGraphic& g) { g.setPlaceholderLabelPosition(4); }, true, false, 0},
        SetterCase{"setPlaceholderLabelIsVertical",
                   [](LBGraphic& g) { g.setPlaceholderLabelIsVertical(true); }, true, false, 0},
        SetterCase{"setPlaceholderTypeString",
                   [](LBGraphic& g) { g.setPlaceholderTypeString(QStringLiteral("Photo")); },
                   true, false, 0},
        SetterCase{"setHidePlaceholderOutline",
                   [](LBGraphic& g) { g.setHidePlaceholderOutline(true); }, true, false, 0},
        SetterCase{"setPlaceholderColor", [](LBGraphic& g) { g.setPlaceholderColor(Qt::red); },
                   true, false, 0},
        SetterCase{"setPlaceholderPatternIndex",
                   [](LBGraphic& g) { g.setPlaceholderPatternIndex(2); }, true, false, 0},
        SetterCase{"setPlaceholderImageIndex",
                   [](LBGraphic& g) { g.setPlaceholderImageIndex(2); }, true, false, 0},
        SetterCase{"setPlaceholderLabelColor",
                   [](LBGraphic& g) { g.setPlaceholderLabelColor(Qt::red); }, true, false, 0},
        SetterCase{"setReflectionEnabled", [](LBGraphic& g) { g.setReflectionEnabled(true); },
                   true, true, 1},
        SetterCase{"setReflectionTransparency",
                   [](LBGraphic& g) { g.setReflectionTransparency(0.2); }, true, true, 1},
        SetterCase{"setReflectionHeight", [](LBGraphic& g) { g.setReflectionHeight(0.2); }, true,
                   true, 1},
        SetterCase{"setReflectionHOffset", [](LBGraphic& g) { g.setReflectionHOffset(-0.2); },
                   true, true, 1},
        SetterCase{"setReflectionVOffset", [](LBGraphic& g) { g.setReflectionVOffset(0.2); },
                   true, true, 1},
        SetterCase{"setBrightness", [](LBGraphic& g) { g.setBrightness(20); }, true, true, 1},
        SetterCase{"setContrast", [](LBGraphic& g) { g.setContrast(20); }, true, true, 1},
        SetterCase{"setHue", [](LBGraphic& g) { g.setHue(20); }, true, true, 1},
        SetterCase{"setSaturation", [](LBGraphic& g) { g.setSaturation(20); }, true, true, 1},
        SetterCase{"setSharpness", [](LBGraphic& g) { g.setSharpness(-20); }, true, true, 1},
        SetterCase{"setExposure", [](LBGraphic& g) { g.setExposure(20); }, true, true, 1},
        SetterCase{"setFillImageScaling", [](LBGraphic& g) { g.setFillImageScaling(1); }, true,
                   true, 1},
        SetterCase{"setFillImageTransparency",
                   [](LBGraphic& g) { g.setFillImageTransparency(0.5); }, true, true, 1},
        SetterCase{"setFillImageRotation",
                   [](LBGraphic& g) { g.setFillImageRotation(90, true, false); }, true, true, 0},
        SetterCase{"setOrigShapeRotation",
                   [](LBGraphic& g) { g.setOrigShapeRotation(90, false, true); }, true, false,
                   0},
        SetterCase{"setColorMaskType",
                   [](LBGraphic& g) { g.setColorMaskType(2, -1, 3, -1, -1, -1); }, true, true, 1},
        SetterCase{"setCropImageBounds",
                   [](LBGraphic& g) {
                       // Sets the image crop to 80 by 60 and the shape crop to 40 by 30 at 5,5;
                       // repeating it records another step, as its 0 in the row says.
                       g.setCropImageBounds(QRectF(0, 0, 80, 60), QRectF(5, 5, 40, 30));
                   },
                   true, false, 0},
        SetterCase{"setImageFilePath",
                   [](LBGraphic& g) {
                       // Stored under ObjectMaskType, the same type that state() reads back with
                       // imageFilePathOfType.
                       g.setImageFilePath(QStringLiteral("/tmp/a.png"), LBGraphic::ObjectMaskType);
                   },
                   true, false, 0},
        SetterCase{"setMaskImage",
                   [](LBGraphic& g) { g.setMaskImage(QImage(3, 2, QImage::Format_ARGB32)); },
                   true, false, 0},
        SetterCase{"addEffect",
                   [](LBGraphic& g) {
                       // Marked -1 because each call adds another effect, which state() sees
                       // through numEffects, so a repeat is never the same value.
                       g.addEffect(8, 65535, 10, 0, 0, 0, 0, QPointF(4294967295.0, 0), QPointF(),
                                   QPointF(), QPointF(), QColor(), false);
                   },
                   true, true, -1}),
    [](const ::testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.name); });

// A graphic left in its default state and attached to doc; each test sets its own starting values,
// mostly inside doc.quietly, which leaves no undo step behind, as the canUndo checks rely on.
class LBGraphicUndo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graphic = std::make_shared<LBGraphic>();
        graphic->setDocument(&doc);
    }

    RecordingDocument doc;
    std::shared_ptr<LBGraphic> graphic;
};

} // namespace

TEST_F(LBGraphicUndo, SameBoundsRecordNothingAndPostNothing)
{
    // The starting bounds are set quietly, and the counter and invalidation count begin after
    // that, so only the repeated call below is measured.
    doc.quietly([&] { graphic->setBounds(QRectF(10, 20, 30, 40)); });
    NotificationCounter changes(LBGraphicDidChange, graphic.get());
    doc.invalidations = 0;
    // An equal rectangle must skip all three effects: the undo step, the announcement and the
    // redraw request.
    doc.step([&] { graphic->setBounds(QRectF(10, 20, 30, 40)); });
    EXPECT_FALSE(doc.canUndo());
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(doc.invalidations, 0);
}

TEST_F(LBGraphicUndo, NarrowBoundsAreRaisedToOnePointAndUndoRestoresTheExactRect)
{
    const QRectF old(10.25, 20.5, 30.125, 0.75); // read back 1.0 high
    // Only the too-small height is raised to 1.0; the fractional x, y and width are kept, so the
    // rule is a minimum, not rounding.
    graphic->setBoundsNoOtherChanges(old);
    EXPECT_EQ(graphic->bounds(), QRectF(10.25, 20.5, 30.125, 1.0));
    // Captured after the raise, so the undo check compares against what was actually stored, not
    // against old.
    const QRectF exact = graphic->bounds();

    NotificationCounter changes(LBGraphicDidChange, graphic.get());
    // The 0.4 width is raised the same way, to 1.0.
    doc.step([&] { graphic->setBounds(QRectF(5, 6, 0.4, 7)); });
    EXPECT_EQ(graphic->bounds(), QRectF(5, 6, 1.0, 7));
    EXPECT_EQ(changes.count, 2); // the old area and the new one
    // One invalidation per announcement: the old area and the new area are each redrawn.
    EXPECT_EQ(doc.invalidations, 2);
    doc.undo();
    // Undo gives back the stored fractional rectangle exactly, not one rounded to whole points.
    EXPECT_EQ(graphic->bounds(), exact);
}

TEST_F(LBGraphicUndo, AHandleDragIsOneUndoStepAndEndsWithANotification)
{
    const QRectF start(10, 10, 50, 50);
    // The graphic is grouped with group bounds set, so the drag also records and restores
    // origGroupBounds.
    doc.quietly([&] {
        graphic->setBounds(start);
        graphic->setIsGrouped(true);
        graphic->setGroupBounds(QRectF(0, 0, 100, 100));
    });
    NotificationCounter changes(LBGraphicDidChange, graphic.get());
    NotificationCounter stops(LBStopBoundsManipulationNotification, graphic.get());
    doc.invalidations = 0;

    // Records the current bounds and group bounds as the originals that stopBoundsManipulation
    // compares against.
    graphic->startBoundsManipulation();
    EXPECT_TRUE(graphic->manipulatingBounds());
    EXPECT_EQ(graphic->origBounds(), start);
    EXPECT_EQ(graphic->origGroupBounds(), QRectF(0, 0, 100, 100));
    // Each mouse event of the drag is an event of its own.
    for (int i = 1; i <= 10; ++i) {
        // At step i the size is 50+i by 50+2i, so at i = 10 the bounds end at 60 by 70 and the
        // group bounds at 110 by 100, the values checked after the loop.
        doc.step([&] {
            graphic->setBounds(QRectF(10, 10, 50 + i, 50 + 2 * i));
            graphic->setGroupBounds(QRectF(0, 0, 100 + i, 100));
        });
    }
    // None of the ten steps records undo, posts or asks for a redraw while the drag is in
    // progress.
    EXPECT_FALSE(doc.canUndo());
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(doc.invalidations, 0);
    EXPECT_EQ(graphic->bounds(), QRectF(10, 10, 60, 70));

    // Stopping inside a step turns the whole drag into one undo step, from the recorded originals
    // to the final rectangles.
    doc.step([&] { graphic->stopBoundsManipulation(); });
    EXPECT_FALSE(graphic->manipulatingBounds());
    EXPECT_EQ(stops.count, 1);
    EXPECT_EQ(graphic->bounds(), QRectF(10, 10, 60, 70));
    EXPECT_EQ(graphic->groupBounds(), QRectF(0, 0, 110, 100));

    doc.undo();
    EXPECT_EQ(graphic->bounds(), start);
    EXPECT_EQ(graphic->groupBounds(), QRectF(0, 0, 100, 100));
    // A single undo empties the stack, so the ten intermediate sizes left no steps of their own.
    EXPECT_FALSE(doc.canUndo());
    doc.redo();
    EXPECT_EQ(graphic->bounds(), QRectF(10, 10, 60, 70));
    EXPECT_EQ(graphic->groupBounds(), QRectF(0, 0, 110, 100));
}

TEST_F(LBGraphicUndo, StoppingWithoutADragPostsButRecordsNothing)
{
    NotificationCounter stops(LBStopBoundsManipulationNotification, graphic.get());
    // Stopping without a start still posts the stop notification, but it has no originals to
    // differ from, so nothing is recorded.
    doc.step([&] { graphic->stopBoundsManipulation(); });
    EXPECT_EQ(stops.count, 1);
    EXPECT_FALSE(doc.canUndo());

    // A drag that ends where it started records nothing either.
    graphic->startBoundsManipulation();
    // These calls run outside doc.step and end on origBounds, so stopping finds no difference from
    // the originals and records nothing.
    graphic->setBounds(QRectF(3, 3, 3, 3));
    graphic->setBounds(graphic->origBounds());
    doc.step([&] { graphic->stopBoundsManipulation(); });
    EXPECT_EQ(stops.count, 2);
    EXPECT_FALSE(doc.canUndo());
}

TEST_F(LBGraphicUndo, NegativeStrokeWidthTurnsTheStrokeOff)
{
    // The starting width 4 with the stroke on gives undo something to restore.
    doc.quietly([&] { graphic->setStrokeLineWidth(4); });
    doc.invalidations = 0;
    // A negative width switches the stroke off and stores a width of zero instead of the negative
    // value.
    doc.step([&] { graphic->setStrokeLineWidth(-2); });
    EXPECT_FALSE(graphic->drawsStroke());
    EXPECT_EQ(graphic->strokeLineWidth(), 0.0);
    // Narrower: the old outline is erased before the change is announced.
    EXPECT_GE(doc.invalidations, 2);
    // Undo brings back both the width and the stroke flag, so both belong to the same step.
    doc.undo();
    EXPECT_EQ(graphic->strokeLineWidth(), 4.0);
    EXPECT_TRUE(graphic->drawsStroke());

    // NaN is handled like a negative width: the width becomes zero and the stroke goes off.
    doc.step([&] { graphic->setStrokeLineWidth(std::nan("")); });
    EXPECT_EQ(graphic->strokeLineWidth(), 0.0);
    EXPECT_FALSE(graphic->drawsStroke());
}

TEST_F(LBGraphicUndo, StrokeColourDecidesTheStrokeEvenWhenUnchanged)
{
    // An invalid colour turns the stroke off and is itself stored as invalid; undo restores the
    // default black stroke that is drawn.
    doc.step([&] { graphic->setStrokeColor(QColor()); });
    EXPECT_FALSE(graphic->drawsStroke());
    EXPECT_FALSE(graphic->strokeColor().isValid());
    doc.undo();
    EXPECT_TRUE(graphic->drawsStroke());
    EXPECT_EQ(graphic->strokeColor(), QColor(Qt::black));

    // The same colour records no colour step, but still turns the stroke on.
    doc.undoManager()->removeAllActions();
    doc.quietly([&] { graphic->setDrawsStroke(false); });
    // Black equals the stored colour, yet the call still switches the stroke back on.
    doc.step([&] { graphic->setStrokeColor(QColor(Qt::black)); });
    EXPECT_TRUE(graphic->drawsStroke());
    doc.undo();
    EXPECT_FALSE(graphic->drawsStroke());
    EXPECT_EQ(graphic->strokeColor(), QColor(Qt::black));
    // One undo empties the stack, so switching the stroke on and the unchanged colour together
    // made a single step.
    EXPECT_FALSE(doc.canUndo());
}

// A colour chosen for a graphic without outline draws its outline; undoing takes back both.
TEST_F(LBGraphicUndo, AStrokeColourUndoneLeavesNoOutlineWhereThereWasNone)
{
    doc.quietly([&] { graphic->setDrawsStroke(false); });
    // The new colour also switches the stroke on; undo and redo move the colour and the stroke
    // flag together.
    doc.step([&] { graphic->setStrokeColor(QColor(Qt::red)); });
    EXPECT_TRUE(graphic->drawsStroke());
    doc.undo();
    EXPECT_FALSE(graphic->drawsStroke());
    EXPECT_EQ(graphic->strokeColor(), QColor(Qt::black));
    doc.redo();
    EXPECT_TRUE(graphic->drawsStroke());
    EXPECT_EQ(graphic->strokeColor(), QColor(Qt::red));
}

TEST_F(LBGraphicUndo, DrawsStrokeRedrawsBeforeClearingAndAfterSetting)
{
    NotificationCounter changes(LBGraphicDidChange, graphic.get());
    // Starts at -1 so that a missing announcement shows up as -1 rather than as a stroke value.
    int strokeWhenAnnounced = -1;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        LBGraphicDidChange, graphic.get(),
        [&](const platform::Notification&) { strokeWhenAnnounced = graphic->drawsStroke(); });
    doc.step([&] { graphic->setDrawsStroke(false); });
    // When clearing, the announcement comes while drawsStroke still reads true, so listeners
    // redraw the outline that is about to vanish.
    EXPECT_EQ(strokeWhenAnnounced, 1);
    doc.step([&] { graphic->setDrawsStroke(true); });
    // When setting, the announcement comes after the flag is already true.
    EXPECT_EQ(strokeWhenAnnounced, 1);
    EXPECT_EQ(changes.count, 2);
}

TEST_F(LBGraphicUndo, DashUndoRestoresLengthsAndCount)
{
    // Starting pattern 3,1 with count 2; the step to 1,1 below is undone to check that lengths and
    // count come back together.
    doc.quietly([&] { graphic->setLineDash({3, 1, 0, 0}, 2); });
    doc.step([&] { graphic->setLineDash({1, 1, 0, 0}, 2); });
    doc.undo();
    EXPECT_EQ(graphic->getLineDashPattern(), (LBGraphic::DashPattern{3, 1, 0, 0}));
    EXPECT_EQ(graphic->lineDashCount(), 2);

    // Lengths past the count still count as a change.
    doc.step([&] { graphic->setLineDash({3, 1, 9, 0}, 2); });
    EXPECT_TRUE(doc.canUndo());

    doc.quietly([&] { graphic->setStrokeLineWidth(2); });
    // The drawing pattern is each stored length times the line width of 2: 3,1,9,0 becomes
    // 6,2,18,0, including the length beyond the count.
    EXPECT_EQ(graphic->getLineDashPatternForDrawing(), (LBGraphic::DashPattern{6, 2, 18, 0}));
}

TEST_F(LBGraphicUndo, FillTypeIsKeptToThreeBits)
{
    doc.step([&] { graphic->setFillType(3); });
    EXPECT_EQ(graphic->fillType(), 3);
    // Only the low three bits are kept: 9 is binary 1001, whose low bits 001 give 1.
    doc.step([&] { graphic->setFillType(9); });
    EXPECT_EQ(graphic->fillType(), 1);
    doc.undo();
    EXPECT_EQ(graphic->fillType(), 3);
}

TEST_F(LBGraphicUndo, EqualColoursCountAsUnchanged)
{
    // Colours are compared by value, so black built from float components equals the default fill
    // colour and white built from integers equals the default second fill colour, and neither
    // records a step.
    doc.step([&] { graphic->setFillColor(QColor::fromRgbF(0, 0, 0)); });
    EXPECT_FALSE(doc.canUndo());
    doc.step([&] { graphic->setFillColor1(QColor(255, 255, 255)); });
    EXPECT_FALSE(doc.canUndo());
}

TEST_F(LBGraphicUndo, DidChangeIsSilentWhileTheReflectionIsBuilt)
{
    NotificationCounter changes(LBGraphicDidChange, graphic.get());
    // While the flag is set, didChange neither posts nor asks the document to redraw.
    graphic->setLoadingReflection(true);
    graphic->didChange();
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(doc.invalidations, 0);
    graphic->setLoadingReflection(false);
    graphic->didChange();
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(doc.invalidations, 1);
    // After the flag is cleared, the single redraw request names this graphic.
    EXPECT_EQ(doc.lastInvalidated, graphic.get());
}

TEST_F(LBGraphicUndo, DidChangeDropsTheReflectionUnlessGraphicsAreDraggedOut)
{
    const auto picture = fakeImage();
    graphic->setReflectionImage(picture);
    // The flag is process-wide, so it is set back to false before the test ends; left set, it
    // would also keep later tests' pictures alive.
    LBProcessState::setDraggingOut(true);
    graphic->didChange();
    EXPECT_EQ(graphic->reflectionImage(), picture);
    LBProcessState::setDraggingOut(false);
    graphic->didChange();
    // Outside a drag-out, didChange drops the cached reflection image.
    EXPECT_EQ(graphic->reflectionImage(), nullptr);
}

TEST_F(LBGraphicUndo, RefreshRedrawsWithoutAnnouncing)
{
    NotificationCounter changes(LBGraphicDidChange, graphic.get());
    // Both argument values ask for one redraw each, and neither posts LBGraphicDidChange.
    graphic->refreshGraphic(true);
    graphic->refreshGraphic(false);
    EXPECT_EQ(doc.invalidations, 2);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(LBGraphicUndo, ShadowValuesKeepUnchangedOnesAndBuildTheDrawingShadow)
{
    // The -1 values and the invalid colour keep the stored defaults, which the reads below show
    // are height 3, radius 3, alpha 0.25 and black.
    doc.step([&] { graphic->setShadowInfo(1, -1, -1, 400, -1.0, QColor()); });
    qint64 height = 0, radius = 0, azimuth = 0;
    double alpha = 0;
    QColor color;
    EXPECT_EQ(graphic->shadowInfo(&height, &radius, &azimuth, &alpha, &color), 1);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(radius, 3);
    EXPECT_EQ(azimuth, 40); // 360 is taken off once
    EXPECT_EQ(alpha, 0.25);
    EXPECT_EQ(color, QColor(Qt::black));

    // Type -1 keeps type 1; only height, radius, azimuth and alpha change.
    doc.step([&] { graphic->setShadowInfo(-1, 4, 2, 90, 0.5, QColor()); });
    ASSERT_TRUE(graphic->shadow().has_value());
    // Azimuth 90 points the offset down the y-up shadow space: below the graphic.
    EXPECT_NEAR(graphic->shadow()->offset.width(), 0.0, 1e-4);
    // The offset is the height of 4 taken along azimuth 90, which gives x about 0 and y -4, and
    // the blur equals the radius of 2.
    EXPECT_NEAR(graphic->shadow()->offset.height(), -4.0, 1e-4);
    EXPECT_EQ(graphic->shadow()->blurRadius, 2.0);
    EXPECT_NEAR(graphic->shadow()->color.alphaF(), 0.5, 1e-3);

    // The shadow keeps its size on the page when the zoom changes.
    graphic->setZoomFactor(2);
    // Offset and blur scale with the zoom factor: -4 times 2 gives -8, and 2 times 2 gives 4.
    EXPECT_NEAR(graphic->shadow()->offset.height(), -8.0, 1e-4);
    EXPECT_EQ(graphic->shadow()->blurRadius, 4.0);

    doc.undo();
    // The colour out pointer may be null here; the first undo returns to the values of the first
    // step.
    EXPECT_EQ(graphic->shadowInfo(&height, &radius, &azimuth, &alpha, nullptr), 1);
    EXPECT_EQ(QList<qint64>({height, radius, azimuth}), QList<qint64>({3, 3, 40}));
    doc.undo();
    EXPECT_EQ(graphic->shadowType(), 0);
}

TEST_F(LBGraphicUndo, ShadowThatShrinksErasesItsOldAreaFirst)
{
    // The base shadow is 10, 10, 90, 0.25; each case below starts from where the previous case
    // left off, not from this base.
    doc.quietly([&] { graphic->setShadowInfo(1, 10, 10, 90, 0.25, QColor()); });
    struct Case
    {
        qint64 type, height, radius, azimuth;
        int expectedInvalidations; // didChange always redraws once
    } cases[] = {
        {1, 12, 12, -1, 1},  // larger: covered by the announcement
        {1, 5, -1, -1, 2},   // lower
        {1, -1, 4, -1, 2},   // less blur
        {1, -1, -1, 180, 2}, // turned
        {0, -1, -1, -1, 2},  // gone
    };
    // Passing -1 keeps a value and -1.0 keeps the alpha, so each case changes only the fields it
    // names.
    for (const Case& c : cases) {
        doc.invalidations = 0;
        doc.quietly(
            [&] { graphic->setShadowInfo(c.type, c.height, c.radius, c.azimuth, -1.0, QColor()); });
        // The case's values are streamed with the message so a failure shows which case it was.
        EXPECT_EQ(doc.invalidations, c.expectedInvalidations)
            << c.type << " " << c.height << " " << c.radius << " " << c.azimuth;
    }
}

TEST_F(LBGraphicUndo, RotationDropsPicturesEvenWhenUnchanged)
{
    // ProbeGraphic exposes _cachedCIImage, so the test can see whether setRotation dropped the
    // cached picture.
    auto probe = std::make_shared<ProbeGraphic>();
    probe->setDocument(&doc);
    doc.quietly([&] { probe->setRotation(30); });
    probe->_cachedCIImage = QImage(2, 2, QImage::Format_ARGB32_Premultiplied);
    NotificationCounter changes(LBGraphicDidChange, probe.get());
    // The same angle drops the cached picture but records no step and posts nothing.
    doc.step([&] { probe->setRotation(30); });
    EXPECT_TRUE(probe->_cachedCIImage.isNull());
    EXPECT_FALSE(doc.canUndo());
    EXPECT_EQ(changes.count, 0);

    // Angles are stored as given.
    doc.step([&] { probe->setRotation(400); });
    EXPECT_EQ(probe->rotation(), 400.0);
}

TEST_F(LBGraphicUndo, PicturesSurviveWhileGraphicsAreDraggedOut)
{
    auto probe = std::make_shared<ProbeGraphic>();
    probe->_cachedCIImage = QImage(2, 2, QImage::Format_ARGB32_Premultiplied);
    LBProcessState::setDraggingOut(true);
    // While graphics are dragged out, neither the brightness nor the rotation change clears the
    // cached picture; this probe has no document attached.
    probe->setBrightness(20);
    probe->setRotation(10);
    EXPECT_FALSE(probe->_cachedCIImage.isNull());
    LBProcessState::setDraggingOut(false);
    probe->setBrightness(30);
    // Once the flag is cleared, a brightness change drops the picture again.
    EXPECT_TRUE(probe->_cachedCIImage.isNull());
}

TEST_F(LBGraphicUndo, GroupingSetters)
{
    // The count records a step even when it does not change.
    doc.step([&] { graphic->setGroupedChildrenCount(0); });
    EXPECT_TRUE(doc.canUndo());

    // Leaving a group folds the group's rotation into the graphic's own.
    doc.quietly([&] {
        graphic->setRotation(10);
        graphic->setIsGrouped(true);
        graphic->setGroupRotation(30);
    });
    // The group rotation is folded in: 10 plus 30 gives a rotation of 40, and the group rotation
    // goes to 0; undo restores all three values and the grouped flag.
    doc.step([&] { graphic->setIsGrouped(false); });
    EXPECT_EQ(graphic->rotation(), 40.0);
    EXPECT_EQ(graphic->groupRotation(), 0.0);
    doc.undo();
    EXPECT_TRUE(graphic->isGrouped());
    EXPECT_EQ(graphic->rotation(), 10.0);
    EXPECT_EQ(graphic->groupRotation(), 30.0);

    // During a handle drag the group bounds are stored without undo or announcement.
    NotificationCounter changes(LBGraphicDidChange, graphic.get());
    doc.undoManager()->removeAllActions();
    // The drag is never stopped here; the test checks only the group bounds stored during it.
    graphic->startBoundsManipulation();
    doc.step([&] { graphic->setGroupBounds(QRectF(1, 1, 9, 9)); });
    EXPECT_EQ(graphic->groupBounds(), QRectF(1, 1, 9, 9));
    EXPECT_FALSE(doc.canUndo());
    EXPECT_EQ(changes.count, 0);
}

TEST_F(LBGraphicUndo, BecomingAPlaceholderRecordsTheSizeRatio)
{
    doc.quietly([&] { graphic->setBounds(QRectF(0, 0, 200, 100)); });
    // The size ratio is width over height at this moment: 200 over 100 gives 2.0.
    doc.step([&] { graphic->setIsPlaceholder(true); });
    EXPECT_EQ(graphic->placeholderSizeRatio(), 2.0);
    doc.quietly([&] { graphic->setBounds(QRectF(0, 0, 100, 100)); });
    // Undoing becomes leaving the placeholder, which records the ratio of the current 100 by 100
    // bounds, 1.0, not the earlier 2.0.
    doc.undo();
    EXPECT_FALSE(graphic->isPlaceholder());
    EXPECT_EQ(graphic->placeholderSizeRatio(), 1.0);
}

TEST_F(LBGraphicUndo, BoundsWithoutOtherChangesCarryTheGroupOrigin)
{
    doc.quietly([&] {
        graphic->setBounds(QRectF(10, 10, 20, 20));
        graphic->setIsGrouped(true);
        graphic->setGroupBounds(QRectF(0, 0, 100, 100));
    });
    // The move by +5 and -5 is carried over to the group origin (0,0 becomes 5,-5) while the group
    // size stays 100; the 0.5 width is raised to 1, and no undo step is recorded.
    graphic->setBoundsNoOtherChanges(QRectF(15, 5, 0.5, 30));
    EXPECT_EQ(graphic->bounds(), QRectF(15, 5, 1, 30));
    EXPECT_EQ(graphic->groupBounds(), QRectF(5, -5, 100, 100));
    EXPECT_FALSE(doc.canUndo());
}

TEST_F(LBGraphicUndo, GroupedMoveMovesBothRectangles)
{
    doc.quietly([&] {
        graphic->setBounds(QRectF(10, 10, 20, 20));
        graphic->setIsGrouped(true);
        graphic->setGroupBounds(QRectF(0, 0, 100, 100));
    });
    // A grouped graphic moves its own bounds and its group bounds by the same offset, in one
    // undoable step.
    doc.step([&] { graphic->moveBy(QPointF(5, 7)); });
    EXPECT_EQ(graphic->bounds(), QRectF(15, 17, 20, 20));
    EXPECT_EQ(graphic->groupBounds(), QRectF(5, 7, 100, 100));
    doc.undo();
    EXPECT_EQ(graphic->bounds(), QRectF(10, 10, 20, 20));
    EXPECT_EQ(graphic->groupBounds(), QRectF(0, 0, 100, 100));
}

TEST_F(LBGraphicUndo, RoundsRectanglesToWholePoints)
{
    // Each of x, y, width and height is rounded on its own, with halves going up: 1.5 gives 2,
    // 2.49 gives 2, 3.5 gives 4 and -0.5 gives 0. Rounding the edges instead would give width 3
    // here. Sizes that are zero or negative are not raised to one point.
    EXPECT_EQ(LBGraphic::roundRectToIntegerBoundaries(QRectF(1.5, 2.49, 3.5, -0.5)),
              QRectF(2, 2, 4, 0));
    // Negative values follow the same rule: -1.5 gives -1, -2.6 gives -3 and 0.49 gives 0.
    EXPECT_EQ(LBGraphic::roundRectToIntegerBoundaries(QRectF(-1.5, -2.6, 0.49, 10)),
              QRectF(-1, -3, 0, 10));
}
