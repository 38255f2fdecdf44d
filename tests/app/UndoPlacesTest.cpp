// Edit > Undo and Edit > Redo put a graphic back where it was on its label, whatever the
// window did between: a zoom chosen in the zoom pop-up, the browsers hidden, the window
// made larger each show the page elsewhere in the canvas, and the graphics move with it.
// The saved file holds the graphic where the label shows it. The palette under the selected
// graphic goes with it to wherever each of those changes shows it.

#include "KeyboardSteps.h"
#include "ProgramFixture.h"

#include "document/DimensionInfo.h"
#include "graphics/LBTextArea.h"
#include "platform/core/Strings.h"
#include "platform/ui/KXPopUpImageButton.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

// Two 4 × 2 in labels across a Letter sheet, five down.
const QVariantMap kShippingLabels{
    {DimensionInfo::labelWidth, 288},   {DimensionInfo::labelHeight, 144},
    {DimensionInfo::numRows, 5},        {DimensionInfo::numColumns, 2},
    {DimensionInfo::topMargin, 36},     {DimensionInfo::leftMargin, 11.25},
    {DimensionInfo::hLabelSpace, 13.5}, {DimensionInfo::vLabelSpace, 0}};

class UndoPlaces;

struct ViewChange
{
    const char* name;
    std::function<void(UndoPlaces&)> apply;
};

void PrintTo(const ViewChange& change, std::ostream* out)
{
    *out << change.name;
}

// The same rectangle to well within a point's rounding (the graphic went through other
// frames meanwhile).
testing::AssertionResult samePlace(const QRectF& actual, const QRectF& expected)
{
    const double off =
        std::max({std::abs(actual.x() - expected.x()), std::abs(actual.y() - expected.y()),
                  std::abs(actual.width() - expected.width()),
                  std::abs(actual.height() - expected.height())});
    if (off < 1e-6)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "at (" << actual.x() << ", " << actual.y() << ") " << actual.width() << " x "
           << actual.height() << ", not at (" << expected.x() << ", " << expected.y() << ") "
           << expected.width() << " x " << expected.height();
}

class UndoPlaces : public ProgramFixture, public testing::WithParamInterface<ViewChange>
{
public:
    using ProgramFixture::window;

    // The page's corner in the canvas.
    QPointF pageCorner() const { return canvas()->visiblePageRect().topLeft(); }

    // The text box where the canvas shows it on the label.
    QRectF placeOnLabel() const
    {
        const LBGraphicPtr box = textBox();
        return box ? box->bounds().translated(-pageCorner()) : QRectF();
    }

    LBGraphicPtr textBox() const
    {
        for (const LBGraphicPtr& graphic : layer())
            if (graphic->isTextBox())
                return graphic;
        return nullptr;
    }

protected:
    // A key typed into the widget with the focus, as the keyboard does.
    static void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        runPostedEvents();
    }

    // The design opened on a shipping label in design mode: Ctrl+T, the text typed, Escape.
    void typeTextBox(LBDocument& design, const QString& text)
    {
        design.dimensionInfo().insert(kShippingLabels);
        openDocument(&design);
        enterDesign();
        ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";
        ASSERT_TRUE(waitFor([this] { return QApplication::focusWidget() == canvas(); }));
        type(Qt::Key_T, Qt::ControlModifier);
        ASSERT_TRUE(waitFor([this] { return textBox() && canvas()->editorView(); }))
            << "Ctrl+T placed no text box to type into";
        QTest::keyClicks(QApplication::focusWidget(), text);
        type(Qt::Key_Escape);
        ASSERT_EQ(canvas()->editorView(), nullptr) << "Escape did not end the editing";
    }

    QString undoName() const { return document->undoManager()->undoActionName(); }
    static QString undoStrings(const char* key)
    {
        return platform::LocalizedString(QLatin1String(key), QStringLiteral("UndoStrings"));
    }
};

} // namespace

// On a label in design: Ctrl+T, a text typed, Escape, Right (one nudge), Edit > Delete; then
// the window shows the page elsewhere. Edit > Undo brings the box back where it was deleted
// and takes the nudge back on the label; Edit > Redo nudges it again there. File > Save
// keeps it where the label shows it.
TEST_P(UndoPlaces, EditUndoAndRedoKeepTheBoxOnItsLabel)
{
    LBDocument design;
    typeTextBox(design, QStringLiteral("Covering text"));
    if (HasFatalFailure())
        return;
    const QRectF typed = placeOnLabel();
    type(Qt::Key_Right);
    ASSERT_EQ(undoName(), undoStrings("Nudge"));
    const QRectF nudged = placeOnLabel();
    ASSERT_TRUE(samePlace(nudged, typed.translated(1, 0)));
    ASSERT_TRUE(choose("delete:"));
    ASSERT_EQ(textBox(), nullptr);

    const QPointF before = pageCorner();
    GetParam().apply(*this);
    ASSERT_TRUE(waitFor([&] { return pageCorner() != before; }))
        << "the page stayed where it was in the canvas";

    ASSERT_TRUE(choose("undo:"));
    ASSERT_NE(textBox(), nullptr) << "Edit > Undo did not bring the box back";
    EXPECT_TRUE(samePlace(placeOnLabel(), nudged)) << "the deleted box came back elsewhere";
    ASSERT_EQ(undoName(), undoStrings("Nudge"));
    ASSERT_TRUE(choose("undo:"));
    EXPECT_TRUE(samePlace(placeOnLabel(), typed)) << "the nudge taken back elsewhere";
    ASSERT_TRUE(choose("redo:"));
    EXPECT_TRUE(samePlace(placeOnLabel(), nudged)) << "the nudge made again elsewhere";

    ASSERT_TRUE(choose("saveDocument:"));
    ASSERT_TRUE(waitFor([this] { return !document->isDocumentEdited(); })) << "not saved";
    const std::unique_ptr<LBDocument> reopened =
        LBDocument::initWithContentsOfFile(document->fileName(), LBDocument::LabelDocumentType);
    ASSERT_NE(reopened, nullptr);
    const QList<LBGraphicPtr> saved = reopened->graphicsOnPage(0)->value(1);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(samePlace(saved.first()->bounds(), nudged)) << "saved elsewhere";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

// A text box typed on the label and left selected: the palette sits centred just below it.
// Whatever shows the page elsewhere, the palette is found there under the box again.
TEST_P(UndoPlaces, ThePaletteStaysUnderTheSelectedBox)
{
    // The inspector palette, made as the launch makes it.
    app->makeInspectors();
    LBDocument design;
    typeTextBox(design, QStringLiteral("Under the palette"));
    if (HasFatalFailure())
        return;

    QWidget* palette = app->smartInspector()->window();
    // The box on screen, and how far the palette is from sitting centred just below it.
    const auto offPlace = [&]() -> QString {
        const LBGraphicPtr box = textBox();
        if (!box)
            return QStringLiteral("no box");
        const QRectF shown(
            canvas()->mapToGlobal(canvas()->convertToWidget(box->bounds().topLeft())),
            canvas()->mapToGlobal(canvas()->convertToWidget(box->bounds().bottomRight())));
        const QRect frame = palette->frameGeometry();
        const double across = frame.center().x() - shown.normalized().center().x();
        const double below = frame.top() - shown.normalized().bottom();
        // Centred to a pixel's rounding; below the box by the gap and the box's handles.
        if (palette->isVisible() && std::abs(across) <= 2 && below >= 0 && below <= 20)
            return QString();
        return QStringLiteral("palette at (%1, %2), box (%3, %4) to (%5, %6)")
            .arg(frame.x())
            .arg(frame.y())
            .arg(shown.left())
            .arg(shown.top())
            .arg(shown.right())
            .arg(shown.bottom());
    };
    QString off;
    ASSERT_TRUE(waitFor([&] { return (off = offPlace()).isEmpty(); }))
        << "no palette under the new box: " << off.toStdString();

    const QPointF before = pageCorner();
    GetParam().apply(*this);
    ASSERT_TRUE(waitFor([&] { return pageCorner() != before; }))
        << "the page stayed where it was in the canvas";
    EXPECT_TRUE(waitFor([&] { return (off = offPlace()).isEmpty(); }))
        << "the palette stayed behind: " << off.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    WindowShowsThePageElsewhere, UndoPlaces,
    testing::Values(ViewChange{"ZoomPopUp100",
                               [](UndoPlaces& t) {
                                   // The label opens zoomed to fit the window, well above 100 %.
                                   ASSERT_GT(t.window->zoomFactor(), 1.0);
                                   t.window->zoomPopupButton()->chooseItemAtIndex(4);
                                   ASSERT_EQ(t.window->zoomFactor(), 1.0);
                               }},
                    ViewChange{"HideBrowsers",
                               [](UndoPlaces& t) { t.window->drawerButton()->click(); }},
                    ViewChange{"WindowResized",
                               [](UndoPlaces& t) {
                                   QWidget* shown = t.window->window();
                                   shown->resize(shown->size() + QSize(300, 160));
                               }}),
    [](const testing::TestParamInfo<ViewChange>& info) { return info.param.name; });
