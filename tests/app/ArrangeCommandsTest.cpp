// Arrange menu commands chosen from the menu bar on a design: Natural Size across the kinds
// of graphic (only shown text sizes a graphic to it), and Define as Placeholder as the
// toggle its tick shows.

#include "ProgramFixture.h"

#include "graphics/LBTextArea.h"
#include "shapes/LBCircle.h"
#include "shapes/LBImage.h"
#include "shapes/LBRectangle.h"
#include "shapes/LBRoundedRect.h"
#include "shapes/LBSemiCircle.h"
#include "shapes/LBStar.h"

#include <QDialog>

#include <functional>

namespace {

class ArrangeCommands : public ProgramFixture
{
protected:
    // Opens a design holding the graphic, selects it and chooses the command.
    void chooseOn(const LBGraphicPtr& graphic, const char* selector)
    {
        openDesignWith(graphic);
        select(layer().value(0));
        ASSERT_TRUE(choose(selector)) << selector << " is not offered";
    }

    // Selects the graphic as a click of its own does: the selection is a step apart from
    // the command chosen next, so an Undo of the command leaves it selected.
    void select(const LBGraphicPtr& graphic)
    {
        canvas()->selectGraphic(graphic);
        runPostedEvents();
    }

    // The graphic's bounds on the page (the canvas shows the page at an offset of its own).
    static QRectF onPage(const LBGraphic& graphic)
    {
        return graphic.bounds().translated(-graphic.visiblePageOrigin());
    }

    // The sheet of that name shown now; nullptr when none is.
    static QDialog* sheetShown(const char* name)
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* sheet = qobject_cast<QDialog*>(widget);
            if (sheet && sheet->isVisible() && sheet->objectName() == QLatin1String(name))
                return sheet;
        }
        return nullptr;
    }

    bool ticked(const char* selector)
    {
        window->validateMenus();
        QAction* item = window->menuItemWithSelector(QLatin1String(selector), 0);
        return item && item->isChecked();
    }
};

struct NaturalSizeCase
{
    const char* name;
    std::function<LBGraphicPtr(const ArrangeCommands&)> make;
    // The size expected; empty: the size the graphic's text needs.
    QSizeF expected;
};

std::shared_ptr<LBTextArea> withText(std::shared_ptr<LBTextArea> graphic, const char* text)
{
    graphic->setContents(QString::fromUtf8(text));
    return graphic;
}

class NaturalSize : public ArrangeCommands, public ::testing::WithParamInterface<NaturalSizeCase>
{
public:
    using ProgramFixture::folder;
};

const NaturalSizeCase naturalSizeCases[] = {
    {"Rectangle", [](auto&) { return std::make_shared<LBRectangle>(); }, {50, 50}},
    {"Circle", [](auto&) { return std::make_shared<LBCircle>(); }, {50, 50}},
    {"Star", [](auto&) { return std::make_shared<LBStar>(); }, {50, 50}},
    {"RoundedRect", [](auto&) { return std::make_shared<LBRoundedRect>(); }, {50, 50}},
    // Its own rule: twice as wide as high.
    {"SemiCircle", [](auto&) { return std::make_shared<LBSemiCircle>(); }, {100, 50}},
    // A shape whose text was added and left empty shows none.
    {"ShapeWithEmptyText",
     [](auto&) { return withText(std::make_shared<LBRectangle>(), ""); },
     {50, 50}},
    {"EmptyTextBox", [](auto&) { return std::make_shared<LBTextArea>(); }, {50, 50}},
    {"TextBox", [](auto&) { return withText(std::make_shared<LBTextArea>(), "Hello"); }, {}},
    {"ShapeWithText", [](auto&) { return withText(std::make_shared<LBRectangle>(), "Hello"); }, {}},
    // A picture's size of its own: 40 × 30 pixels at the file's 144 dpi.
    {"Picture",
     [](const ArrangeCommands& t) {
         QImage pixels(40, 30, QImage::Format_RGB32);
         pixels.fill(Qt::blue);
         pixels.setDotsPerMeterX(5669);
         pixels.setDotsPerMeterY(5669);
         const QString path =
             static_cast<const NaturalSize&>(t).folder.filePath(QStringLiteral("picture.png"));
         EXPECT_TRUE(pixels.save(path));
         auto picture = std::make_shared<LBImage>();
         picture->setImageFilePath(path, true, false, LBGraphic::FillImageType);
         return picture;
     },
     {20, 15}},
};

} // namespace

TEST_P(NaturalSize, GivesTheGraphicItsOwnSizeAtItsOrigin)
{
    const NaturalSizeCase& row = GetParam();
    LBGraphicPtr graphic = row.make(*this);
    graphic->setBounds(QRectF(10, 10, 200, 50));
    chooseOn(graphic, "makeNaturalSize:");
    const LBGraphicPtr shown = layer().value(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(onPage(*shown).topLeft(), QPointF(10, 10));
    if (row.expected.isEmpty()) {
        // The text's own size: a line of "Hello", far from the box's 200 × 50 or a square.
        const auto* text = dynamic_cast<const LBTextArea*>(shown.get());
        ASSERT_NE(text, nullptr);
        const QSizeF size = shown->bounds().size();
        EXPECT_EQ(size, text->requiredSize(LBTextArea::maxSize().width()));
        EXPECT_GT(size.width(), 20.0);
        EXPECT_LT(size.width(), 80.0);
        EXPECT_GT(size.height(), 8.0);
        EXPECT_LT(size.height(), 30.0);
    } else {
        EXPECT_EQ(shown->bounds().size(), row.expected);
    }
    // One step: Undo gives the graphic its size back.
    ASSERT_TRUE(choose("undo:"));
    EXPECT_EQ(onPage(*shown), QRectF(10, 10, 200, 50));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NaturalSize, ::testing::ValuesIn(naturalSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArrangeCommands, DefineAsPlaceholderFromTheMenuTakesAPlaceholderBack)
{
    auto rectangle = std::make_shared<LBRectangle>();
    rectangle->setBounds(QRectF(20, 20, 80, 60));
    rectangle->setIsPlaceholder(true);
    rectangle->setDrawPlaceholderText(true);
    rectangle->setPlaceholderLabel(QStringLiteral("Photo here"));
    openDesignWith(rectangle);
    const LBGraphicPtr placeholder = layer().value(0);
    select(placeholder);
    EXPECT_TRUE(ticked("defineAsPlaceholder:"));

    // The ticked item takes it back: no sheet asks how to define one.
    ASSERT_TRUE(choose("defineAsPlaceholder:"));
    EXPECT_EQ(sheetShown("PlaceholderSettings"), nullptr);
    EXPECT_FALSE(placeholder->isPlaceholder());
    EXPECT_FALSE(placeholder->drawsPlaceholderText());
    EXPECT_FALSE(ticked("defineAsPlaceholder:"));

    // One Undo makes it the placeholder it was.
    ASSERT_TRUE(choose("undo:"));
    EXPECT_TRUE(placeholder->isPlaceholder());
    EXPECT_TRUE(placeholder->drawsPlaceholderText());
    EXPECT_TRUE(ticked("defineAsPlaceholder:"));

    // Not ticked, the item defines one: the settings sheet opens.
    ASSERT_TRUE(choose("redo:"));
    ASSERT_FALSE(placeholder->isPlaceholder());
    ASSERT_TRUE(choose("defineAsPlaceholder:"));
    ASSERT_TRUE(waitFor([] { return sheetShown("PlaceholderSettings") != nullptr; }));
    sheetShown("PlaceholderSettings")->reject();
    runPostedEvents();
    EXPECT_FALSE(placeholder->isPlaceholder());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}
