// The template step's design folders: the size search with its similar sizes and offsets,
// the outline rows, the templates of a row, the search, matched sets and the program's own
// designs, on design trees made in temporary folders.

#include "controls/LBTableCells.h"
#include "graphics/LBProcessState.h"
#include "layouts/LBLayoutItem.h"
#include "layouts/LBLayoutSheetController.h"
#include "layouts/LBTemplateObject.h"
#include "layouts/LayoutSheetHost.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QTemporaryDir>

#include <cmath>

namespace {

using Controller = LBLayoutSheetController;

// Makes the folders of each path (a template is a package: a folder with its extension).
void makePaths(const QString& root, const QStringList& paths)
{
    // A failing ASSERT here returns from this helper only, so the test goes on. The failure
    // message names the path that could not be made. mkpath also makes every missing parent, so
    // one entry builds the whole chain from root to template package.
    for (const QString& path : paths)
        ASSERT_TRUE(QDir().mkpath(root + "/" + path)) << qPrintable(path);
}

// Gives the last path part of each top design folder, in the order topFolders() holds them, so
// tests can compare both which folders were found and their order.
QStringList folderNames(const Controller& chooser)
{
    QStringList names;
    for (const Controller::DesignFolder& folder : chooser.topFolders())
        names << QFileInfo(folder.item->fullPath()).fileName();
    return names;
}

// Gives the titles of the current template list in order. On the "All" and "Blank" rows the blank
// comes first, which is why several tests drop the first entry with mid(1).
QStringList templateNames(const Controller& chooser)
{
    QStringList names;
    for (const auto& item : chooser.templates())
        names << item->imageTitle();
    return names;
}

// Stands in for the host the chooser hands its result to. It keeps the path and offset of a chosen
// design and the dictionary of a blank layout, and the other host calls do nothing.
class ChosenLayoutHost : public LayoutSheetHost
{
public:
    // Only the path and offset are kept; the other arguments are ignored and the call always
    // returns 1.
    qint64 chooseLayout(const QString& path, const std::optional<QVariantMap>&, bool,
                        const QPointF& offset, qint64) override
    {
        chosenPath = path;
        chosenOffset = offset;
        return 1;
    }
    void chooseBlankLayout(const QVariantMap& layoutDict, bool includesLabelType, qint64, bool,
                           bool, bool, bool) override
    {
        blankLayout = layoutDict;
        blankIncludesLabelType = includesLabelType;
    }
    void removeLayoutSheetController() override {}
    void updateDescriptionText() override {}
    LBDocument* document() const override { return nullptr; }
    QWidget* window() const override { return nullptr; }

    QString chosenPath;
    QPointF chosenOffset;
    QVariantMap blankLayout;
    bool blankIncludesLabelType = false;
};

// Stock lists of envelopes of the sizes a test needs, and empty design roots.
class DesignFoldersTest : public ::testing::Test
{
protected:
    // Points every root the chooser reads (support, designs, smart templates, card stocks) at
    // fresh temporary folders, so a test sees only the trees it builds. The A4 choice is turned
    // off, and one envelope stock of 9.5 x 4.125 in (684 x 297 pt at 72 per inch) is written.
    void SetUp() override
    {
        LBProcessState::setApplicationSupportPath(_support.path());
        LBProcessState::setDesignsFolderPath(_designs.path() + "/");
        Controller::setSmartTemplatesPath(_smart.path());
        _savedStocks = Controller::cardStockPath();
        Controller::setCardStockPath(_stocks.path());
        platform::UserDefaults::standardUserDefaults().setBool(false,
                                                               "Layout Sheet A4 Paper Selected");
        setEnvelopes({{"Stock", "9.5in", "4.125in"}});
    }
    // Puts back the card stock path saved in SetUp and clears the smart templates path. The
    // support and designs paths are left pointing at folders removed with the fixture.
    void TearDown() override
    {
        Controller::setCardStockPath(_savedStocks);
        Controller::setSmartTemplatesPath(QString());
    }

    // Sizes stay as text, as in a stock list, so the chooser's own size parsing is what the tests
    // exercise.
    struct Stock
    {
        const char* code;
        const char* width;
        const char* height;
    };
    void setEnvelopes(const QList<Stock>& stocks) { setStocks("Envelopes", stocks); }
    // Writes one property list per project folder. Because the file is truncated, a later call
    // replaces the stock SetUp wrote rather than adding to it, and each card's row index is its
    // place in the list given.
    void setStocks(const QString& project, const QList<Stock>& stocks)
    {
        QVariantList cards;
        for (const Stock& stock : stocks)
            cards << QVariantMap{{"paperCode", stock.code},
                                 {"labelWidth", stock.width},
                                 {"labelHeight", stock.height},
                                 {"paperSize", "Letter"},
                                 {"category", project}};
        QDir().mkpath(_stocks.path() + "/" + project);
        QFile file(_stocks.path() + "/" + project + "/Test-Letter.plist");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(platform::PropertyList::toXml(cards));
    }
    // A chooser of envelopes on the template step with the stock of that row.
    std::unique_ptr<Controller> envelopeChooser(qint64 row = 0)
    {
        // A stock remembered from another list would turn the list to A4 sizes.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(
            "Layout Sheet Selected Envelope Type String");
        // The order matters: the project type and the stock row are chosen on step 1, and the
        // design folders for that stock's size are looked up on entering step 2.
        auto chooser = std::make_unique<Controller>(true, 0);
        chooser->setSelectedProjectType(0);
        chooser->goToStep(1);
        chooser->selectRow(row);
        chooser->goToStep(2);
        return chooser;
    }
    QString designs() const { return _designs.path(); }

    // Each temporary folder is deleted with the fixture, so trees never leak between tests.
    QTemporaryDir _support;
    QTemporaryDir _designs;
    QTemporaryDir _smart;
    QTemporaryDir _stocks;
    QString _savedStocks;
};

} // namespace

TEST(DesignSizes, ReadsComparesAndTrimsSizeTexts)
{
    struct Case
    {
        const char* text;
        double width;
        double height;
    };
    // Sizes are read at 72 points per inch, so 4x2 in gives 288 x 144. Millimetres are scaled by
    // 72/25.4, so 100 mm gives about 283.46. A leading ".25" is accepted. Three numbers, words, a
    // missing width or empty text all give 0 x 0.
    const Case sizes[] = {
        {"4x2 in", 288, 144},
        {"100x50 mm", 283.464567, 141.7322835},
        {"0.5x.25in", 36, 18},
        {"4x2x1 in", 0, 0},
        {"four by two", 0, 0},
        {"x2 in", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : sizes) {
        const QSizeF size = Controller::pixelSizeForString(c.text);
        EXPECT_NEAR(size.width(), c.width, 1e-6) << c.text;
        EXPECT_NEAR(size.height(), c.height, 1e-6) << c.text;
    }
    // A result of 1 means the same size, and larger numbers mean less alike: the swapped 4x2
    // against 2x4 gives 4. Text that cannot be read as a size gives infinity, so such a folder can
    // never be the nearest.
    EXPECT_DOUBLE_EQ(Controller::compareSize("4x2 in", "4x2 in", false), 1.0);
    EXPECT_DOUBLE_EQ(Controller::compareSize("4x2 in", "2x4 in", false), 4.0);
    EXPECT_DOUBLE_EQ(Controller::compareSize("4x2 in", "8x1 in", true), 2.0);
    EXPECT_TRUE(std::isinf(Controller::compareSize("4x2 in", "notes", false)));
    // Only zeros after a decimal point are removed, and the point too when nothing is left after
    // it. So "300" and "4.125in" stay as they are, and "0.0" becomes "0".
    for (const auto& [in, out] : {std::pair{"2.500", "2.5"},
                                  {"3.00", "3"},
                                  {"300", "300"},
                                  {"4.125in", "4.125in"},
                                  {"0.0", "0"}})
        EXPECT_EQ(Controller::stripTrailingZerosFromString(in), out) << in;
}

TEST_F(DesignFoldersTest, TheExactSizeWinsOverSimilarOnesFoundFirst)
{
    // Root A holds only the near 9x4 in size. B holds the exact size plus a hidden folder, a
    // folder of another project and a size folder named "notes". Only "Exact" should be found,
    // though A is read first.
    makePaths(designs(),
              {"A/Envelopes/9x4 in/Near/N1.quarnev", "B/Envelopes/9.5x4.125 in/Exact/E1.quarnev",
               "B/Envelopes/9.5x4.125 in/Exact/Sub/E0.quarnev",
               "B/Envelopes/9.5x4.125 in/.hidden/H.quarnev",
               "B/Letterhead/9.5x4.125 in/Other project/O.quarnpg",
               "B/Envelopes/notes/Junk/J.quarnev"});
    auto chooser = envelopeChooser();
    EXPECT_EQ(folderNames(*chooser), QStringList{"Exact"});
    EXPECT_DOUBLE_EQ(chooser->folderSizeSimilarity(), 1.0);
    EXPECT_EQ(chooser->templatePrompt(), "Choose a template:");
    // The outline rows are "All" and "Blank" followed by one row per top folder, so row 2 is the
    // first design folder.
    EXPECT_EQ(chooser->designFolderRows(), (QStringList{"All", "Blank", "Exact"}));
    // "All": the blank first, then every template, sub-folders included, by file name.
    EXPECT_EQ(templateNames(*chooser).mid(1), (QStringList{"E0", "E1"}));
    EXPECT_TRUE(chooser->templates().first()->blankPaperSize().width() > 0);
    chooser->selectOutlineRow(1); // "Blank"
    ASSERT_EQ(chooser->templates().size(), 1);
    // The blank's longer side is scaled to 120, so its height is 4.125 * 120 / 9.5, about 52.1.
    EXPECT_NEAR(chooser->templates().first()->blankPaperSize().height(), 4.125 * 120 / 9.5, 1e-9);
    chooser->selectOutlineRow(2);
    EXPECT_EQ(templateNames(*chooser), (QStringList{"E0", "E1"}));
    // The outline item of a folder row holds its sub-folders. Choosing the row with the child
    // "Sub" narrows the list to that sub-folder's E0.
    LBLayoutItem* exact = chooser->outlineRootItem(2);
    ASSERT_TRUE(exact);
    ASSERT_EQ(exact->numberOfChildren(), 1);
    chooser->selectOutlineRow(2, exact->childAtIndex(0));
    EXPECT_EQ(templateNames(*chooser), QStringList{"E0"});
    EXPECT_TRUE(chooser->chooseDesignEnabled());
    // Row -1 clears the choice: no templates remain, and choosing a design is turned off.
    chooser->selectOutlineRow(-1);
    EXPECT_TRUE(chooser->templates().isEmpty());
    EXPECT_FALSE(chooser->chooseDesignEnabled());
}

// Both halved sizes compare at 2.0 against the stock and so tie; 2 in wide compares worse and is
// dropped.
TEST_F(DesignFoldersTest, TiedSimilarSizesKeepTheirOwnOffsets)
{
    // 4.75 wide and 2.0625 high are both half the 9.5 x 4.125 stock; 2 wide is further.
    const QStringList tree = {"A/Envelopes/9.5x2.0625 in/Low/L.quarnev",
                              "A/Envelopes/4.75x4.125 in/Narrow/N.quarnev",
                              "A/Envelopes/2x4.125 in/Far/F.quarnev"};
    makePaths(designs(), tree);
    auto chooser = envelopeChooser();
    // Each tied folder keeps its own centring offset. Low is 684 x 148.5 pt, so it moves down (297
    // - 148.5) / 2 = 74.25. Narrow is 342 x 297 pt, so it moves right (684 - 342) / 2 = 171.
    EXPECT_EQ(folderNames(*chooser), (QStringList{"Low", "Narrow"}));
    EXPECT_DOUBLE_EQ(chooser->folderSizeSimilarity(), 2.0);
    ASSERT_EQ(chooser->topFolders().size(), 2);
    EXPECT_EQ(chooser->topFolders().at(0).offset, QPointF(0, (297 - 148.5) / 2.0));
    EXPECT_EQ(chooser->topFolders().at(1).offset, QPointF((684 - 342) / 2.0, 0));

    // The same whatever order the folders were made in.
    QTemporaryDir reversed;
    QStringList backwards = tree;
    std::reverse(backwards.begin(), backwards.end());
    makePaths(reversed.path(), backwards);
    // The designs root now points at the tree made in reverse order, and a new chooser reads it.
    LBProcessState::setDesignsFolderPath(reversed.path());
    auto again = envelopeChooser();
    EXPECT_EQ(folderNames(*again), folderNames(*chooser));
    EXPECT_EQ(again->topFolders().at(1).offset, chooser->topFolders().at(1).offset);

    // The hand-off moves the design by its own folder's offset.
    ChosenLayoutHost host;
    // The host must be attached before a design is chosen, since the hand-off goes to it. Row 3 is
    // Narrow because the rows are All, Blank, Low and Narrow.
    again->beginSheetForController(&host);
    again->selectOutlineRow(3); // "Narrow"
    ASSERT_EQ(templateNames(*again), QStringList{"N"});
    again->chooseDesignAction();
    EXPECT_TRUE(host.chosenPath.endsWith("/Narrow/N.quarnev"));
    // The offset handed over is Narrow's own (171, 0), not the first tied folder's.
    EXPECT_EQ(host.chosenOffset, QPointF(171, 0));
}

TEST_F(DesignFoldersTest, DesignsOfTheNearestSizeAreOfferedCentredWhetherLargerOrSmaller)
{
    // Around the 9.5 x 4.125 in (684 x 297 pt) stock: wider and lower, narrower and higher,
    // and a far smaller one. Each, once the nearer ones are gone, is offered centred (a
    // larger design by a negative offset) and the prompt names its size as the sheet list
    // writes sizes (a size stored long, shortened).
    makePaths(designs(),
              {"A/Envelopes/9.666666667x4 in/Long/L.quarnev", "A/Envelopes/10x4 in/Wider/W.quarnev",
               "A/Envelopes/9x4.5 in/Higher/H.quarnev", "A/Envelopes/6x3 in/Small/S.quarnev"});
    struct Case
    {
        const char* folder;
        const char* sizeFolder;
        const char* shownSize;
        QPointF offset;
    };
    // Cases run nearest first; the loop deletes each size folder after checking it, so the next
    // one becomes the nearest. Long is about 696 pt wide, giving x = -6 and y = 4.5. Wider gives
    // (-18, 4.5), Higher gives (18, -13.5) and Small gives (126, 40.5).
    const Case cases[] = {
        {"Long", "9.666666667x4 in", "9.667x4 in",
         QPointF((684 - 9.666666667 * 72) / 2.0, (297 - 288) / 2.0)},
        {"Wider", "10x4 in", "10x4 in", QPointF((684 - 720) / 2.0, (297 - 288) / 2.0)},
        {"Higher", "9x4.5 in", "9x4.5 in", QPointF((684 - 648) / 2.0, (297 - 324) / 2.0)},
        {"Small", "6x3 in", "6x3 in", QPointF((684 - 432) / 2.0, (297 - 216) / 2.0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        auto chooser = envelopeChooser();
        EXPECT_EQ(folderNames(*chooser), QStringList{c.folder});
        ASSERT_EQ(chooser->topFolders().size(), 1);
        EXPECT_EQ(chooser->topFolders().at(0).offset, c.offset);
        // When the size is not the stock's own, the prompt names it, written to at most three
        // decimals: 9.666666667 shows as 9.667.
        EXPECT_EQ(chooser->templatePrompt(),
                  QStringLiteral("Choose a template (showing %1 templates):").arg(c.shownSize));
        // The hand-off moves the design by that offset.
        ChosenLayoutHost host;
        chooser->beginSheetForController(&host);
        // Row 2 is the single folder left, after All and Blank.
        chooser->selectOutlineRow(2);
        ASSERT_EQ(templateNames(*chooser).size(), 1);
        chooser->chooseDesignAction();
        EXPECT_EQ(host.chosenOffset, c.offset);
        ASSERT_TRUE(QDir(designs() + "/A/Envelopes/" + c.sizeFolder).removeRecursively());
    }
    // None at all: the blank alone.
    auto none = envelopeChooser();
    EXPECT_TRUE(folderNames(*none).isEmpty());
    EXPECT_EQ(none->designFolderRows(), (QStringList{"All", "Blank"}));
}

TEST_F(DesignFoldersTest, DiscDesignsOfTheDiscsSizeServeAnotherHoleSize)
{
    // Disc stocks come from the disc catalogue: a disc of the designs' 4.625 in with a
    // smaller hole, and one too small for them.
    QByteArray sheets;
    for (const auto& [code, outer] : {std::pair{"Small-Hole", "4.625in"}, {"Mini", "3in"}})
        sheets += QStringLiteral("<PaperFormat><Manufacturer>M</Manufacturer><ID>%1</ID>"
                                 "<PageSize>Letter</PageSize><Labels><Label>"
                                 "<LabelType>CDDisc</LabelType><Width>%2</Width>"
                                 "<Height>%2</Height><Diameter>%2</Diameter>"
                                 "<HoleDiameter>0.6in</HoleDiameter><LeftMargin>1in</LeftMargin>"
                                 "<TopMargin>2in</TopMargin></Label></Labels></PaperFormat>")
                      .arg(code, outer)
                      .toUtf8();
    const QByteArray catalogue =
        "<?xml version=\"1.0\"?>\n<PaperFormatList>" + sheets + "</PaperFormatList>";
    makePaths(designs(), {"A/Disc Labels/4.625x1.625 in/Discs/D.quarnl"});

    // The remembered disc type is cleared first, and the catalogue is parsed on step 1 before a
    // manufacturer and row are picked. A parse failure is reported with the chooser's own error
    // text.
    const auto discChooser = [&catalogue](qint64 row) {
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(
            "Layout Sheet Selected Disc Type String 2");
        auto chooser = std::make_unique<Controller>(true, 0);
        chooser->setSelectedProjectType(Controller::DiscLabelsProject);
        chooser->goToStep(1);
        EXPECT_TRUE(chooser->parseCatalogue(catalogue, Controller::DiscLabelsProject))
            << chooser->catalogueError().toStdString();
        chooser->selectDiscManufacturerAtIndex(0);
        chooser->selectRow(row);
        chooser->goToStep(2);
        return chooser;
    };
    auto smallHole = discChooser(0);
    EXPECT_EQ(folderNames(*smallHole), QStringList{"Discs"});
    ASSERT_EQ(smallHole->topFolders().size(), 1);
    // Centred as one of its own size: at the disc's corner, whatever the holes.
    EXPECT_EQ(smallHole->topFolders().at(0).offset, QPointF(72, 144));
    // A smaller disc gets them centred on it, past its edge all round.
    auto mini = discChooser(1);
    EXPECT_EQ(folderNames(*mini), QStringList{"Discs"});
    ASSERT_EQ(mini->topFolders().size(), 1);
    // The 3 in disc is 216 pt against the designs' 4.625 in (333 pt), so each axis moves by (216 -
    // 333) / 2 = -58.5, giving (13.5, 85.5).
    EXPECT_EQ(mini->topFolders().at(0).offset,
              QPointF(72, 144) + QPointF(216 - 333, 216 - 333) / 2.0);
}

TEST_F(DesignFoldersTest, SizeNamesFollowTheStockAndTheOrientation)
{
    // Row 0 is Half (3 x 0.5 in) and row 1 is Thirds, whose height is written with four decimals.
    setEnvelopes({{"Half", "3in", ".5in"}, {"Thirds", "2.625in", "4.3333in"}});
    makePaths(designs(),
              {"A/Envelopes/2.625x4.333 in/Thirds/T.quarnev", "A/Envelopes/3x0.5 in/Half/H.quarnev",
               "A/Envelopes/0.5x3 in/Turned/U.quarnev"});
    auto thirds = envelopeChooser(1);
    // The 4.3333 in stock finds the folder whose height is written as 4.333.
    EXPECT_EQ(folderNames(*thirds), QStringList{"Thirds"});
    auto half = envelopeChooser(0);
    EXPECT_EQ(folderNames(*half), QStringList{"Half"});
    half->pageOrientationAction(1); // the portrait button while portrait: nothing
    EXPECT_EQ(folderNames(*half), QStringList{"Half"});
    // In landscape the size looked up is turned to 0.5 x 3 in, so Turned replaces Half.
    half->pageOrientationAction(0);
    EXPECT_TRUE(half->landscapeOrientationSelected());
    EXPECT_EQ(folderNames(*half), QStringList{"Turned"});
}

TEST_F(DesignFoldersTest, TemplatesOfRowsSearchAndProjectsWithoutBlanks)
{
    // A text file is not a template and is skipped. A .quarnl package counts like a .quarnev one
    // here.
    makePaths(designs(), {"A/Envelopes/9.5x4.125 in/Exact/beta.quarnev",
                          "A/Envelopes/9.5x4.125 in/Exact/Alpha.quarnev",
                          "A/Envelopes/9.5x4.125 in/Exact/notes.txt",
                          "A/Envelopes/9.5x4.125 in/Exact/gamma.quarnl"});
    auto chooser = envelopeChooser();
    // The list is sorted by name without regard to case: Alpha, beta, gamma.
    EXPECT_EQ(templateNames(*chooser).mid(1), (QStringList{"Alpha", "beta", "gamma"}));
    chooser->searchTemplateName("A");
    EXPECT_EQ(templateNames(*chooser).mid(1), (QStringList{"Alpha", "beta", "gamma"}));
    // "ET" matches only beta, and the blank is not kept once the search narrows the list.
    chooser->searchTemplateName("ET");
    EXPECT_EQ(templateNames(*chooser), QStringList{"beta"});
    // Clearing the search brings back the blank and all three templates.
    chooser->searchTemplateName("");
    EXPECT_EQ(chooser->templates().size(), 4);

    // Contact lists and activity reports offer no blank.
    for (qint64 type : {4, 7}) {
        Controller pages(true, 500);
        pages.setSelectedProjectType(type);
        pages.goToStep(2);
        EXPECT_TRUE(pages.templates().isEmpty()) << type;
    }
}

TEST_F(DesignFoldersTest, LetterheadInLandscapeShowsOnlyTheExactSize)
{
    setStocks("Letterhead", {{"US Letter", "8.5", "11"}});
    makePaths(designs(),
              {"A/Letterhead/11x8.5 in/Across/X.quarnpg", "A/Letterhead/8x11 in/Near/N.quarnpg"});
    // This chooser goes straight to step 2 with project type 1, whose stock list here is the
    // single 8.5 x 11 in letterhead.
    Controller chooser(true, 500);
    chooser.setSelectedProjectType(1);
    chooser.goToStep(2);
    EXPECT_EQ(folderNames(chooser), QStringList{"Near"}); // 8.5 x 11: similar only
    // In landscape the exact 11 x 8.5 in folder is found, and the similar 8x11 folder is not
    // offered beside it.
    chooser.pageOrientationAction(0);
    EXPECT_EQ(folderNames(chooser), QStringList{"Across"});
    QDir(designs() + "/A/Letterhead/11x8.5 in").removeRecursively();
    // Turning to portrait and back makes the chooser look at the folders again after the exact
    // size was removed; in landscape no similar size takes its place.
    chooser.pageOrientationAction(1);
    chooser.pageOrientationAction(0);
    EXPECT_TRUE(folderNames(chooser).isEmpty());
    EXPECT_EQ(chooser.designFolderRows(), (QStringList{"All", "Blank"}));
}

TEST_F(DesignFoldersTest, MatchedSetsAndTheProgramsOwnDesigns)
{
    // Matched sets live in their own folder at the designs root; a hidden folder among them is
    // skipped.
    makePaths(designs(), {"Matched Sets/Blue/B.quarnl", "Matched Sets/Autumn/A.quarnpg",
                          "Matched Sets/.git/G.quarnl"});
    makePaths(_smart.path(), {"Any/Envelopes/9.5x4.125 in/Smart/S.quarnev"});
    makePaths(designs(), {"Any/Envelopes/9.5x4.125 in/Mine/M.quarnev"});
    auto chooser = envelopeChooser();
    // Folders from the smart templates root and the designs root are listed together, here Mine
    // before Smart.
    EXPECT_EQ(folderNames(*chooser), (QStringList{"Mine", "Smart"}));
    chooser->selectOutlineRow(2);
    // Only the folder found under the smart templates root counts as a smart template; a designs
    // folder and the blank do not.
    EXPECT_FALSE(chooser->isSmartTemplate());
    chooser->selectOutlineRow(3);
    EXPECT_TRUE(chooser->isSmartTemplate());
    chooser->selectOutlineRow(1); // the blank
    EXPECT_FALSE(chooser->isSmartTemplate());

    Controller sets(true, 500);
    // For type 5 the rows are the set folders sorted by name, with no "All" or "Blank" row. The
    // first set, Autumn, is chosen from the start.
    sets.projectTypeAction(5);
    sets.goToStep(2);
    EXPECT_EQ(sets.designFolderRows(), (QStringList{"Autumn", "Blue"}));
    EXPECT_EQ(templateNames(sets), QStringList{"A"});
    sets.selectOutlineRow(1);
    EXPECT_EQ(templateNames(sets), QStringList{"B"});
}

TEST_F(DesignFoldersTest, MissingRootsGiveEmptyLists)
{
    // Neither root exists, so both searches find nothing, while the "All" and "Blank" rows and the
    // blank itself remain.
    LBProcessState::setDesignsFolderPath(designs() + "/nowhere/");
    Controller::setSmartTemplatesPath(designs() + "/neither");
    auto chooser = envelopeChooser();
    EXPECT_TRUE(chooser->topFolders().isEmpty());
    EXPECT_EQ(chooser->designFolderRows(), (QStringList{"All", "Blank"}));
    EXPECT_EQ(chooser->templates().size(), 1);
}

TEST_F(DesignFoldersTest, TheBrowserShowsTheTemplatesAndChoosesByClick)
{
    makePaths(designs(), {"A/Envelopes/9.5x4.125 in/Exact/beta.quarnev",
                          "A/Envelopes/9.5x4.125 in/Exact/Alpha.quarnev"});
    auto chooser = envelopeChooser();
    QDialog* sheet = chooser->sheet();
    sheet->show();
    QCoreApplication::processEvents();
    QListView* browser = nullptr;
    // The template browser is taken to be the icon-mode list view in the sheet.
    for (QListView* view : sheet->findChildren<QListView*>())
        if (view->viewMode() == QListView::IconMode)
            browser = view;
    ASSERT_NE(browser, nullptr);
    QAbstractItemModel* model = browser->model();
    QStringList titles;
    for (int row = 0; row < model->rowCount(); ++row)
        titles << model->index(row, 0).data().toString();
    // The browser shows the same titles, in the same order, as the chooser's template list.
    EXPECT_EQ(titles, templateNames(*chooser));
    EXPECT_FALSE(browser->dragEnabled());
    // A blank's picture is its paper's white shape, its longer side the template size.
    const QImage blank = model->index(0, 0).data(Qt::DecorationRole).value<QImage>();
    // The blank's picture is 120 pt wide, and its height is rounded from 120 * 297 / 684, about
    // 52.1, to 52.
    EXPECT_EQ(blank.size(), QSize(120, qRound(120 * 297 / 684.0)));
    EXPECT_EQ(blank.pixelColor(60, 20), QColor(Qt::white));

    // On the screen each design lies on a white card with a shadow below it, the chosen
    // one framed in the selection colour, its title under it.
    ASSERT_TRUE(browser->currentIndex().isValid());
    const int chosen = browser->currentIndex().row();
    // Compares the selected card with one not selected, taken from the first two rows.
    const int other = chosen == 0 ? 1 : 0;
    const QImage shown = browser->viewport()->grab().toImage();
    // The background is sampled 2 px inside the first cell's top-left corner, outside its card.
    const QColor background =
        shown.pixelColor(browser->visualRect(model->index(0, 0)).topLeft() + QPoint(2, 2));
    const QColor selection = browser->palette().color(QPalette::Highlight);
    const auto card = [&](int row) {
        const QModelIndex index = model->index(row, 0);
        return LBTemplateCell::imageRectForFrame(
                   browser->visualRect(index),
                   QSizeF(index.data(Qt::DecorationRole).value<QImage>().size()))
            .toRect();
    };
    // Colours count as alike when their red, green and blue differences add up to less than 40.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                   + std::abs(a.blue() - b.blue())
               < 40;
    };
    for (const int row : {chosen, other}) {
        SCOPED_TRACE(row);
        const QRect rect = card(row);
        EXPECT_EQ(shown.pixelColor(rect.center()), QColor(Qt::white));
        // The pixel on the card's top edge shows the frame: the selection colour only for the
        // chosen card, and never the plain background.
        const QColor edge = shown.pixelColor(QPoint(rect.center().x(), rect.top()));
        EXPECT_EQ(near(edge, selection), row == chosen) << edge.name().toStdString();
        EXPECT_FALSE(near(edge, background));
        const QRect caption =
            LBTemplateCell::captionRectForFrame(browser->visualRect(model->index(row, 0))).toRect();
        // Counts dark pixels (grey below 90) in the caption area; more than five shows a title was
        // drawn.
        int ink = 0;
        for (int y = caption.top(); y <= caption.bottom(); ++y)
            for (int x = caption.left(); x <= caption.right(); ++x)
                ink += qGray(shown.pixel(x, y)) < 90;
        EXPECT_GT(ink, 5) << "no title under the card";
    }
    // The shadow, under the card that is not framed.
    const QRect unframed = card(other);
    // Two pixels below the unframed card must be more than 8 grey levels darker than the
    // background, which shows the shadow.
    EXPECT_LT(qGray(shown.pixel(unframed.center().x(), unframed.bottom() + 2)),
              qGray(background.rgb()) - 8);

    // Selecting a cell selects the template.
    browser->setCurrentIndex(model->index(2, 0));
    EXPECT_EQ(chooser->selectedTemplate(), 2);
    // A new search shows the new list.
    chooser->searchTemplateName("ET");
    // Events are processed so the model shows the narrowed list before it is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), "beta");
    sheet->hide();
}
