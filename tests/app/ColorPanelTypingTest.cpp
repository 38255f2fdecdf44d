// A colour typed into the colour panel's hex field, key by key, as a user types it after
// clicking a palette's colour well: the graphic never takes a colour the user did not type
// (the panel reads the first three digits as a short notation) and ends with exactly the
// colour typed, in six digits or three, with or without "#"; the field shows what was typed
// (a "#" put in front), never rewritten by the colour coming back from the graphic; text
// that is no colour changes nothing, and the panel says so.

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
    // key by key over the field's text, then Return: after each key the field shows what
    // was typed (with the "#" it puts in front of a bare notation) and the graphic has its
    // first colour, or the whole colour once six digits are typed; Return leaves six digits
    // as they are.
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
        const QString shown = typed.startsWith(u'#') ? typed : QLatin1Char('#') + typed;
        const bool sixDigits = shown.size() == 7;
        const QColor whole = QColor::fromString(shown);
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            QTest::keyClick(field, typed.at(n - 1).toLatin1());
            runPostedEvents();
            const QString prefix = shown.left(n + (shown.size() - typed.size()));
            EXPECT_EQ(field->text(), prefix) << "the field was rewritten after " << n << " keys";
            const QColor now = graphicColor();
            EXPECT_TRUE(now == before || (sixDigits && n == typed.size() && now == whole))
                << prefix.toStdString() << " gave the graphic " << now.name().toStdString();
        }
        if (sixDigits) {
            EXPECT_EQ(graphicColor().name(), whole.name());
        }
        QTest::keyClick(field, Qt::Key_Return);
        runPostedEvents();
        EXPECT_EQ(field->text(), shown);
        well->deactivate();
    }
};

} // namespace

// A shape's fill is the colour typed: six digits or three, with or without "#", in either
// case, the colour they stand for once the typing ends, one colour after another. Text that
// is no colour leaves the fill as it was and is told about.
TEST_F(ColorPanelTyping, AShapesFillIsTheColourTypedInAnyNotationAndWhatIsNoColourIsTold)
{
    auto shape = std::make_shared<LBRectangle>();
    shape->setBounds(QRectF(20, 20, 120, 80));
    HUDWindowController* palette = paletteOn(shape, HUDWindowController::ShapeColorTools);
    ASSERT_NE(palette, nullptr);
    auto* well =
        palette->window()->findChild<platform::ColorWell*>(QStringLiteral("_shapeFillColor"));
    const auto fill = [this] { return layer().value(0)->fillColor(); };
    const struct
    {
        const char* typed;
        const char* fill; // nullptr: no colour, the fill stays
    } cases[] = {
        {"#2e7d32", "#2e7d32"}, {"#a0142c", "#a0142c"}, {"#3A7BD5", "#3a7bd5"},
        {"3a7bd6", "#3a7bd6"},  {"#F80", "#ff8800"},    {"f81", "#ff8811"},
        {"#12", nullptr},       {"1234", nullptr},      {"#12345", nullptr},
        {"#G80", nullptr},      {"blue", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QColor before = fill();
        typeIntoPanel(well, QLatin1String(c.typed), fill);
        const QString notice = platform::ColorPanel::hexFieldNotice();
        if (c.fill) {
            EXPECT_EQ(fill().name(), QLatin1String(c.fill));
            EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
        } else {
            EXPECT_EQ(fill(), before);
            EXPECT_TRUE(notice.contains(QLatin1String("is not a colour"))) << notice.toStdString();
        }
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
    EXPECT_EQ(textColor().name(), QStringLiteral("#2e7d32"));
    typeIntoPanel(font->_textColorButton, QStringLiteral("#a0142c"), textColor);
    EXPECT_EQ(textColor().name(), QStringLiteral("#a0142c"));
}
