// Numbers typed as a user types them (a click into the field, the keys, Return) into the
// inspector palette's fields and the layout chooser's custom size: what no design can hold
// (a size that is not finite once in points, one larger than the largest page, text that
// is no number, a comma for the decimal point, nothing at all) is refused and said where
// it was typed, and changes nothing, in the window nor in the document saved and opened
// again; what a field takes lands.

#include "KeyboardSteps.h"
#include "ProgramFixture.h"

#include "document/DimensionInfo.h"
#include "graphics/LBTextArea.h"
#include "inspector/HUDTextTools.h"
#include "inspector/HUDWindowController.h"
#include "layouts/LBLayoutSheetController.h"
#include "layouts/LBPaperSizeController.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/FieldNotice.h"
#include "shapes/LBRectangle.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>
#include <utility>

namespace {

// What a user may type into any number field: too large (in every unit, once in points),
// not finite, a negative zero, eleven nines, a comma for the decimal point, nothing and
// letters.
const char* const typedNumberTexts[] = {"1e308",       "-1e308", "nan", "inf", "-0",
                                        "99999999999", "12,5",   "",    "abc"};

// What the checks compare of a design: the rectangle's bounds, turn, line width and shadow
// blur, and the text box's font size.
struct DesignValues
{
    QRectF bounds;
    double rotation = 0;
    double lineWidth = 0;
    qint64 shadowBlur = 0;
    double fontSize = 0;
    bool operator==(const DesignValues&) const = default;
};

void PrintTo(const DesignValues& v, std::ostream* out)
{
    *out << "bounds " << v.bounds.x() << ", " << v.bounds.y() << ", " << v.bounds.width() << " x "
         << v.bounds.height() << ", turned " << v.rotation << ", line " << v.lineWidth << ", blur "
         << v.shadowBlur << ", font " << v.fontSize;
}

bool allFinite(const DesignValues& v)
{
    return std::isfinite(v.bounds.x()) && std::isfinite(v.bounds.y())
           && std::isfinite(v.bounds.width()) && std::isfinite(v.bounds.height())
           && std::isfinite(v.rotation) && std::isfinite(v.lineWidth) && std::isfinite(v.fontSize);
}

class TypedNumbers : public ProgramFixture
{
protected:
    void TearDown() override
    {
        ProgramFixture::TearDown();
        defaults().removeObjectForKey(QStringLiteral("Standalone Inspector Array"));
        defaults().removeObjectForKey(QStringLiteral("Show Contextual Inspector"));
        defaults().removeObjectForKey(QStringLiteral("Units Type"));
        defaults().removeObjectForKey(QStringLiteral("CustomPaperSizeUnitType"));
        LayoutChooser::forgetChoices();
    }

    // A saved design of a rectangle (with a shadow) and a text box, open in design.
    void openRectangleAndTextBox()
    {
        auto rectangle = std::make_shared<LBRectangle>();
        rectangle->setBounds(QRectF(40, 50, 120, 80));
        rectangle->setStrokeLineWidth(2);
        rectangle->setShadowInfo(LBGraphic::OrdinaryShadow, 3, 4, 45, 0.5, Qt::black);
        auto box = std::make_shared<LBTextArea>();
        box->setContents(platform::AttributedString(
            QStringLiteral("Ann Smith"),
            {{platform::FontAttributeName, QFont(QStringLiteral("DejaVu Sans"), 12)}}));
        box->setBounds(QRectF(40, 200, 200, 40));
        LBDocument design;
        design.undoManager()->beginUndoGrouping();
        design.insertGraphic(rectangle, 0, 1);
        design.insertGraphic(box, 1, 1);
        design.undoManager()->endUndoGrouping();
        openDocument(&design);
        enterDesign();
    }

    static DesignValues valuesOf(const QList<LBGraphicPtr>& graphics)
    {
        DesignValues v;
        for (const LBGraphicPtr& graphic : graphics) {
            auto* box = dynamic_cast<LBTextArea*>(graphic.get());
            if (box && box->isTextBox()) {
                v.fontSize = box->contents()
                                 ->attributedString()
                                 .attribute(platform::FontAttributeName, 0)
                                 .value<QFont>()
                                 .pointSizeF();
            } else if (graphic) {
                v.bounds = graphic->bounds();
                v.rotation = graphic->rotation();
                v.lineWidth = graphic->strokeLineWidth();
                qint64 height = 0, azimuth = 0;
                double alpha = 0;
                QColor color;
                graphic->shadowInfo(&height, &v.shadowBlur, &azimuth, &alpha, &color);
            }
        }
        return v;
    }

    LBGraphicPtr graphicOfKind(bool text) const
    {
        for (const LBGraphicPtr& graphic : layer())
            if (graphic->isTextBox() == text)
                return graphic;
        return nullptr;
    }
};

} // namespace

// Every number field of the palette that sizes, places, turns or draws a graphic, with each
// text: what is refused is said under the field, in the units the field shows, and leaves
// the design as it was; a negative zero is a place or a turn of 0. Saved and opened again,
// the design is the one in the window.
TEST_F(TypedNumbers, ThePalettesFieldsRefuseWhatNoDesignCanHold)
{
    using H = HUDWindowController;
    defaults().setInteger(0, QStringLiteral("Units Type")); // inches: 1e308 in overflows
    openRectangleAndTextBox();
    ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";
    HUDWindowController* palette = app->newStandaloneInspector();
    ASSERT_NE(palette, nullptr);
    const QPointF page = canvas()->visiblePageRect().topLeft();

    struct Row
    {
        const char* field;
        H::ToolsTag pane;
        bool text;                            // of the text box, else of the rectangle
        void (*zero)(DesignValues&, QPointF); // what "-0" makes of the design, or nullptr
    };
    const Row rows[] = {
        {"_xLocField", H::SizeTools, false,
         [](DesignValues& v, QPointF page) { v.bounds.moveLeft(page.x()); }},
        {"_yLocField", H::SizeTools, false,
         [](DesignValues& v, QPointF page) { v.bounds.moveTop(page.y()); }},
        {"_widthField", H::SizeTools, false, nullptr},
        {"_heightField", H::SizeTools, false, nullptr},
        {"_rotateComboBox", H::RotateFlipTools, false, [](DesignValues&, QPointF) {}},
        {"_shapeStrokeSizeField", H::ShapeColorTools, false, nullptr},
        {"_shadowBlurField", H::ShadowTools, false,
         [](DesignValues& v, QPointF) { v.shadowBlur = 0; }},
        {"_textSizeBox", H::FontTools, true, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";
        canvas()->clearSelection();
        canvas()->selectGraphic(graphicOfKind(row.text));
        ASSERT_TRUE(waitFor([&] {
            return palette->selectedGraphics() == QList<LBGraphicPtr>{graphicOfKind(row.text)};
        })) << "the palette does not follow the selection";
        palette->toolsPopupAction(row.pane);
        runPostedEvents();
        ASSERT_TRUE(activateWindow(palette->window())) << "the palette is not in front";
        QWidget* field = palette->window()->findChild<QWidget*>(QLatin1String(row.field));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisible() && field->isEnabled());
        for (const char* typed : typedNumberTexts) {
            SCOPED_TRACE(typed);
            const DesignValues before = valuesOf(layer());
            ASSERT_TRUE(typeIntoField(field, QLatin1String(typed))) << "the field took no typing";
            const QString said = platform::FieldNotice::text(field);
            DesignValues expected = before;
            if (row.zero && QLatin1String(typed) == QLatin1String("-0")) {
                row.zero(expected, page);
                EXPECT_TRUE(said.isEmpty()) << said.toStdString();
            } else {
                EXPECT_TRUE(said.contains(*typed ? QStringLiteral("\"%1\"").arg(typed)
                                                 : QStringLiteral("cannot be empty")))
                    << "the palette said \"" << said.toStdString() << '"';
            }
            EXPECT_EQ(valuesOf(layer()), expected);
        }
    }
    // What the palette says names the unit the fields show.
    ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";
    canvas()->clearSelection();
    canvas()->selectGraphic(graphicOfKind(false));
    ASSERT_TRUE(waitFor([&] { return palette->selectedGraphics().size() == 1; }));
    palette->toolsPopupAction(H::SizeTools);
    ASSERT_TRUE(activateWindow(palette->window())) << "the palette is not in front";
    QWidget* width = palette->window()->findChild<QWidget*>(QStringLiteral("_widthField"));
    ASSERT_TRUE(typeIntoField(width, QStringLiteral("1e308")));
    EXPECT_EQ(platform::FieldNotice::text(width),
              QStringLiteral("The width cannot be \"1e308\": type a number above 0 and up to "
                             "200 in."));

    const DesignValues shown = valuesOf(layer());
    ASSERT_TRUE(allFinite(shown));
    ASSERT_TRUE(choose("saveDocument:"));
    ASSERT_TRUE(waitFor([this] { return !document->isDocumentEdited(); })) << "not saved";
    const std::unique_ptr<LBDocument> reopened =
        LBDocument::initWithContentsOfFile(document->fileName(), LBDocument::LabelDocumentType);
    ASSERT_NE(reopened, nullptr);
    // (A document keeps its graphics' places on the page, the canvas on the desk around it.)
    DesignValues saved = shown;
    saved.bounds.translate(-page);
    EXPECT_EQ(valuesOf(reopened->graphicsOnPage(0)->value(1)), saved);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

// The custom size of a new document's layout chooser, in inches: a paper size or margin
// the sheet cannot have is said in the sheet's warning line, and the layout cannot be
// chosen; a margin of -0 is a margin of 0, which the document takes, and has when saved
// and opened again.
TEST_F(TypedNumbers, TheCustomSizeRefusesWhatNoSheetCanHave)
{
    using Pane = LBPaperSizeController;
    defaults().setInteger(0, QStringLiteral("CustomPaperSizeUnitType"));
    openDocument();
    LBWindowController* home = window;
    struct Row
    {
        Pane::Field field;
        const char* key;
        bool takesZero; // "-0", typed last, is taken and chosen
    };
    const Row rows[] = {
        {Pane::PaperWidthField, "pageWidth", false},
        {Pane::PaperHeightField, "pageHeight", false},
        {Pane::TopMarginField, "topMargin", true},
        {Pane::LeftMarginField, "leftMargin", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // File > New, a sheet of labels, its custom size on custom paper.
        window = home;
        newDocumentFromTheKeys();
        const LayoutChooser chooser(window->window());
        chooser.clickProject(QStringLiteral("Labels"));
        chooser.clickButton(QStringLiteral("Continue"));
        chooser.clickButton(
            LBLayoutSheetController::layoutSheetString(QStringLiteral("Custom Size…")));
        const QList<LBLayoutSheetController*> open = LBLayoutSheetController::openControllers();
        LBPaperSizeController* pane = open.isEmpty() ? nullptr : open.last()->paperSizeController();
        ASSERT_NE(pane, nullptr) << "no custom size";
        QComboBox* paper = pane->paperSizePopup();
        paper->setCurrentIndex(paper->count() - 1);
        Q_EMIT paper->activated(paper->count() - 1);
        QPushButton* chooseButton = nullptr;
        for (QPushButton* button : chooser.sheet()->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Choose") && button->isVisible())
                chooseButton = button;
        ASSERT_NE(chooseButton, nullptr);
        ASSERT_TRUE(chooseButton->isEnabled());

        for (const char* typed : typedNumberTexts) {
            if (row.takesZero && QLatin1String(typed) == QLatin1String("-0"))
                continue;
            SCOPED_TRACE(typed);
            ASSERT_TRUE(typeIntoField(pane->field(row.field), QLatin1String(typed)));
            EXPECT_FALSE(chooseButton->isEnabled());
            // The sheet says why in its warning line: what to type, naming what was typed
            // unless it holds no size at all.
            QString said;
            for (QLabel* label : chooser.sheet()->findChildren<QLabel*>())
                if (label->isVisible() && label->text() == pane->overflowWarning())
                    said = label->text();
            EXPECT_TRUE(said == QLatin1String("Type a paper width and height greater than 0.")
                        || said.contains(*typed ? QStringLiteral("\"%1\"").arg(typed)
                                                : QStringLiteral("cannot be empty")))
                << "the sheet said \"" << said.toStdString() << '"';
            const double kept = DimensionInfo::real(pane->dimensionInfo(), QLatin1String(row.key));
            EXPECT_TRUE(std::isfinite(kept) && std::abs(kept) <= DimensionInfo::MaxPageSide)
                << kept;
        }
        if (!row.takesZero) {
            chooser.clickButton(QStringLiteral("Close"));
            ASSERT_TRUE(waitFor([&] { return LayoutChooser(home->window()).empty(); }));
            continue;
        }
        // Return, ending the typing, chooses the layout as the sheet's default button does.
        ASSERT_TRUE(typeIntoField(pane->field(row.field), QStringLiteral("-0")));
        ASSERT_TRUE(waitFor([this] { return LayoutChooser(window->window()).empty(); }))
            << "Return did not choose the layout";
        EXPECT_EQ(DimensionInfo::real(document->dimensionInfo(), QLatin1String(row.key)), 0.0);
        const QString path = folder.filePath(QStringLiteral("%1.quarnlb").arg(row.key));
        ASSERT_TRUE(choose("saveDocument:"));
        QFileDialog* panel = openPanel();
        ASSERT_NE(panel, nullptr) << "no save panel";
        answerPanel(panel, path);
        ASSERT_TRUE(waitFor([this] { return !document->isDocumentEdited(); })) << "not saved";
        const std::unique_ptr<LBDocument> reopened =
            LBDocument::initWithContentsOfFile(path, LBDocument::LabelDocumentType);
        ASSERT_NE(reopened, nullptr);
        for (const QString& key : {DimensionInfo::pageWidth, DimensionInfo::pageHeight,
                                   DimensionInfo::topMargin, DimensionInfo::leftMargin}) {
            EXPECT_EQ(DimensionInfo::real(reopened->dimensionInfo(), key),
                      DimensionInfo::real(document->dimensionInfo(), key))
                << key.toStdString();
        }
        EXPECT_EQ(DimensionInfo::real(reopened->dimensionInfo(), QLatin1String(row.key)), 0.0);
    }
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

// A width typed into the Dimensions pane, Tab, a height, Return, as a user types them: Tab
// selects the height's whole value, also once the window has reloaded the pane for the new
// width, so the height typed replaces it; each value is a step Edit > Undo names.
TEST_F(TypedNumbers, TabToTheNextDimensionReplacesItsValue)
{
    defaults().setInteger(0, QStringLiteral("Units Type"));
    // The inspector palettes as the launch makes them, shown when asked for.
    defaults().setBool(false, QStringLiteral("Show Contextual Inspector"));
    app->makeInspectors();
    openRectangleAndTextBox();
    ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";
    const LBGraphicPtr box = graphicOfKind(true);
    canvas()->clearSelection();
    canvas()->selectGraphic(box);
    runPostedEvents();
    canvas()->setFocus();
    ASSERT_TRUE(waitFor([this] { return QApplication::focusWidget() == canvas(); }))
        << "the canvas does not have the keys";
    QLineEdit* width = dimensionsFieldFromKeys("_widthField");
    ASSERT_NE(width, nullptr) << "Ctrl+1 showed no Dimensions pane";
    auto* height = width->window()->findChild<QLineEdit*>(QStringLiteral("_heightField"));
    ASSERT_NE(height, nullptr);
    const QRectF before = box->bounds();

    ASSERT_TRUE(activateWindow(width->window())) << "the palette is not in front";
    QTest::mouseClick(width, Qt::LeftButton, {}, width->rect().center());
    ASSERT_TRUE(waitFor([width] { return width->hasFocus(); })) << "the width took no focus";
    QTest::keyClicks(width, QStringLiteral("1.5"));
    QTest::keyClick(width, Qt::Key_Tab);
    ASSERT_TRUE(waitFor([height] { return height->hasFocus(); })) << "Tab went elsewhere";
    // The window's reload of the pane for the new width comes a turn later.
    runPostedEvents();
    EXPECT_EQ(height->selectedText(), height->text());
    QTest::keyClicks(height, QStringLiteral("1.8"));
    QTest::keyClick(height, Qt::Key_Return);
    runPostedEvents();
    EXPECT_EQ(platform::FieldNotice::text(height), QString());
    EXPECT_EQ(height->text(), QStringLiteral("1.8 in"));
    EXPECT_DOUBLE_EQ(box->bounds().width(), 108.0);
    EXPECT_DOUBLE_EQ(box->bounds().height(), 129.6);

    window->validateMenus();
    EXPECT_EQ(window->menuItemWithSelector(QStringLiteral("undo:"))->text(),
              QStringLiteral("Undo Resize"));
    ASSERT_TRUE(choose("undo:"));
    ASSERT_TRUE(choose("undo:"));
    EXPECT_EQ(box->bounds(), before);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

// A value typed into a field of a pane, Tab, a value typed into the pane's next field,
// Return, as a user types them, in the panes the window reloads once a value is taken: Tab
// selects the next field's whole value, also once the pane was reloaded for the first value,
// so that the value typed replaces it (added to the value shown, it would be another number
// or none); each value is a step Edit > Undo names.
TEST_F(TypedNumbers, TabToTheNextFieldOfAPaneReplacesItsValue)
{
    using H = HUDWindowController;
    defaults().setInteger(0, QStringLiteral("Units Type"));
    defaults().setBool(false, QStringLiteral("Show Contextual Inspector"));
    app->makeInspectors();
    openRectangleAndTextBox();
    // The text's first indent 3 and the rectangle's soft colour, so that every field Tab
    // goes to shows a value a number typed after it would change.
    LBGraphicPtr box = graphicOfKind(true);
    LBGraphicPtr rectangle = graphicOfKind(false);
    {
        auto* text = dynamic_cast<LBTextArea*>(box.get());
        platform::TextStorage indented(text->contents()->attributedString());
        HUDTextTools::typoFieldActionForText(indented, platform::Range(0, indented.length()),
                                             HUDTextTools::Indent1, 3.0, nullptr);
        text->setContents(indented.attributedString());
        rectangle->setColorMaskType(LBGraphic::InsideColorMask, 20, 30, 40, 10, 90);
    }
    const auto paragraph = [](const LBGraphic& g, HUDTextTools::ParagraphField field) {
        const platform::AttributedString& text =
            dynamic_cast<const LBTextArea&>(g).contents()->attributedString();
        return HUDTextTools::getParagraphValuesForText(text, platform::Range(0, text.length()))
            .values[field];
    };
    const auto mask = [](const LBGraphic& g, int which) {
        qint64 v[5] = {};
        g.colorMaskType(&v[0], &v[1], &v[2], &v[3], &v[4], nullptr);
        return double(v[which]);
    };
    const auto shadow = [](const LBGraphic& g, bool blur) {
        qint64 height = 0, radius = 0, azimuth = 0;
        double alpha = 0;
        QColor color;
        g.shadowInfo(&height, &radius, &azimuth, &alpha, &color);
        return double(blur ? radius : height);
    };
    struct Case
    {
        const char* pane;
        H::ToolsTag tag;
        LBGraphicPtr graphic;
        const char* first;
        const char* second;
        std::function<std::pair<double, double>(const LBGraphic&)> values; // both fields'
        const char* shown;                                                 // by the second
        const char* step;
    };
    const Case cases[] = {
        {"Typography", H::TypographyTools, box, "_spaceAfterField", "_indent1Field",
         [&](const LBGraphic& g) {
             return std::pair{paragraph(g, HUDTextTools::SpaceAfter),
                              paragraph(g, HUDTextTools::Indent1)};
         },
         "7", "Paragraph Style"},
        {"Shadow", H::ShadowTools, rectangle, "_shadowOffsetField", "_shadowBlurField",
         [&](const LBGraphic& g) {
             return std::pair{shadow(g, false), shadow(g, true)};
         },
         "7 pt", "Shadow Blur"},
        {"Soft colour", H::ShapeColorTools, rectangle, "_softFillOffsetField", "_softFillSizeField",
         [&](const LBGraphic& g) {
             return std::pair{mask(g, 4), mask(g, 1)};
         },
         "7", "Soft Fill Size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane);
        ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";
        canvas()->clearSelection();
        canvas()->selectGraphic(c.graphic);
        runPostedEvents();
        canvas()->setFocus();
        // Inspector > the pane, from the menu bar once the palette lists the selection's panes.
        ASSERT_TRUE(waitFor([&] {
            window->validateMenus();
            const QAction* item =
                window->menuItemWithSelector(QStringLiteral("inspectorToolsAction:"), c.tag);
            return item && item->isEnabled();
        })) << "the Inspector menu offers no such pane";
        ASSERT_TRUE(choose("inspectorToolsAction:", c.tag));
        HUDWindowController* palette = app->smartInspector();
        ASSERT_NE(palette, nullptr);
        QLineEdit* first = nullptr;
        QLineEdit* second = nullptr;
        ASSERT_TRUE(waitFor([&] {
            first = palette->window()->findChild<QLineEdit*>(QLatin1String(c.first));
            second = palette->window()->findChild<QLineEdit*>(QLatin1String(c.second));
            return first && second && first->isVisible() && second->isVisible();
        })) << "the pane shows no such fields";

        ASSERT_TRUE(activateWindow(palette->window())) << "the palette is not in front";
        QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
        ASSERT_TRUE(waitFor([first] { return first->hasFocus(); })) << "the field took no focus";
        QTest::keyClicks(first, QStringLiteral("5"));
        QTest::keyClick(first, Qt::Key_Tab);
        ASSERT_TRUE(waitFor([second] { return second->hasFocus(); })) << "Tab went elsewhere";
        // The window's reload of the pane for the first value comes a turn later.
        runPostedEvents();
        EXPECT_EQ(second->selectedText(), second->text());
        QTest::keyClicks(second, QStringLiteral("7"));
        QTest::keyClick(second, Qt::Key_Return);
        runPostedEvents();
        EXPECT_EQ(platform::FieldNotice::text(second), QString());
        EXPECT_EQ(second->text(), QLatin1String(c.shown));
        EXPECT_EQ(c.values(*c.graphic), std::pair(5.0, 7.0));
        window->validateMenus();
        EXPECT_EQ(window->menuItemWithSelector(QStringLiteral("undo:"))->text(),
                  QStringLiteral("Undo ") + QLatin1String(c.step));
    }
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}
