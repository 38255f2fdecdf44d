// A design made from the layout chooser (File > New, the chooser clicked through) opens on
// the top of its page, where a letterhead's heading and a disc sheet's first disc are; a
// picture inserted into a disc sheet goes into its first disc; the user guide's steps for a
// title along a disc's rim, followed as written, put the title there.

#include "ProgramFixture.h"

#include "KeyboardSteps.h"
#include "LayoutChooser.h"
#include "WaitFor.h"

#include "graphics/LBTextArea.h"
#include "inspector/HUDWindow.h"
#include "inspector/HUDWindowController.h"
#include "merge/LBExportPanel.h"
#include "platform/drawing/Bundle.h"
#include "platform/ui/DocumentFileDialog.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "shapes/LBImage.h"
#include "window/LBEditController.h"

#include <poppler-qt6.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QMenu>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>
#include <utility>

namespace {

class NewDesignJourney : public ProgramFixture
{
protected:
    void TearDown() override
    {
        ProgramFixture::TearDown();
        LayoutChooser::forgetChoices();
    }
};

} // namespace

TEST_F(NewDesignJourney, APageTallerThanTheWindowOpensOnItsTop)
{
    openDocument();
    // A disc sheet is picked from the sheet list; a letterhead goes from its project
    // straight to the designs.
    for (const auto& [project, hasSheetList] :
         {std::pair{"Disc Labels", true}, std::pair{"Letterhead", false}}) {
        SCOPED_TRACE(project);
        newDocumentFromTheKeys();
        ASSERT_FALSE(HasFatalFailure());
        const LayoutChooser chooser(window->window());
        if (hasSheetList)
            chooser.chooseFirstDesign(QLatin1String(project), QString());
        else
            chooser.chooseFirstDesign(QLatin1String(project));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitFor([&] { return !chooser.sheet()->isVisible(); }))
            << "the chooser stayed open";
        alerts.clear();

        const auto* edit = dynamic_cast<const LBEditController*>(window->editController());
        ASSERT_NE(edit, nullptr) << "the new design is not in design mode";
        const QRect visible = edit->scrollView()->documentVisibleRect();
        const QRectF page = edit->topPageRect();
        ASSERT_GT(page.height(), visible.height()) << "the page fits: nothing to scroll";
        EXPECT_GE(page.top(), visible.top());
        EXPECT_LT(page.top(), visible.bottom());
        EXPECT_LT(page.left(), visible.right());
    }
}

// Return in the layout chooser goes on as the step's default button does, whichever of the
// step's buttons has the keys: from the project to its sheets, from the sheet to its designs,
// from the design to the new design; never into the Open panel of "Open Existing…", nor
// closing the new document.
TEST_F(NewDesignJourney, ReturnInTheChooserGoesOnAsItsDefaultButtonDoes)
{
    int panels = 0;
    platform::DocumentFileDialog::setResponder(
        [&panels](platform::DocumentFileDialog&) { ++panels; });
    const auto noPanels = qScopeGuard([] { platform::DocumentFileDialog::setResponder({}); });
    openDocument();
    newDocumentFromTheKeys();
    ASSERT_FALSE(HasFatalFailure());
    const LayoutChooser chooser(window->window());
    ASSERT_FALSE(chooser.empty());
    ASSERT_TRUE(activateWindow(chooser.sheet())) << "the chooser is not in front";

    // The keys where the chooser puts them, then on each other button of its first step.
    for (const char* keysOn : {"", "Open Existing…", "Close"}) {
        SCOPED_TRACE(*keysOn ? keysOn : "as the chooser opens");
        ASSERT_EQ(chooser.step(), 0);
        if (*keysOn)
            chooser.giveKeysToButton(QString::fromUtf8(keysOn));
        chooser.pressReturn();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(panels, 0) << "Return opened the Open panel";
        ASSERT_TRUE(chooser.sheet()->isVisible()) << "Return closed the chooser";
        ASSERT_EQ(chooser.step(), 1) << "Return did not go on to the labels' sheets";
        chooser.clickButton(QStringLiteral("Go Back"));
    }
    chooser.pressReturn();
    ASSERT_EQ(chooser.step(), 1);
    chooser.giveKeysToButton(QStringLiteral("Custom Size…"));
    chooser.pressReturn();
    ASSERT_EQ(chooser.step(), 2) << "Return did not go on to the sheet's designs";
    chooser.clickFirstTemplate();
    chooser.giveKeysToButton(QStringLiteral("Go Back"));
    chooser.pressReturn();
    EXPECT_TRUE(waitFor([&] { return !chooser.sheet()->isVisible(); }))
        << "Return did not choose the design";
    EXPECT_NE(dynamic_cast<const LBEditController*>(window->editController()), nullptr)
        << "the new design is not in design mode";
    EXPECT_EQ(panels, 0);
}

// Insert > Image File… on a sheet of two discs puts the picture into the first disc, fitted
// to it, as on a sheet of labels it goes into the label: the middle of the page lies between
// the discs.
TEST_F(NewDesignJourney, APictureOnADiscSheetGoesIntoTheFirstDisc)
{
    openDocument();
    newDocumentFromTheKeys();
    ASSERT_FALSE(HasFatalFailure());
    const LayoutChooser chooser(window->window());
    chooser.chooseFirstDesign(QStringLiteral("Disc Labels"), QStringLiteral("5824 "));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return !chooser.sheet()->isVisible() && canvas(); }))
        << "the chooser stayed open";
    alerts.clear();
    // The discs as the design shows them: the first outline is the first disc's.
    const std::optional<platform::BezierPath> faces =
        window->discLabelsPathForViewBounds(canvas()->visiblePageRect());
    ASSERT_TRUE(faces);
    const QList<QPolygonF> outlines = faces->toPainterPath().toSubpathPolygons();
    ASSERT_EQ(outlines.size(), 4) << "not two discs with their holes";
    const QRectF disc = outlines.first().boundingRect();
    ASSERT_LT(disc.bottom(), canvas()->visiblePageRect().center().y());

    const qsizetype before = layer().size();
    ASSERT_TRUE(choose("importAction:"));
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    answerPanel(panel, pictureFile("Cover.png", QSize(900, 600)));
    ASSERT_EQ(layer().size(), before + 1);
    const auto* picture = dynamic_cast<const LBImage*>(layer().first().get());
    ASSERT_NE(picture, nullptr);
    const QRectF placed = picture->bounds();
    EXPECT_LT(QLineF(placed.center(), disc.center()).length(), 1.0);
    EXPECT_TRUE(disc.adjusted(-1, -1, 1, 1).contains(placed));
    EXPECT_NEAR(placed.width(), disc.width(), 1.0); // fitted, its proportions kept
    EXPECT_NEAR(placed.height(), placed.width() * 600 / 900, 0.5);
}

namespace {

// The user guide's steps for a title along a disc's rim, as plain text.
QString discTitleStepsOfTheGuide()
{
    QFile guide(platform::Bundle().pathForFileResource(QStringLiteral("Veltrin.html")));
    if (!guide.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(guide.readAll()).replace(u'\n', u' ');
    const qsizetype from = text.indexOf(QLatin1String("A title along the rim of a disc."));
    if (from < 0)
        return {};
    text = text.mid(from, text.indexOf(QLatin1String("</ol>"), from) - from);
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    return text.simplified();
}

// The first number the pattern captures in the text; NaN when it does not match.
double numberIn(const QString& text, const char* pattern, int capture = 1)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QString::fromLatin1(pattern)).match(text);
    return match.hasMatch() ? match.captured(capture).toDouble() : std::nan("");
}

} // namespace

// The guide's steps for a title along a disc's rim, followed as written in design on sheets
// of three disc sizes, one title over the top of the first disc (Outside) and one along its
// bottom (Inside): on the 5824 sheet with the numbers of the guide's example, on an A4
// sheet of 117 mm discs and on a sheet of mini discs with its rule. Exported, the sheet
// holds both titles inside the first disc, near its rim, one above its middle and one below.
TEST_F(NewDesignJourney, TheGuidesDiscTitleStepsPutATitleAlongTheRimInsideTheDisc)
{
    const QString guide = discTitleStepsOfTheGuide();
    ASSERT_FALSE(guide.isEmpty()) << "the guide has no steps for a disc's title";
    // What the guide says to do, read from it.
    const bool untickProportions = guide.contains(QLatin1String("untick Keep proportions"));
    const double margin = numberIn(guide, R"(the disc's width less ([\d.]+) in)");
    const double heightsOverTheTop = numberIn(
        guide, R"(less the title's height ([\d.]+) times for a title over the top, or once)");
    const char* const example =
        R"(%1, Width and Height ([\d.]+) in, X ([\d.]+) in and Y ([\d.]+) in)";
    struct Side
    {
        const char* name; // as the guide names it
        int button;       // of the Curved Text pane's Outside / Inside pair
        double heights;   // how many times the title's height the box is narrower
    };
    const Side sides[] = {{"over the top", 0, heightsOverTheTop}, {"along the bottom", 1, 1.0}};
    ASSERT_TRUE(std::isfinite(margin) && std::isfinite(heightsOverTheTop))
        << "the guide gives no size for the box: " << guide.toStdString();
    for (const Side& side : sides)
        ASSERT_TRUE(
            std::isfinite(numberIn(guide, QString::fromLatin1(example).arg(side.name).toLatin1())))
            << "the guide gives no example " << side.name << ": " << guide.toStdString();

    struct Sheet
    {
        const char* sheet;
        const char* title;
        int points;
        bool guidesExample; // the numbers of the guide's example, else its rule
    } const sheets[] = {{"5824 ", "Summer Holidays 2026", 24, true},
                        {"L6015 ", "Summer Holidays 2026", 24, false},
                        {"OL5600 ", "Mix Tape 2026", 14, false}};
    // The launch's inspector palette: made when a design first asks for it.
    app->makeInspectors();
    openDocument();
    LBWindowController* const home = window;
    HUDWindowController* palette = nullptr;
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.sheet);
        window = home;
        newDocumentFromTheKeys();
        ASSERT_FALSE(HasFatalFailure());
        {
            const LayoutChooser chooser(window->window());
            chooser.chooseFirstDesign(QStringLiteral("Disc Labels"), QLatin1String(sheet.sheet));
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(waitFor([&] { return !chooser.sheet()->isVisible() && canvas(); }))
                << "the chooser stayed open";
        }
        alerts.clear();
        // The first disc, as the rulers show it: in inches from the sheet's corner.
        const QRectF page = canvas()->visiblePageRect();
        const std::optional<platform::BezierPath> faces = window->discLabelsPathForViewBounds(page);
        ASSERT_TRUE(faces);
        const QRectF disc = faces->toPainterPath().toSubpathPolygons().value(0).boundingRect();
        const auto inches = [](double points) { return std::round(points / 72 * 100) / 100; };
        const double discWidth = inches(disc.width());

        // The sheet exported (File > Export…) at 144 dots per inch.
        const auto exportedSheet = [&](const char* name) {
            const QString exported = folder.filePath(QLatin1String(sheet.sheet).trimmed()
                                                     + QLatin1Char(' ') + QLatin1String(name));
            auto* panel =
                panelFromKeys<LBExportPanel>(window->window(), Qt::Key_E, Qt::ControlModifier);
            EXPECT_NE(panel, nullptr) << "File > Export… showed no panel";
            if (!panel)
                return QImage();
            answerPanel(panel, exported);
            const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(exported);
            EXPECT_NE(pdf, nullptr);
            return pdf ? pdf->page(0)->renderToImage(144, 144) : QImage();
        };
        const QImage blank = exportedSheet("Blank.pdf");
        ASSERT_FALSE(blank.isNull());

        for (const Side& side : sides) {
            SCOPED_TRACE(side.name);
            // 1. Insert > Curved Text Box, the title typed, Esc.
            ASSERT_TRUE(activateWindow(window->window()));
            ASSERT_TRUE(choose("createTextBoxAction:", 2));
            auto* typedInto = dynamic_cast<LBTextArea*>(canvas()->editingGraphic());
            ASSERT_TRUE(typedInto && typedInto->textEditor())
                << "the new box is not open for typing";
            // (Typed into the box's editor, where the keys go.)
            QTest::keyClicks(typedInto->textEditor(), QLatin1String(sheet.title));
            QTest::keyClick(typedInto->textEditor(), Qt::Key_Escape);
            ASSERT_TRUE(waitFor([this] { return canvas()->editingGraphic() == nullptr; }));
            const LBGraphicPtr box = layer().value(0);
            ASSERT_NE(box, nullptr);
            // (The Inspector menu offers the box's panes, with their keys, once the
            // selection settles.)
            ASSERT_TRUE(waitFor([this] {
                return window->menuItemWithSelector(QStringLiteral("inspectorToolsAction:"),
                                                    HUDWindowController::CurvedTextTools);
            })) << "the Inspector menu offers no pane of the box";
            // 2. The Font pane by its keys, the size typed.
            const auto paneByKeys = [&](Qt::Key digit, HUDWindowController::ToolsTag pane) {
                // Typed where the keys go: the design window, or the palette whose field was
                // typed into last.
                QTest::keySequence(QGuiApplication::focusWindow(), QKeySequence(Qt::CTRL | digit));
                return waitFor([&] {
                    palette = app->smartInspector();
                    return palette && palette->selectedToolsTag() == pane;
                });
            };
            const auto field = [&palette](const char* name) {
                return palette->window()->findChild<QWidget*>(QLatin1String(name));
            };
            ASSERT_TRUE(paneByKeys(Qt::Key_6, HUDWindowController::FontTools));
            ASSERT_TRUE(typeIntoField(field("_textSizeBox"), QString::number(sheet.points)));
            // 3. The Dimensions pane by its keys: a square box, in the middle of the disc.
            ASSERT_TRUE(paneByKeys(Qt::Key_1, HUDWindowController::SizeTools));
            auto* proportions =
                qobject_cast<QAbstractButton*>(field("_constrainProportionsCheckbox"));
            ASSERT_NE(proportions, nullptr);
            if (untickProportions && proportions->isChecked())
                QTest::mouseClick(proportions, Qt::LeftButton);
            const QString sizes = QString::fromLatin1(example).arg(side.name);
            const double size =
                sheet.guidesExample
                    ? numberIn(guide, sizes.toLatin1())
                    : inches((discWidth - margin - side.heights * sheet.points / 72.0) * 72);
            const auto place = [&](double edge) {
                return inches((edge + (discWidth - size) / 2) * 72);
            };
            const double x = sheet.guidesExample ? numberIn(guide, sizes.toLatin1(), 2)
                                                 : place(inches(disc.left() - page.left()));
            const double y = sheet.guidesExample ? numberIn(guide, sizes.toLatin1(), 3)
                                                 : place(inches(disc.top() - page.top()));
            for (const auto& [name, value] :
                 {std::pair{"_widthField", size}, std::pair{"_heightField", size},
                  std::pair{"_xLocField", x}, std::pair{"_yLocField", y}})
                ASSERT_TRUE(typeIntoField(field(name), QString::number(value))) << name;
            // 4. Curved Text chosen in the pop-up at the top of the palette, then the side.
            HUDTextPopUpButton* panes = palette->toolsPopup();
            QTest::mouseClick(panes, Qt::LeftButton);
            QMenu* menu = panes->itemMenu();
            ASSERT_TRUE(waitFor([menu] { return menu->isVisible(); })) << "no list of panes";
            QAction* curved = nullptr;
            for (QAction* item : menu->actions())
                if (item->text() == QLatin1String("Curved Text"))
                    curved = item;
            ASSERT_NE(curved, nullptr);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(curved).center());
            ASSERT_TRUE(waitFor([&palette] {
                return palette->selectedToolsTag() == HUDWindowController::CurvedTextTools;
            }));
            auto* outsideOrInside =
                palette->window()->findChild<QButtonGroup*>(QStringLiteral("_curvedTextMatrix"));
            ASSERT_NE(outsideOrInside, nullptr);
            QTest::mouseClick(outsideOrInside->button(side.button), Qt::LeftButton);
            EXPECT_NEAR(box->bounds().width(), box->bounds().height(), 0.5);
        }

        // File > Export…: the titles' ink (what the sheet exported before them did not
        // hold) lies in the disc, within 3/4 in of its rim and no nearer to it than 1/20 in;
        // some above the disc's middle, some below.
        const QImage titled = exportedSheet("Titled.pdf");
        ASSERT_EQ(titled.size(), blank.size());
        const QPointF middle = disc.center() - page.topLeft();
        const double rim = disc.width() / 2;
        int above = 0, below = 0, astray = 0;
        for (int py = 0; py < titled.height(); ++py)
            for (int px = 0; px < titled.width(); ++px) {
                if (qGray(titled.pixel(px, py)) >= 128 || qGray(blank.pixel(px, py)) < 128)
                    continue;
                const QPointF at(px / 2.0, py / 2.0);
                const double fromMiddle = QLineF(middle, at).length();
                if (fromMiddle > rim - 72.0 / 20 || fromMiddle < rim - 72.0 * 3 / 4)
                    ++astray;
                else
                    ++(at.y() < middle.y() ? above : below);
            }
        EXPECT_EQ(astray, 0) << "of " << above + below << " inked points";
        EXPECT_GT(above, 200);
        EXPECT_GT(below, 200);
        document->close();
        runPostedEvents();
    }
}
