// Editing a text box in place in a zoomed design: the editor lies over the box and draws
// its text at the zoom, from the moment the box is made until the edit ends, and follows a
// change of zoom made while it is open. It shows the text exactly where the box draws it,
// whatever the box's alignments, the zoom and the box's turn. The zoom's keys.

#include "WindowTestSupport.h"

#include "canvas/LBGraphicView.h"
#include "graphics/LBTextArea.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextView.h"
#include "shapes/ShapeClasses.h"
#include "window/DesignModeController.h"
#include "window/LBEditController.h"
#include "window/WindowMenus.h"

#include "StandardDefaults.h"
#include "TestFont.h"
#include "WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The rectangle of the pixels darker than mid-grey; empty when there are none.
QRect darkPixels(const QImage& image)
{
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 128 && c.lightness() < 100)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// The pixels of the red text: red, not the blue of the selection or the black caret.
QImage redPixels(const QImage& image)
{
    QImage mask(image.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 160 && c.green() < 110 && c.blue() < 110)
                mask.setPixel(x, y, 255);
        }
    }
    return mask;
}

// How many pixels are set in one mask and not in the other; how many are set in one.
int pixelsApart(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += (qGray(a.pixel(x, y)) > 0) != (qGray(b.pixel(x, y)) > 0);
    return count;
}

int pixelsSet(const QImage& mask)
{
    QImage none(mask.size(), QImage::Format_Grayscale8);
    none.fill(0);
    return pixelsApart(mask, none);
}

} // namespace

class ZoomedTextEditing : public DocumentTest
{
protected:
    ZoomedTextEditing()
    {
        registerShapeClasses();
        defaults().setBool(true, QStringLiteral("LayersViewIsClosed"));
        defaults().setBool(true, QStringLiteral("LBDrawerIsClosed"));
        WindowMenus::table() = WindowMenus::defaultTable();
        DesignModeController::setFactory([] { return std::make_unique<LBEditController>(); });
        document->setOpenedExistingFile(true); // no layout chooser
        window = showWindowOnDocument(*document);
        edit = static_cast<LBEditController*>(window->editController());
    }
    ~ZoomedTextEditing() override
    {
        if (document)
            document->close();
        document.reset();
        DesignModeController::setFactory({});
        WindowMenus::table().clear();
        defaults().removeObjectForKey(QStringLiteral("LayersViewIsClosed"));
        defaults().removeObjectForKey(QStringLiteral("LBDrawerIsClosed"));
    }

    // The user picks the menu bar's item of the selector; it must be enabled.
    void choose(const char* selector, qint64 tag = 0)
    {
        window->validateMenus();
        QAction* item = window->menuItemWithSelector(QLatin1String(selector), tag);
        ASSERT_NE(item, nullptr) << selector;
        ASSERT_TRUE(item->isEnabled()) << selector;
        item->trigger();
        QApplication::processEvents();
    }
    // The user drags the zoom slider's knob to the value.
    void slideZoomTo(double value)
    {
        platform::Slider* slider = window->zoomSlider();
        const double fraction =
            (value - slider->minValue()) / (slider->maxValue() - slider->minValue());
        slider->setValue(qRound(fraction * slider->maximum()));
        QApplication::processEvents();
    }

    // The editor's frame as the canvas shows it, in the canvas's pixels.
    static QRectF shownFrame(const platform::TextView& editor) { return QRectF(editor.geometry()); }

    LBWindowController* window = nullptr; // owned by the document
    LBEditController* edit = nullptr;     // owned by the window controller
};

TEST_F(ZoomedTextEditing, TheEditorOfANewTextBoxLiesOverItAtTheZoom)
{
    ASSERT_EQ(window->mode(), LBWindowController::DesignMode);
    slideZoomTo(8.6);
    const double z = window->zoomFactor();
    ASSERT_NEAR(z, 4.95, 0.01);

    choose("createTextBoxAction:", 1);
    LBGraphicView* canvas = edit->selectedGraphicView();
    ASSERT_NE(canvas, nullptr);
    auto* box = dynamic_cast<LBTextArea*>(canvas->editingGraphic());
    ASSERT_NE(box, nullptr);
    platform::TextView* editor = canvas->editorView();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->parentWidget(), canvas);
    ASSERT_TRUE(editor->isVisible());

    // Over the box, as the canvas draws the box (its bounds in points times the zoom).
    const QRectF boxOnCanvas(box->bounds().topLeft() * z, box->bounds().size() * z);
    expectNear(QRectF(QPointF(editor->geometry().topLeft()), QSizeF(editor->width(), 0)),
               QRectF(boxOnCanvas.topLeft(), QSizeF(boxOnCanvas.width(), 0)), 1.5);
    EXPECT_GT(editor->height(), 10 * z);
    // Its text drawn at the zoom: the glyphs of a 12-point-ish font stand several points
    // tall times the zoom, inside the box.
    const QImage drawn = editor->grab().toImage();
    const QRect glyphs = darkPixels(drawn);
    ASSERT_FALSE(glyphs.isEmpty());
    EXPECT_GT(glyphs.height(), 5 * z);
    EXPECT_TRUE(boxOnCanvas.adjusted(-2, -2, 2, 2)
                    .contains(QRectF(glyphs.translated(editor->geometry().topLeft()))));

    // Zooming while the editor is open: it follows the box.
    slideZoomTo(6.0);
    const double z2 = window->zoomFactor();
    ASSERT_DOUBLE_EQ(z2, 1.0);
    EXPECT_NEAR(editor->geometry().left(), box->bounds().left() * z2, 1.5);
    EXPECT_NEAR(editor->width(), box->bounds().width() * z2, 1.5);
}

// The user double-clicks a box to edit it: the editor shows the text on the very pixels the
// box drew it on. A delivery address centred in its box was edited at the box's top and
// against its edge, and jumped back when the edit ended.
TEST_F(ZoomedTextEditing, TheEditorShowsTheTextWhereTheBoxDrawsIt)
{
    using Alignment = platform::ParagraphStyle::Alignment;
    struct Case
    {
        Alignment paragraphs;
        qint64 horizontal; // block alignment: 0 none, 1 centred, 2 to the other side
        qint64 vertical;   // 0 top, 1 middle, 2 bottom
        double rotation;
    };
    const Case cases[] = {
        {Alignment::Left, 0, 0, 0},  {Alignment::Left, 1, 1, 0},    {Alignment::Left, 2, 2, 0},
        {Alignment::Right, 1, 2, 0}, {Alignment::Right, 2, 0, 0},   {Alignment::Center, 2, 1, 0},
        {Alignment::Left, 1, 1, 90}, {Alignment::Right, 2, 2, 270},
    };

    LBGraphicView* canvas = edit->selectedGraphicView();
    ASSERT_NE(canvas, nullptr);
    // An address block's box on the label, far larger than its text.
    auto box = std::make_shared<LBTextArea>();
    const QRectF label = canvas->visiblePageRect();
    box->setBounds(QRectF(label.topLeft() + QPointF(10, 8), label.size() - QSizeF(20, 16)));
    box->setZoomFactor(window->zoomFactor());
    canvas->setVisiblePageOriginForGraphic(box.get());
    document->insertGraphic(box, 0, document->selectedLayerIndex());

    for (const int zoomSteps : {0, 1}) {
        for (int i = 0; i < zoomSteps; ++i)
            choose("zoomIn:");
        const double z = window->zoomFactor();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "zoom " << z << ", paragraphs " << int(c.paragraphs) << ", block "
                         << c.horizontal << "/" << c.vertical << ", turned " << c.rotation);
            platform::ParagraphStyle style;
            style.alignment = c.paragraphs;
            box->setContents(platform::AttributedString(
                QStringLiteral("First Last\nCompany Name\nAddress"),
                {{platform::FontAttributeName, testFont(14)},
                 {platform::ForegroundColorAttributeName, QColor(Qt::red)},
                 {platform::ParagraphStyleAttributeName, QVariant::fromValue(style)}}));
            box->setTextBlockHorizontalAlignment(c.horizontal);
            box->setTextBlockVerticalAlignment(c.vertical);
            box->setRotation(c.rotation);
            canvas->clearSelection();
            const QImage drawn = redPixels(canvas->grab().toImage());
            ASSERT_GT(pixelsSet(drawn), 100) << "the box drew no text";

            const QPoint middle = (box->bounds().center() * z).toPoint();
            // A double-click as the mouse makes it: a click, then the second press and its
            // release.
            QTest::mouseClick(canvas, Qt::LeftButton, {}, middle);
            QTest::mouseDClick(canvas, Qt::LeftButton, {}, middle);
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, middle);
            ASSERT_TRUE(waitFor([&] { return canvas->editorView() != nullptr; }))
                << "double-clicking the box did not edit it";
            QTest::keyClick(canvas->editorView(), Qt::Key_End); // no selection over the text
            const QImage edited = redPixels(canvas->grab().toImage());

            // The same glyphs on the same pixels, give or take their anti-aliased edges.
            EXPECT_LT(pixelsApart(drawn, edited), pixelsSet(drawn) / 10);

            // A longer line moves an aligned block: the editor follows it, and the text stays
            // put when a click beside the label ends the edit.
            QTest::keyClicks(canvas->editorView(), QStringLiteral(" and Street"));
            const QImage typed = redPixels(canvas->grab().toImage());
            QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(4, 4));
            ASSERT_EQ(canvas->editorView(), nullptr) << "the click beside the label went amiss";
            const QImage ended = redPixels(canvas->grab().toImage());
            EXPECT_GT(pixelsSet(ended), pixelsSet(drawn));
            EXPECT_LT(pixelsApart(typed, ended), pixelsSet(ended) / 10);
        }
    }
}

// View > Zoom In by its keys: Ctrl++ as the menu shows it, and Ctrl+= for the same key
// without Shift.
TEST_F(ZoomedTextEditing, ZoomInTakesCtrlPlusAndCtrlEquals)
{
    window->window()->activateWindow();
    ASSERT_TRUE(waitFor([&] { return window->window()->isActiveWindow(); }));
    slideZoomTo(6.0);
    ASSERT_DOUBLE_EQ(window->zoomFactor(), 1.0);
    QTest::keyClick(window->window(), Qt::Key_Equal, Qt::ControlModifier);
    const double in = window->zoomFactor();
    EXPECT_NEAR(in, 1.5, 0.01) << "Ctrl+= did not zoom in";
    QTest::keyClick(window->window(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(window->zoomFactor(), in) << "Ctrl++ did not zoom in";
    EXPECT_EQ(window->menuItemWithSelector(QStringLiteral("zoomIn:"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl++")));
}
