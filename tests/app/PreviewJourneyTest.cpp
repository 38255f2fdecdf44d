// The preview as a user meets it in the program's windows: a merge whose sheets stand
// taller than a widget may be, scrolled to its last sheet at the highest zoom by the keys
// and by the scroll bar; two document windows side by side, one of them resized while the
// other goes on showing its labels.

#include "ProgramFixture.h"

#include "LayoutChooser.h"

#include "document/DimensionInfo.h"
#include "graphics/LBTextArea.h"
#include "layouts/LBPageView.h"
#include "merge/LBCreateController.h"
#include "merge/LBMergeServices.h"
#include "merge/LBTextEditorView.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/KXPopUpImageButton.h"
#include "platform/ui/LargeScrollView.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Toolbar.h"

#include "WaitFor.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QScrollBar>
#include <QTransform>

#include <functional>
#include <memory>

namespace {

class PreviewJourney : public ProgramFixture
{
protected:
    void TearDown() override
    {
        ProgramFixture::TearDown();
        LayoutChooser::forgetChoices();
    }

    // A label design whose labels hold a word in large letters.
    static std::unique_ptr<LBDocument> labelsSaying(const QString& word)
    {
        auto design = std::make_unique<LBDocument>();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(30);
        auto box = std::make_shared<LBTextArea>();
        box->setContents(platform::AttributedString(word, {{platform::FontAttributeName, font}}));
        box->setBounds(QRectF(8, 8, 160, 50));
        design->undoManager()->disableUndoRegistration();
        design->insertGraphic(box, 0, 1);
        design->undoManager()->enableUndoRegistration();
        return design;
    }

    // Sheets of one label as large as the paper (Letter), whose text box shows the first
    // column of the record across the label.
    static std::unique_ptr<LBDocument> oneLabelSheets()
    {
        auto design = std::make_unique<LBDocument>();
        QVariantMap& info = design->dimensionInfo();
        info[DimensionInfo::documentType] = 1;
        info[DimensionInfo::pageWidth] = 612;
        info[DimensionInfo::pageHeight] = 792;
        info[DimensionInfo::numRows] = 1;
        info[DimensionInfo::numColumns] = 1;
        info[DimensionInfo::labelWidth] = 612;
        info[DimensionInfo::labelHeight] = 792;
        info[DimensionInfo::topMargin] = 0;
        info[DimensionInfo::leftMargin] = 0;
        info[DimensionInfo::hLabelSpace] = 0;
        info[DimensionInfo::vLabelSpace] = 0;
        info[DimensionInfo::startLabel] = 1;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(24);
        platform::AttributedString text(QStringLiteral("Import 1"),
                                        {{platform::FontAttributeName, font}});
        text.addAttribute(LBQFieldAttributeName,
                          LBMergeServices::fieldAttributeForFieldString(QStringLiteral("Import 1")),
                          platform::Range(0, text.length()));
        auto box = std::make_shared<LBTextArea>();
        box->setContents(text);
        box->setBounds(TextBox);
        design->undoManager()->disableUndoRegistration();
        design->insertGraphic(box, 0, 1);
        design->undoManager()->enableUndoRegistration();
        return design;
    }
    static constexpr QRectF TextBox{10, 10, 592, 772};

    // Clicks the toolbar's item of that action, as a user does.
    void clickToolbarItem(const char* selector)
    {
        platform::Toolbar* toolbar = window->toolbar();
        ASSERT_NE(toolbar, nullptr);
        toolbar->validateVisibleItems();
        for (QAction* item : toolbar->items()) {
            if (platform::actionSelector(item) == QLatin1String(selector) && item->isEnabled()) {
                item->trigger();
                return;
            }
        }
        FAIL() << "no enabled toolbar item " << selector;
    }

    LBCreateController* preview() const
    {
        return dynamic_cast<LBCreateController*>(window->createController());
    }

    // Whether the first label of the window's first sheet shows ink on the screen.
    static bool firstLabelInked(LBWindowController* of) { return !inkOfLabel(of, 1).isEmpty(); }

    // Where label n (from 1, along the rows) of the window's first sheet shows ink on the
    // screen, from the label's top-left corner; empty when it shows none.
    static QRect inkOfLabel(LBWindowController* of, qint64 n)
    {
        auto* shown = dynamic_cast<LBCreateController*>(of->createController());
        if (!shown)
            return {};
        const QVariantMap& layout = of->document()->dimensionInfo();
        const auto real = [&layout](const QString& key) {
            return DimensionInfo::real(layout, key);
        };
        const qint64 columns =
            std::max<qint64>(1, DimensionInfo::integer(layout, DimensionInfo::numColumns));
        const QSizeF size(real(DimensionInfo::labelWidth), real(DimensionInfo::labelHeight));
        const QPointF corner(
            real(DimensionInfo::leftMargin)
                + double((n - 1) % columns) * (size.width() + real(DimensionInfo::hLabelSpace)),
            real(DimensionInfo::topMargin)
                + double((n - 1) / columns) * (size.height() + real(DimensionInfo::vLabelSpace)));
        const double z = shown->zoomFactor();
        const QRect label =
            QRectF(shown->sheetRect(0).topLeft() + corner * z, size * z).toAlignedRect();
        const QImage image = shown->pageView()->grab().toImage();
        const QRect area = label.intersected(image.rect());
        QRect ink;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    ink |= QRect(x - label.x(), y - label.y(), 1, 1);
        return ink;
    }
};

} // namespace

TEST_F(PreviewJourney, TheLastSheetOfAMergeTallerThanAWidgetIsReachedAtTheHighestZoom)
{
    const std::unique_ptr<LBDocument> design = oneLabelSheets();
    openDocument(design.get());
    // 1,100 records through File > Import Comma-Separated Records…: a sheet each.
    QByteArray names;
    for (int i = 1; i <= 1100; ++i)
        names += "Person " + QByteArray::number(i) + "\n";
    ASSERT_TRUE(choose("importText:", 1));
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    answerPanel(panel, textFile("People.csv", names));
    ASSERT_TRUE(steps::importEnded(*window)) << "the import did not end";
    ASSERT_EQ(preview()->numberOfPages(), 1100);
    // The zoom pop-up's last item, 2100 %: the sheets stand some 18 million pixels tall,
    // past the 16,777,215 a widget may be.
    window->zoomPopupButton()->chooseItemAtIndex(13);
    const double z = preview()->zoomFactor();
    ASSERT_GT(z, 20.0);
    ASSERT_GT(preview()->pageViewSizeForZoom(z).height(), 16'777'215.0);
    clickToolbarItem("lockTextAction:");
    ASSERT_FALSE(window->textIsLocked());

    QAbstractScrollArea* scroll = preview()->scrollView();
    QScrollBar* bar = scroll->verticalScrollBar();
    const struct
    {
        const char* name;
        std::function<void()> toTheEnd;
    } ways[] = {
        {"the End key", [&] { QTest::keyClick(scroll, Qt::Key_End); }},
        {"the scroll bar's end", [&] { bar->triggerAction(QAbstractSlider::SliderToMaximum); }},
    };
    for (const auto& way : ways) {
        preview()->scrollView()->scrollToPoint(QPoint(0, 0));
        way.toTheEnd();
        // The foot of the last sheet shows.
        const QRectF last = preview()->sheetRect(1099);
        EXPECT_TRUE(waitFor([&] {
            return preview()->scrollView()->documentVisibleRect().bottom() >= last.bottom();
        })) << way.name;
        const QRectF visible(preview()->scrollView()->documentVisibleRect());
        // A click on its label's text opens that label's text: the last record's.
        const QRectF box(last.topLeft() + TextBox.topLeft() * z, TextBox.size() * z);
        const QRectF target = box.intersected(visible);
        ASSERT_FALSE(target.isEmpty()) << way.name << ": the last label does not show";
        const QPoint inViewport = (target.center() - visible.topLeft()).toPoint();
        QTest::mouseClick(preview()->pageView(), Qt::LeftButton, {},
                          preview()->pageView()->mapFrom(scroll->viewport(), inViewport));
        ASSERT_TRUE(waitFor([&] { return preview()->textEditor() != nullptr; }))
            << way.name << ": no editor opened";
        EXPECT_EQ(preview()->textEditor()->textStorage()->attributedString().string().trimmed(),
                  QStringLiteral("Person 1100"))
            << way.name;
        preview()->closeTextEditor();
    }
}

TEST_F(PreviewJourney, ResizingOneWindowLeavesTheOtherWindowsLabelsShowing)
{
    const std::unique_ptr<LBDocument> firstDesign = labelsSaying(QStringLiteral("First"));
    openDocument(firstDesign.get(), "First.quarnlb");
    LBWindowController* first = window;
    const std::unique_ptr<LBDocument> secondDesign = labelsSaying(QStringLiteral("Second"));
    openDocument(secondDesign.get(), "Second.quarnlb");
    LBWindowController* second = window;
    ASSERT_NE(first, second);
    for (LBWindowController* each : {first, second}) {
        ASSERT_EQ(each->mode(), LBWindowController::PreviewMode);
        ASSERT_TRUE(waitFor([&] { return firstLabelInked(each); })) << "no labels in preview";
    }

    // The user drags the first window wider: while its size changes, its sheets leave
    // their labels out; the second window's sheets are none of its business.
    LBPageView* resized = dynamic_cast<LBCreateController*>(first->createController())->pageView();
    const QSize before = resized->size();
    first->window()->resize(first->window()->size() + QSize(80, 0));
    ASSERT_TRUE(waitFor([&] { return resized->size() != before; }))
        << "the page view kept its size";
    EXPECT_FALSE(firstLabelInked(first));
    EXPECT_TRUE(firstLabelInked(second));
    // Once the size has settled, the first window shows its labels again.
    EXPECT_TRUE(waitFor([&] { return firstLabelInked(first); }));
}

// A design with a background placeholder, merged with four records: each of the four
// labels shows the placeholder's prompt whole, where the label shows it in design.
TEST_F(PreviewJourney, EveryLabelShowsTheBackgroundPlaceholdersPromptWhole)
{
    LBDocument design;
    design.undoManager()->disableUndoRegistration();
    design.setImportTextArray(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}, 1);
    const qint64 face = 0;
    design.setHasBackgroundPlaceholder(true, face);
    design.setDrawBackgroundPlaceholder(true, face);
    design.setPrintBackgroundPlaceholder(true, face);
    design.setPlaceholderColor(Qt::white, face);
    design.setPlaceholderLabel(QStringLiteral("Your Photo Here"), face);
    design.setPlaceholderLabelColor(Qt::black, face);
    design.undoManager()->enableUndoRegistration();
    openDocument(&design);
    ASSERT_EQ(window->mode(), LBWindowController::PreviewMode);
    ASSERT_TRUE(waitFor([this] { return firstLabelInked(window); })) << "no prompt in label 1";
    const QRect prompt = inkOfLabel(window, 1);
    const QVariantMap& layout = document->dimensionInfo();
    const double z = dynamic_cast<LBCreateController*>(window->createController())->zoomFactor();
    const QRectF label(0, 0, DimensionInfo::real(layout, DimensionInfo::labelWidth) * z,
                       DimensionInfo::real(layout, DimensionInfo::labelHeight) * z);
    // Whole: well inside the label, not cut at its edge.
    EXPECT_TRUE(label.adjusted(2, 2, -2, -2).contains(prompt)) << "the prompt is cut";
    for (qint64 n = 2; n <= 4; ++n) {
        const QRect ink = inkOfLabel(window, n);
        EXPECT_LE(std::abs(ink.left() - prompt.left()), 1) << "label " << n;
        EXPECT_LE(std::abs(ink.top() - prompt.top()), 1) << "label " << n;
        EXPECT_LE(std::abs(ink.width() - prompt.width()), 1) << "label " << n;
        EXPECT_LE(std::abs(ink.height() - prompt.height()), 1) << "label " << n;
    }
}

// A disc label whose photo covers the whole label square: preview shows the disc as it
// prints, the photo cut to the disc (nothing of it beyond, not even shaded) and no design
// guide over it.
TEST_F(PreviewJourney, ADiscLabelShowsCutToTheDiscWithoutTheDesignsGuides)
{
    openDocument();
    newDocumentFromTheKeys();
    const LayoutChooser chooser(window->window());
    chooser.chooseFirstDesign(QStringLiteral("Disc Labels"), QString());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return !chooser.sheet()->isVisible(); }))
        << "the chooser stayed open";
    alerts.clear();
    enterDesign();
    const QVariantMap& layout = document->dimensionInfo();
    const QRectF page(0, 0, DimensionInfo::real(layout, DimensionInfo::pageWidth),
                      DimensionInfo::real(layout, DimensionInfo::pageHeight));
    auto photo = std::make_shared<LBImage>();
    QImage pixels(64, 64, QImage::Format_RGB32);
    pixels.fill(QColor(220, 20, 20));
    photo->setImage(platform::Image::fromBitmap(pixels, QSizeF(64, 64)), LBGraphic::FillImageType);
    photo->setBounds(page);
    document->undoManager()->beginUndoGrouping();
    document->insertGraphic(photo, 0, 1);
    document->undoManager()->endUndoGrouping();

    ASSERT_TRUE(choose("switchToViewMode:"));
    ASSERT_TRUE(waitFor([&] { return preview() && preview()->pageView(); }));
    const std::optional<platform::BezierPath> discs = window->discLabelsPathForViewBounds(page);
    ASSERT_TRUE(discs.has_value()) << "the layout has no disc";
    // The disc in the page view's pixels, its edge (where smoothing blends) left out.
    const double z = preview()->zoomFactor();
    const QPointF origin = preview()->sheetRect(0).topLeft();
    const QPainterPath disc =
        (QTransform::fromScale(z, z) * QTransform::fromTranslate(origin.x(), origin.y()))
            .map(discs->toPainterPath());
    QPainterPathStroker stroker;
    stroker.setWidth(5.0);
    const QPainterPath edge = stroker.createStroke(disc);
    const auto reddish = [](QColor c) { return c.red() > c.green() + 40; };
    int inside = 0, insideRed = 0, outsideRed = 0;
    EXPECT_TRUE(waitFor([&] {
        const QImage shown = preview()->pageView()->grab().toImage();
        const QRect area =
            disc.boundingRect().toAlignedRect().adjusted(-20, -20, 20, 20) & shown.rect();
        inside = insideRed = outsideRed = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QPointF centre(x + 0.5, y + 0.5);
                if (edge.contains(centre))
                    continue;
                const bool red = reddish(shown.pixelColor(x, y));
                if (disc.contains(centre)) {
                    ++inside;
                    insideRed += red;
                } else {
                    outsideRed += red;
                }
            }
        }
        return inside > 0 && insideRed == inside;
    })) << insideRed
        << " of " << inside << " pixels of the disc show the photo";
    EXPECT_EQ(outsideRed, 0) << "the photo shows beyond the disc";
}
