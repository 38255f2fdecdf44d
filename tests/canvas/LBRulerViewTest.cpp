// The canvas's rulers: unit sizes and labels by zoom and unit, every label shown whole, the
// ticks drawn for a dirty range, and the canvas echoing a moving rectangle and clearing
// markers on them.

#include "CanvasTestSupport.h"

#include "PaintRecorder.h"

#include "canvas/LBRulerView.h"

namespace {

// Exposes the protected drawHashMarksAndLabelsInRect so tests can draw a ruler straight into a
// recording device. It also inherits the constructors, so the factory can build one from a scroll
// view and an orientation.
class TestRuler : public LBRulerView
{
public:
    using LBRulerView::drawHashMarksAndLabelsInRect;
    using LBRulerView::LBRulerView;
};

class Rulers : public CanvasTest
{
protected:
    // Each test gets a 2000 by 2000 canvas whose scroll view shows both rulers, and each ruler is
    // a TestRuler.
    Rulers()
    {
        // The factory is set before the rulers are asked for, so the scroll view builds
        // TestRulers; draw() depends on this when it casts a ruler to TestRuler.
        platform::ScrollView::setRulerViewFactory(
            [](platform::ScrollView* scrollView, Qt::Orientation orientation) {
                return new TestRuler(scrollView, orientation);
            });
        scrollView->setHasHorizontalRuler(true);
        scrollView->setHasVerticalRuler(true);
        scrollView->setRulersVisible(true);
        // A large canvas gives the rulers a long stretch of units on both sides of any origin
        // offset the tests set.
        canvas->setCanvasSize(QSizeF(2000, 2000));
    }
    // The factory is static on ScrollView, so it is reset to an empty function here. Otherwise
    // scroll views made by later tests would go on building TestRulers.
    ~Rulers() override { platform::ScrollView::setRulerViewFactory({}); }

    LBRulerView* ruler(Qt::Orientation orientation)
    {
        return static_cast<LBRulerView*>(orientation == Qt::Horizontal
                                             ? scrollView->horizontalRulerView()
                                             : scrollView->verticalRulerView());
    }

    // The labels and ticks of the rectangle (the whole ruler when none), at the ruler's
    // screen resolution.
    PaintRecorderEngine& draw(LBRulerView* r, QRectF rect = QRectF())
    {
        // Each call replaces the previous recorder, so the engine returned by an earlier draw() is
        // gone after the next one. Read each result before drawing again, or copy it as the texts
        // at the end of the label test are. The recorder uses the ruler's own DPI, so text is
        // measured as the ruler measures it.
        _device = std::make_unique<PaintRecorder>(QSize(2000, 2000), r->logicalDpiY());
        QPainter painter(_device.get());
        // A null rectangle means the whole ruler.
        static_cast<TestRuler*>(r)->drawHashMarksAndLabelsInRect(painter,
                                                                 rect.isNull() ? r->rect() : rect);
        // The painter is ended before the engine is read, so every recorded operation is in it.
        painter.end();
        return _device->engine;
    }

private:
    std::unique_ptr<PaintRecorder> _device;
};

} // namespace

TEST_F(Rulers, UnitSizesAndLabelsFollowZoomAndUnits)
{
    struct Case
    {
        const char* units;
        double zoom;
        double unitSize;
        QStringList labelsFromOrigin;
    };
    const QString half(QChar(0x00BD));
    // The unit size is the pixel length between labels. Inches at 0.25: 72 × 0.25 = 18 pixels per
    // inch, so a unit spans two inches, 36 pixels, and reads 0, 2, 4, 6. Points at 0.1: a
    // 400-point unit gives 40 pixels. Inches at 4.0: a half-inch unit gives 144 pixels, and the
    // origin's label is empty. Centimeters at 1.0: two centimetres per unit.
    const Case cases[] = {
        {"Inches", 1.0, 72.0, {"0", "1", "2", "3"}},
        {"Inches", 0.25, 36.0, {"0", "2", "4", "6"}},
        {"Inches", 4.0, 144.0, {"", half, "1", "1" + half, "2"}},
        {"Points", 1.0, 100.0, {"0", "100", "200"}},
        {"Points", 0.1, 40.0, {"0", "400", "800"}},
        {"Centimeters", 1.0, 2.0 * 28.3464567, {"0", "2", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.units) + " at " + std::to_string(c.zoom));
        LBRulerView* h = ruler(Qt::Horizontal);
        h->setMeasurementUnits(QLatin1String(c.units));
        h->setZoomFactor(c.zoom);
        EXPECT_NEAR(h->unitSize(), c.unitSize, 1e-9);
        QStringList labels;
        // labelText takes the unit index counted from the origin, k = 0 being the origin itself.
        for (qint64 k = 0; k < c.labelsFromOrigin.size(); ++k)
            labels.append(h->labelText(k));
        EXPECT_EQ(labels, c.labelsFromOrigin);
    }

    // Drawn: the labels beside their ticks, the origin one rule thickness in (the
    // horizontal ruler spans the corner above the vertical one).
    LBRulerView* h = ruler(Qt::Horizontal);
    h->setMeasurementUnits(QStringLiteral("Inches"));
    h->setZoomFactor(1.0);
    const PaintRecorderEngine& marks = draw(h);
    const qsizetype origin = marks.texts.indexOf(QStringLiteral("0"));
    ASSERT_GE(origin, 0);
    EXPECT_EQ(marks.texts.mid(origin, 3), QStringList({"0", "1", "2"}));
    // The origin tick lies at ruleThickness + 0.5 and its label 3 pixels after it. The next label
    // is one 72-pixel inch further on.
    EXPECT_NEAR(marks.textPositions.at(origin).x(), h->ruleThickness() + 0.5 + 3.0, 1e-9);
    EXPECT_NEAR(marks.textPositions.at(origin + 1).x(), h->ruleThickness() + 72 + 0.5 + 3.0, 1e-9);
}

TEST_F(Rulers, EveryLabelShowsWholeAndClearOfTheNext)
{
    struct Case
    {
        const char* units;
        double zoom;
    };
    // Points label three digits and more; the smallest zoom, 33 % (a unit a little wider
    // than the labels' 30 pixels), 100 % and 158 %, and the other units.
    const Case cases[] = {
        {"Points", 0.229}, {"Points", 0.334},      {"Points", 1.0},
        {"Points", 1.58},  {"Points", 21.0},       {"Inches", 0.229},
        {"Inches", 4.0},   {"Centimeters", 0.229}, {"Centimeters", 1.0},
    };
    // Both orientations run through the same cases, reusing one ruler each, with its origin moved
    // to 300.
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        const bool horizontal = orientation == Qt::Horizontal;
        LBRulerView* r = ruler(orientation);
        // Labels on both sides of the origin.
        r->setOriginOffset(300.0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(horizontal ? "horizontal, " : "vertical, ") + c.units + " at "
                         + std::to_string(c.zoom));
            r->setMeasurementUnits(QLatin1String(c.units));
            r->setZoomFactor(c.zoom);
            const PaintRecorderEngine& marks = draw(r);
            QList<std::pair<QRectF, QString>> labels;
            for (qsizetype i = 0; i < marks.texts.size(); ++i) {
                // Empty labels, such as the origin's at 4.0 inches, are left out of both checks.
                if (!marks.texts.at(i).isEmpty())
                    labels.append({marks.textRects.at(i), marks.texts.at(i)});
            }
            // At least three labels, so the crowding check compares at least two neighbouring
            // pairs.
            ASSERT_GE(labels.size(), 3);
            // Across the ruler each label lies within it; along it, clear of the next one.
            const double depth = horizontal ? r->height() : r->width();
            QStringList cut;
            for (const auto& [ink, text] : labels) {
                if ((horizontal ? ink.top() : ink.left()) < 0.0
                    || (horizontal ? ink.bottom() : ink.right()) > depth)
                    cut.append(text);
            }
            EXPECT_TRUE(cut.isEmpty()) << "cut: " << cut.join(u' ').toStdString();
            // Sorted by position along the ruler, so each label is compared with its real
            // neighbour whatever order they were drawn in.
            std::sort(labels.begin(), labels.end(), [horizontal](const auto& a, const auto& b) {
                return horizontal ? a.first.left() < b.first.left() : a.first.top() < b.first.top();
            });
            QStringList crowded;
            for (qsizetype i = 1; i < labels.size(); ++i) {
                const QRectF& before = labels.at(i - 1).first;
                const QRectF& after = labels.at(i).first;
                // Touching edges count as crowded: a label must end strictly before the next one
                // begins.
                if ((horizontal ? before.right() : before.bottom())
                    >= (horizontal ? after.left() : after.top()))
                    crowded.append(labels.at(i - 1).second + u'/' + labels.at(i).second);
            }
            EXPECT_TRUE(crowded.isEmpty())
                << "running into the next: " << crowded.join(u' ').toStdString();
        }
    }

    // The vertical ruler in points reads its hundreds whole, below and above the origin.
    LBRulerView* v = ruler(Qt::Vertical);
    v->setMeasurementUnits(QStringLiteral("Points"));
    v->setZoomFactor(1.0);
    // A copy of the texts is taken, since the recorder behind the returned engine only lives until
    // the next draw.
    const QStringList texts = draw(v).texts;
    for (const char* label : {"-200", "-100", "100", "200"})
        EXPECT_TRUE(texts.contains(QLatin1String(label))) << label;
}

TEST_F(Rulers, LabelsBeforeTheOriginCarryTheMinusSign)
{
    struct Case
    {
        const char* units;
        double zoom;
        QStringList labelsFromMinusFour; // labels -4 to -1
    };
    const QString half(QChar(0x00BD));
    const QString quarter(QChar(0x00BC));
    const QString threeQuarters(QChar(0x00BE));
    // Inches at 4.0 have a half-inch unit, so k = -3 reads "-1½". At 8.0 the unit is a quarter
    // inch. Points at 4.0 step by 50.
    const Case cases[] = {
        {"Inches", 1.0, {"-4", "-3", "-2", "-1"}},
        {"Inches", 4.0, {"-2", "-1" + half, "-1", "-" + half}},
        {"Inches", 8.0, {"-1", "-" + threeQuarters, "-" + half, "-" + quarter}},
        {"Points", 4.0, {"-200", "-150", "-100", "-50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.units) + " at " + std::to_string(c.zoom));
        LBRulerView* h = ruler(Qt::Horizontal);
        h->setMeasurementUnits(QLatin1String(c.units));
        h->setZoomFactor(c.zoom);
        QStringList labels;
        for (qint64 k = -4; k < 0; ++k)
            labels.append(h->labelText(k));
        EXPECT_EQ(labels, c.labelsFromMinusFour);
    }

    // Drawn: with the origin well inside the ruler, the half unit left of it reads "-½"
    // (the origin's own label is empty).
    LBRulerView* h = ruler(Qt::Horizontal);
    h->setMeasurementUnits(QStringLiteral("Inches"));
    h->setZoomFactor(4.0);
    // At an offset of 400 the negative labels fall well inside the ruler instead of off its start.
    h->setOriginOffset(400.0);
    const PaintRecorderEngine& marks = draw(h);
    const qsizetype negativeHalf = marks.texts.indexOf("-" + half);
    ASSERT_GE(negativeHalf, 0) << marks.texts.join(u' ').toStdString();
    // The origin's empty label leaves no entry between "-½" and "½" in the recorded texts.
    EXPECT_EQ(marks.texts.mid(negativeHalf - 1, 4), QStringList({"-1", "-" + half, half, "1"}));
    // The "-½" label is drawn left of the origin, which lies at 400 plus the rule thickness.
    EXPECT_LT(marks.textPositions.at(negativeHalf).x(), 400.0 + h->ruleThickness());
}

TEST_F(Rulers, TicksHalveDownToSixPixelsAndOnlyInTheDirtyRange)
{
    LBRulerView* h = ruler(Qt::Horizontal);
    h->setMeasurementUnits(QStringLiteral("Inches"));
    h->setZoomFactor(1.0);
    // Every 72 pixels, then 36, 18 and 9: no ticks closer than that.
    const PaintRecorderEngine& whole = draw(h, QRectF(0, 0, 160, h->height()));
    QList<double> xs;
    // Only vertical lines count as ticks. Other lines the ruler draws are ignored.
    for (const QLineF& line : whole.lines) {
        if (line.x1() == line.x2())
            xs.append(line.x1());
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end()); // finer levels start on a tick
    ASSERT_GE(xs.size(), 2);
    for (qsizetype i = 1; i < xs.size(); ++i)
        EXPECT_GE(xs.at(i) - xs.at(i - 1), 9.0);
    // 16.5 is the origin tick, and 16.5 + 9 the finest tick after it. So the halving stops at 9
    // pixels and goes no further.
    EXPECT_TRUE(xs.contains(16.5));
    EXPECT_TRUE(xs.contains(16.5 + 9.0));

    // A narrow dirty range: only its ticks are stroked, labels around it still drawn.
    const PaintRecorderEngine& narrow = draw(h, QRectF(100, 0, 20, h->height()));
    for (const QLineF& line : narrow.lines) {
        if (line.x1() == line.x2()) {
            // Every tick stroked lies within the dirty range's x from 100 to 120.
            EXPECT_GE(line.x1(), 100.0);
            EXPECT_LE(line.x1(), 120.0);
        }
    }
    EXPECT_TRUE(narrow.texts.contains(QStringLiteral("1"))); // at 88.5 + 3, outside
}

TEST_F(Rulers, TheVerticalRulerCountsDownwards)
{
    LBRulerView* v = ruler(Qt::Vertical);
    v->setMeasurementUnits(QStringLiteral("Inches"));
    v->setZoomFactor(1.0);
    // With the origin 10 pixels down, the labels 0, 1, 2 must be drawn in that order down the
    // ruler, about 72 pixels apart.
    v->setOriginOffset(10.0);
    const PaintRecorderEngine& marks = draw(v);
    const qsizetype zero = marks.texts.indexOf(QStringLiteral("0"));
    ASSERT_GE(zero, 0);
    EXPECT_EQ(marks.texts.mid(zero, 3), QStringList({"0", "1", "2"}));
    EXPECT_LT(marks.textPositions.at(zero).y(), marks.textPositions.at(zero + 1).y());
    EXPECT_NEAR(marks.textPositions.at(zero + 1).y() - marks.textPositions.at(zero).y(), 72.0, 1.0);
}

TEST_F(Rulers, TheCanvasEchoesAMovingRectangleAndClearsMarkers)
{
    platform::RulerView* h = scrollView->horizontalRulerView();
    platform::RulerView* v = scrollView->verticalRulerView();
    ASSERT_TRUE(h->isVisible());
    const double corner = v->width(); // the horizontal ruler spans it
    // The rectangle from x 100 to 150 and y 100 to 120 is echoed as its start, middle and end on
    // each ruler. The horizontal ruler's lines are shifted by the vertical ruler's width, since it
    // spans that corner.
    canvas->beginEchoingMoveToRulers(QRectF(100, 100, 50, 20));
    EXPECT_EQ(h->rulerlineLocations(), QList<double>({100 + corner, 125 + corner, 150 + corner}));
    EXPECT_EQ(v->rulerlineLocations(), QList<double>({100, 110, 120}));
    // Moving the rectangle 10 to the right moves all three horizontal lines by 10.
    canvas->continueEchoingMoveToRulers(QRectF(110, 100, 50, 20));
    EXPECT_EQ(h->rulerlineLocations(), QList<double>({110 + corner, 135 + corner, 160 + corner}));
    canvas->stopEchoingMoveToRulers();
    EXPECT_TRUE(h->rulerlineLocations().isEmpty());
    EXPECT_TRUE(v->rulerlineLocations().isEmpty());

    // A marker is placed by hand so the test can see that a selection change removes it.
    h->setMarkers({platform::RulerMarker{20.0, QImage(4, 4, QImage::Format_ARGB32), QPointF()}});
    auto g = add("G", QRectF(10, 10, 10, 10));
    canvas->selectGraphic(g); // every selection change updates the rulers
    EXPECT_TRUE(h->markers().isEmpty());

    // Hidden rulers get nothing.
    scrollView->setRulersVisible(false);
    // With the rulers hidden, echoing a move must not make them visible.
    canvas->beginEchoingMoveToRulers(QRectF(100, 100, 50, 20));
    EXPECT_FALSE(h->isVisible());
}
