// The preview as a user meets it in the program's windows: two document windows side by
// side, one of them resized while the other goes on showing its labels.

#include "ProgramFixture.h"

#include "document/DimensionInfo.h"
#include "graphics/LBTextArea.h"
#include "layouts/LBPageView.h"
#include "merge/LBCreateController.h"
#include "platform/text/AttributedString.h"

#include "WaitFor.h"

#include <QFont>
#include <QImage>

#include <memory>

namespace {

class PreviewJourney : public ProgramFixture
{
protected:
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

    LBCreateController* preview() const
    {
        return dynamic_cast<LBCreateController*>(window->createController());
    }

    // Whether the first label of the window's first sheet shows ink on the screen.
    static bool firstLabelInked(LBWindowController* of)
    {
        auto* shown = dynamic_cast<LBCreateController*>(of->createController());
        if (!shown)
            return false;
        const QVariantMap& layout = of->document()->dimensionInfo();
        const auto real = [&layout](const QString& key) {
            return DimensionInfo::real(layout, key);
        };
        const double z = shown->zoomFactor();
        const QRectF label(
            shown->sheetRect(0).topLeft()
                + QPointF(real(DimensionInfo::leftMargin), real(DimensionInfo::topMargin)) * z,
            QSizeF(real(DimensionInfo::labelWidth), real(DimensionInfo::labelHeight)) * z);
        const QImage image = shown->pageView()->grab().toImage();
        const QRect area = label.toAlignedRect().intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    return true;
        return false;
    }
};

} // namespace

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
