// A colour typed into the colour panel's hex field, key by key, as a user types it after
// clicking a palette's colour well: the graphic never takes a colour the user did not type
// (the panel reads the first three digits as a short notation) and ends with exactly the
// colour typed; the field shows what was typed, never rewritten by the colour coming back
// from the graphic.

#include "KeyboardSteps.h"
#include "ProgramFixture.h"

#include "graphics/LBTextArea.h"
#include "inspector/HUDTextPanes.h"
#include "inspector/HUDWindowController.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/ColorWell.h"
#include "shapes/LBRectangle.h"

#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

class ColorPanelTyping : public ProgramFixture
{
protected:
    void TearDown() override
    {
        if (platform::ColorWell* well = platform::ColorWell::activeWell())
            well->deactivate();
        platform::ColorPanel::sharedColorPanel()->hide();
        ProgramFixture::TearDown();
        defaults().removeObjectForKey(QStringLiteral("Standalone Inspector Array"));
    }

    // The design holding the graphic, selected, and a palette on the pane.
    HUDWindowController* paletteOn(const LBGraphicPtr& graphic, HUDWindowController::ToolsTag pane)
    {
        openDesignWith(graphic);
        canvas()->selectGraphic(layer().value(0));
        runPostedEvents();
        EXPECT_TRUE(activateWindow(window->window())) << "the design window is not in front";
        HUDWindowController* palette = app->newStandaloneInspector();
        if (palette)
            palette->toolsPopupAction(pane);
        return palette;
    }

    // Clicks the well, then into the panel's hex field, and types the colour's notation
    // key by key over the field's text: after each key the field shows what was typed and
    // the graphic has its first colour or the whole colour typed.
    void typeIntoPanel(platform::ColorWell* well, const QString& typed,
                       const std::function<QColor()>& graphicColor)
    {
        ASSERT_NE(well, nullptr);
        const QColor before = graphicColor();
        QTest::mouseClick(well, Qt::LeftButton);
        QColorDialog* panel = platform::ColorPanel::sharedColorPanel();
        ASSERT_TRUE(waitFor([panel] { return panel->isVisible(); })) << "no colour panel";
        ASSERT_TRUE(activateWindow(panel)) << "the colour panel is not in front";
        QLineEdit* field = platform::ColorPanel::hexField();
        ASSERT_NE(field, nullptr) << "the panel has no hex field";
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(waitFor([field] { return QApplication::focusWidget() == field; }))
            << "the hex field took no focus";
        field->selectAll();
        const QColor wanted = QColor::fromString(typed);
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            QTest::keyClick(field, typed.at(n - 1).toLatin1());
            runPostedEvents();
            const QString prefix = typed.left(n);
            EXPECT_EQ(field->text(), prefix) << "the field was rewritten after " << n << " keys";
            const QColor now = graphicColor();
            EXPECT_TRUE(now == before || (n == typed.size() && now == wanted))
                << prefix.toStdString() << " gave the graphic " << now.name().toStdString();
        }
        EXPECT_EQ(graphicColor().name(), wanted.name());
        // Return in the field leaves the colour as it is.
        QTest::keyClick(field, Qt::Key_Return);
        runPostedEvents();
        EXPECT_EQ(graphicColor().name(), wanted.name());
        EXPECT_EQ(field->text(), typed);
        well->deactivate();
    }
};

} // namespace

TEST_F(ColorPanelTyping, AShapesFillIsTheColourTyped)
{
    auto shape = std::make_shared<LBRectangle>();
    shape->setBounds(QRectF(20, 20, 120, 80));
    HUDWindowController* palette = paletteOn(shape, HUDWindowController::ShapeColorTools);
    ASSERT_NE(palette, nullptr);
    auto* well =
        palette->window()->findChild<platform::ColorWell*>(QStringLiteral("_shapeFillColor"));
    const auto fill = [this] { return layer().value(0)->fillColor(); };
    for (const char* typed : {"#2e7d32", "#a0142c"}) {
        SCOPED_TRACE(typed);
        typeIntoPanel(well, QLatin1String(typed), fill);
    }
}

TEST_F(ColorPanelTyping, ATextsColourIsTheColourTyped)
{
    auto box = std::make_shared<LBTextArea>();
    box->setContents(QStringLiteral("Ann Smith"));
    box->setBounds(QRectF(12, 12, 200, 40));
    HUDWindowController* palette = paletteOn(box, HUDWindowController::FontTools);
    ASSERT_NE(palette, nullptr);
    HUDFontTools* font = nullptr;
    ASSERT_TRUE(waitFor([&] {
        font = qobject_cast<HUDFontTools*>(palette->currentTools());
        return font != nullptr;
    })) << "the palette does not show the Font pane";
    const auto textColor = [this] {
        const auto* text = dynamic_cast<const LBTextArea*>(layer().value(0).get());
        return text->contents()
            ->attributedString()
            .attribute(platform::ForegroundColorAttributeName, 0)
            .value<QColor>();
    };
    typeIntoPanel(font->_textColorButton, QStringLiteral("#2e7d32"), textColor);
    typeIntoPanel(font->_textColorButton, QStringLiteral("#a0142c"), textColor);
}
