// The graphics browser's own drags (threshold, modifiers, picture and badge), its menu
// commands, and the path bar's pieces and overlapping segments.

#include "KitBrowserTestSupport.h"

#include "kitbrowser/SGImageBrowserView.h"
#include "kitbrowser/SGPathCell.h"
#include "kitbrowser/SGPathControl.h"
#include "platform/drawing/Bundle.h"

#include <QMouseEvent>
#include <QTableView>
#include <QTest>

namespace image_browser_and_path_bar_test {

using namespace kitbrowsertest;

namespace {

// Counts the drags it starts instead of running them.
class DragRecordingBrowser : public SGImageBrowserView
{
public:
    using SGImageBrowserView::SGImageBrowserView;
    // Records the press position in place of a real drag, so a test can count how many drags one
    // press starts.
    void startDrag(const QMouseEvent& mouseDown) override { drags.append(mouseDown.position()); }
    QList<QPointF> drags;
};

// Builds a controller that has opened the first kit's graphics. It then adds a free drag-recording
// browser that shares that list's data source, so presses land on real item frames.
class GraphicBrowserDrags : public KitBrowserTest
{
public:
    void SetUp() override
    {
        KitBrowserTest::SetUp();
        // Three graphics, so indexes 0 and 1 both exist for the badge picture test.
        kitfixtures::Kit kit = kitfixtures::tinyKit(QStringLiteral("Dots"), 3);
        _controller = std::make_unique<SGCorbeilController>(QStringLiteral("iCorbeil View"));
        _controller->importCorbeil(writeKit(kit), 0, 1, false);
        _controller->view();
        // Opens row 0 of the home list and then the first kit, as a user would, to reach the
        // graphics list.
        _controller->tableViewRowActivated(QStringLiteral("homeTable"), 0);
        _controller->imageBrowserCellWasDoubleClickedAtIndex(
            qobject_cast<platform::ImageBrowserView*>(
                _controller->outlet(QStringLiteral("kitBrowser"))),
            0);
        // Mode 3 is the graphics list. SetUp stops here if the kit did not open straight into it.
        ASSERT_EQ(_controller->mode(), 3);
        // The fixture owns this browser; it is not placed in the controller's view, and TearDown
        // deletes it.
        _browser = new DragRecordingBrowser;
        _browser->setController(_controller.get());
        // Takes the data source of the controller's graphicBrowser outlet, so this browser lists
        // the same graphics.
        _browser->setDataSource(qobject_cast<platform::ImageBrowserView*>(
                                    _controller->outlet(QStringLiteral("graphicBrowser")))
                                    ->dataSource());
        // A fixed size keeps item 0's frame, and so its centre, inside the viewport.
        _browser->resize(400, 300);
        _browser->show();
        _browser->reloadData();
    }

    void TearDown() override
    {
        // Deleted before the controller is reset, because the browser was handed the controller
        // and the controller's data source.
        delete _browser;
        _controller.reset();
        KitBrowserTest::TearDown();
    }

    // Sends the press straight to the viewport, with a global position mapped from it, so the view
    // handles it like a real left-button press.
    void press(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseButtonPress, at, _browser->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(_browser->viewport(), &event);
    }
    // A move has no button of its own but reports the left button as held, as a drag does.
    void move(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, at, _browser->viewport()->mapToGlobal(at),
                          Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(_browser->viewport(), &event);
    }

    std::unique_ptr<SGCorbeilController> _controller;
    DragRecordingBrowser* _browser = nullptr;
};

} // namespace

TEST_F(GraphicBrowserDrags, OwnDragStartsPastFourPointsWithoutShiftOrControl)
{
    // Every case presses at item 0's centre, so the press lands on a graphic.
    const QPointF start = QPointF(_browser->itemFrameAtIndex(0).center());
    struct Case
    {
        QPointF offset;
        Qt::KeyboardModifiers modifiers;
        bool drags;
    };
    // The threshold is strict: a move of exactly 4 on either axis starts nothing and 4.5 starts a
    // drag. With Shift or Control held, even a 10,10 move starts none.
    const Case cases[] = {
        {{4, 0}, Qt::NoModifier, false},      {{4.5, 0}, Qt::NoModifier, true},
        {{0, -4}, Qt::NoModifier, false},     {{0, -4.5}, Qt::NoModifier, true},
        {{10, 10}, Qt::ShiftModifier, false}, {{10, 10}, Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        _browser->drags.clear();
        // Each case is a full press, move and release, so no pressed state carries into the next
        // case.
        press(start, c.modifiers);
        move(start + c.offset, c.modifiers);
        EXPECT_EQ(_browser->drags.size(), c.drags ? 1 : 0) << c.offset.x() << "," << c.offset.y();
        // One drag per press: the next move starts none.
        if (c.drags) {
            // Moving twice as far from the start must leave the count at one.
            move(start + c.offset * 2, c.modifiers);
            EXPECT_EQ(_browser->drags.size(), 1);
        }
        // The release ends the press before the next case.
        QMouseEvent release(QEvent::MouseButtonRelease, start,
                            _browser->viewport()->mapToGlobal(start), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(_browser->viewport(), &release);
    }
}

TEST_F(GraphicBrowserDrags, DragPictureIsTheThumbnailHalfTransparentWithACountBadge)
{
    // With one graphic selected, the picture has no badge.
    _browser->setSelectionIndexes({0});
    const QImage one = _browser->dragImageForIndex(0);
    ASSERT_FALSE(one.isNull());
    EXPECT_EQ(one.width(), _browser->itemFrameAtIndex(0).width());
    EXPECT_EQ(one.height(), one.width()); // a square thumbnail
    // Half transparency is checked at a pixel just inside the thumbnail's corner.
    EXPECT_NEAR(one.pixelColor(1, 1).alphaF(), 0.5, 0.01);
    // No badge for one graphic: the lower right is the thumbnail too.
    EXPECT_EQ(one.pixelColor(one.width() - 3, one.height() - 3), one.pixelColor(1, 1));

    _browser->setSelectionIndexes({0, 1});
    const QImage two = _browser->dragImageForIndex(1);
    // The badge for a count of 2 gives the size of the area to probe.
    const QImage badge = SGImageBrowserView::dragBadgeWithCount(2);
    ASSERT_FALSE(badge.isNull());
    // The badge sits at the lower right, the rest is the thumbnail.
    const QSizeF size = badge.deviceIndependentSize();
    // Probes the badge's centre, measured back from the lower-right corner. For example, a 30 by
    // 20 badge on a 100 by 100 picture puts the probe at (85, 90).
    const QPoint inBadge(int(two.width() - size.width() / 2),
                         int(two.height() - size.height() / 2));
    EXPECT_NE(two.pixelColor(inBadge), two.pixelColor(1, 1));
    // Away from the badge, dragging two graphics draws the same pixels as dragging one.
    EXPECT_EQ(two.pixelColor(1, 1), one.pixelColor(1, 1));
}

TEST(GraphicBrowser, BadgeAndMenuCommands)
{
    // Counts up to 99 share the first badge. Each of 100, 1000 and 10000 moves to the next badge.
    const std::pair<quint64, const char*> badges[] = {
        {2, "DragBadge1-2.tiff"},   {99, "DragBadge1-2.tiff"}, {100, "DragBadge3.tiff"},
        {999, "DragBadge3.tiff"},   {1000, "DragBadge4.tiff"}, {9999, "DragBadge4.tiff"},
        {10000, "DragBadge5.tiff"},
    };
    for (const auto& [count, name] : badges)
        EXPECT_EQ(SGImageBrowserView::dragBadgeNameForCount(count), QString::fromLatin1(name))
            << count;
    // Every badge picture is in the bundle, and the wider badges hold more digits.
    const platform::Bundle bundle(SGCorbeilController::bundleName());
    // Each badge must be wider than the one before it, starting from 0.
    qreal width = 0;
    for (const char* name :
         {"DragBadge1-2.tiff", "DragBadge3.tiff", "DragBadge4.tiff", "DragBadge5.tiff"}) {
        const auto picture = bundle.imageNamed(QString::fromLatin1(name));
        ASSERT_TRUE(picture) << name;
        EXPECT_GT(picture->size().width(), width);
        width = picture->size().width();
    }
    // Cut and Paste are refused, while Copy and any other item are allowed.
    EXPECT_FALSE(SGImageBrowserView::validateMenuItem(SGImageBrowserView::MenuAction::Cut));
    EXPECT_FALSE(SGImageBrowserView::validateMenuItem(SGImageBrowserView::MenuAction::Paste));
    EXPECT_TRUE(SGImageBrowserView::validateMenuItem(SGImageBrowserView::MenuAction::Copy));
    EXPECT_TRUE(SGImageBrowserView::validateMenuItem(SGImageBrowserView::MenuAction::Other));
    // Drags out of the browser offer copying only.
    EXPECT_EQ(SGImageBrowserView::draggingSourceOperationMask(), Qt::DropActions(Qt::CopyAction));
}

TEST(PathBar, PiecesAndOverlappingSegments)
{
    // Three segments: caps at the ends, arrows in between.
    const SGPathCell::PieceNames first = SGPathCell::pieceNamesForSegment(0, 3, false);
    const SGPathCell::PieceNames middle = SGPathCell::pieceNamesForSegment(1, 3, false);
    // The last segment passes true, and all three of its piece names end in 1.
    const SGPathCell::PieceNames last = SGPathCell::pieceNamesForSegment(2, 3, true);
    EXPECT_EQ(first.left, QStringLiteral("PathCapLeft"));
    EXPECT_EQ(first.right, QStringLiteral("PathArrowRight"));
    EXPECT_EQ(middle.left, QStringLiteral("PathArrowLeft"));
    EXPECT_EQ(middle.right, QStringLiteral("PathArrowRight"));
    EXPECT_EQ(last.left, QStringLiteral("PathArrowLeft1"));
    EXPECT_EQ(last.right, QStringLiteral("PathCapRight1"));
    EXPECT_EQ(last.middle, QStringLiteral("PathMiddle1"));
    // Neighbours overlap by 4 points on each side.
    const QRectF frame(0, 0, 200, 22);
    // Each inner edge widens both of its neighbours by 4. The first 40 becomes 0..44, the middle
    // 50 starts at 40-4=36 with width 58, and the last 60 starts at 90-4=86 with width 64. The
    // segments end at 150 and are not stretched to the frame's 200.
    EXPECT_EQ(SGPathCell::segmentFrames({40, 50, 60}, frame),
              (QList<QRectF>{{0, 0, 44, 22}, {36, 0, 58, 22}, {86, 0, 64, 22}}));
    // A single segment fills the whole frame, not just its own 40 points.
    EXPECT_EQ(SGPathCell::segmentFrames({40}, frame), QList<QRectF>{frame});
    EXPECT_TRUE(SGPathCell::segmentFrames({}, frame).isEmpty());
    // Every piece is in the bundle, all of one height.
    for (bool hilited : {false, true}) {
        // Both the plain piece set and the hilited one are checked.
        const SGPathCell::Pieces pieces = SGPathCell::getCellImage(hilited);
        for (const QPixmap& piece : {pieces.capLeft, pieces.capRight, pieces.arrowLeft,
                                     pieces.arrowRight, pieces.middle}) {
            ASSERT_FALSE(piece.isNull());
            // 22 is the bar height the path controls in these tests are given.
            EXPECT_EQ(piece.deviceIndependentSize().height(), 22);
        }
    }
    EXPECT_FALSE(SGPathCell::homeImage().isNull());
}

TEST(PathBar, DrawsTheHomeSegmentAsTheHouse)
{
    SGPathControl control;
    control.resize(200, 22);
    platform::SegmentedCell* cell = control.cell();
    // Segment 0, labelled W, is the home segment.
    cell->setSegmentCount(2);
    cell->setLabel(QStringLiteral("W"), 0);
    cell->setWidth(40, 0);
    cell->setLabel(QStringLiteral("Kits"), 1);
    cell->setWidth(60, 1);
    const QImage picture = control.grab().toImage();
    // The house: dark pixels around (x + 9 .. 23, y + 3 .. 15) of the first segment.
    int dark = 0;
    // Scans logical points 10..21 by 4..14. Each point is scaled by the device pixel ratio to find
    // the grabbed pixel.
    for (int y = 4; y < 15; ++y) {
        for (int x = 10; x < 22; ++x)
            dark += qGray(picture.pixel(QPoint(x, y) * picture.devicePixelRatio())) < 120;
    }
    // More than 20 of those 132 points darker than grey 120 counts as the house being drawn.
    EXPECT_GT(dark, 20);
}

// A label longer than the segment the bar left it (the bar shrinks to the panel) is cut
// short in its own segment: the next segment looks as it would beside an empty label.
TEST(PathBar, ALabelLongerThanItsSegmentStaysInIt)
{
    // Draws a three-segment bar whose middle label is the given text, with widths 40, 40 and 100
    // in a 200-point control.
    const auto drawn = [](const QString& middle) {
        SGPathControl control;
        control.resize(200, 22);
        platform::SegmentedCell* cell = control.cell();
        cell->setSegmentCount(3);
        const QStringList labels{QStringLiteral("W"), middle, QStringLiteral("Winter")};
        const QList<qreal> widths{40, 40, 100};
        for (int i = 0; i < 3; ++i) {
            cell->setLabel(labels[i], i);
            cell->setWidth(widths[i], i);
        }
        return control.grab().toImage();
    };
    // Last Import does not fit in 40 points, so it has to be cut short.
    const QImage squeezed = drawn(QStringLiteral("Last Import"));
    const QImage empty = drawn(QString());
    // With widths 40, 40 and 100, the third segment's frame starts at 80-4=76 and is 104 wide.
    const QRectF next = SGPathCell::segmentFrames({40, 40, 100}, QRectF(0, 0, 200, 22)).at(2);
    const qreal ratio = squeezed.devicePixelRatio();
    // Scales the frame to device pixels before cropping. At ratio 2 that is (152, 0, 208, 44).
    const QRect region = QRectF(next.topLeft() * ratio, next.size() * ratio).toRect();
    EXPECT_EQ(squeezed.copy(region), empty.copy(region));
    // The label shows in its own segment all the same.
    const QRect own = QRectF(QPointF(40 * ratio, 0), QSizeF(40 * ratio, 22 * ratio)).toRect();
    EXPECT_NE(squeezed.copy(own), empty.copy(own));
}

TEST(KitBrowserBundle, PicturesAndTablesAreTheLibrarysOwn)
{
    const platform::Bundle bundle(SGCorbeilController::bundleName());
    // Vector pictures, drawn for dense screens at twice the pixels.
    for (const char* name : {"KitPlus", "AllKits", "HomeKits", "RedSwatch", "PathHome"}) {
        const auto picture = bundle.imageNamed(QString::fromLatin1(name));
        ASSERT_TRUE(picture) << name;
        // Scale 2 doubles the pixels but keeps the logical size. For example, a 16 by 16 picture
        // gives a 32 by 32 pixmap whose logical size is still 16 by 16.
        const QPixmap twice = bundle.pixmapNamed(QString::fromLatin1(name), 2);
        EXPECT_EQ(twice.size(), (picture->size() * 2).toSize()) << name;
        EXPECT_EQ(twice.deviceIndependentSize(), picture->size()) << name;
    }
    // The lookup key holds the literal backslash-U text, while the translated value holds the real
    // ellipsis character.
    EXPECT_EQ(bundle.localizedString(QStringLiteral("Importing %@\\U2026"),
                                     QStringLiteral("iCorbeil View")),
              QStringLiteral("Importing %@\u2026"));
    // A dialog string whose value is the same as its key.
    EXPECT_EQ(bundle.localizedString(QStringLiteral("The selected kit was deleted."),
                                     QStringLiteral("DialogStrings")),
              QStringLiteral("The selected kit was deleted."));
    // The advice text keeps a carriage return inside it.
    EXPECT_TRUE(
        bundle.localizedString(QStringLiteral("BackupAdvice"), QStringLiteral("DialogStrings"))
            .contains(u'\r'));
}

} // namespace image_browser_and_path_bar_test
