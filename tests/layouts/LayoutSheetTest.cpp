// The chooser's steps, sheet sizes, split view and custom layouts, and what it hands to its
// window: restoring from a project description, the three hand-offs with their prompts and
// descriptions, closing.

#include "FileTestSupport.h"
#include "MessageLog.h"
#include "RecordedAlerts.h"

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "layouts/LBLayoutSheetController.h"
#include "layouts/LBPaperSizeController.h"
#include "layouts/LBTemplateObject.h"
#include "layouts/LayoutSheetHost.h"
#include "platform/core/Error.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Controller = LBLayoutSheetController;
using Info = DimensionInfo;

// A document that only notes that it was asked to close, so the tests can check whether the
// chooser closes its host's document while the object stays alive for the checks.
class RecordingDocument : public LBDocument
{
public:
    // Sets the flag and nothing else; the host keeps owning the document either way.
    void close() override { closed = true; }
    bool closed = false;
};

// A window that writes down what the chooser asks of it.
class RecordingHost : public LayoutSheetHost
{
public:
    // Records the part of the path after its last '/', whether a layout map came and the project
    // type, keeps the map or an empty one for later checks, and hands labelTypeToReturn back.
    qint64 chooseLayout(const QString& path, const std::optional<QVariantMap>& layoutDict, bool,
                        const QPointF&, qint64 projectType) override
    {
        calls << QStringLiteral("chooseLayout %1 %2 %3")
                     .arg(path.section('/', -1), layoutDict ? "layout" : "none")
                     .arg(projectType);
        layout = layoutDict.value_or(QVariantMap());
        return labelTypeToReturn;
    }
    // Records the label-type flag, the project type and the four flags on one line; the expected
    // lines in the tests below show each flag written as 0 or 1, in this order.
    void chooseBlankLayout(const QVariantMap& layoutDict, bool includesLabelType,
                           qint64 projectType, bool isVertical, bool isNewDocument,
                           bool addDeliveryAddress, bool addReturnAddress) override
    {
        calls << QStringLiteral("chooseBlankLayout %1 %2 vertical %3 new %4 delivery %5 return %6")
                     .arg(includesLabelType)
                     .arg(projectType)
                     .arg(isVertical)
                     .arg(isNewDocument)
                     .arg(addDeliveryAddress)
                     .arg(addReturnAddress);
        layout = layoutDict;
    }
    // Records the removal and, when a journal is shared, appends this host's name to it, so the
    // quitting test can read the order in which several hosts were asked.
    void removeLayoutSheetController() override
    {
        calls << "remove";
        if (journal)
            *journal << name;
    }
    // Copies the document's project description at the moment of the call, so the tests see what
    // the chooser had stored by then.
    void updateDescriptionText() override
    {
        calls << "description";
        description = documentObject->projectDescription();
    }
    // The host keeps ownership through documentObject; the chooser only borrows it.
    LBDocument* document() const override { return documentObject.get(); }
    // No window: the chooser gets a null parent window from this host.
    QWidget* window() const override { return nullptr; }

    // Each host makes a fresh document, so every case starts from a document nobody has edited or
    // closed.
    std::unique_ptr<RecordingDocument> documentObject = std::make_unique<RecordingDocument>();
    QStringList calls;
    QVariantMap layout;
    QVariantMap description;
    // What chooseLayout returns to the chooser.
    qint64 labelTypeToReturn = 1;
    QString name;
    // Optional and shared between hosts; left null, removeLayoutSheetController writes only to
    // calls.
    QStringList* journal = nullptr;
};

// A support folder of its own for the custom layouts file.
class LayoutSheetTest : public ::testing::Test
{
protected:
    // Points the application support folder at this test's temporary folder, so the custom layouts
    // file is read and written there, seeds the remembered sheet size of 700 by 400 and list width
    // of 200 that the sizing and split tests count on, and removes the remembered paper code,
    // maker and envelope type so each test starts from the defaults.
    void SetUp() override
    {
        LBProcessState::setApplicationSupportPath(_support.path());
        platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
        defaults.setObject(QStringLiteral("{700, 400}"), "Layout Sheet Size 2");
        defaults.setDouble(200, "Layout Sheet Document List Width");
        for (const char* key :
             {"Layout Sheet Selected PaperCode 2", "Layout Sheet Selected Manufacturer 2",
              "Layout Sheet Selected Envelope Type String"})
            defaults.removeObjectForKey(QString::fromLatin1(key));
    }
    QString customFile() const { return _support.path() + "/Custom.plist"; }
    QVariantList customLayoutsOnDisk() const
    {
        // A missing or unreadable file gives an empty list through value_or, so tests can compare
        // sizes without checking first that the file exists.
        return platform::PropertyList::read(bytesOf(customFile())).value_or(QVariant()).toList();
    }

    // Removed with its contents when the fixture ends, taking the custom layouts file with it.
    QTemporaryDir _support;
};

} // namespace

TEST_F(LayoutSheetTest, MovesBetweenStepsAsTheWizardAllows)
{
    struct Move
    {
        const char* action; // c continue, b back, s custom size, number: project button
        qint64 step;
    };
    // Each entry is one action and the step expected after it. Projects 1 and 5 go from step 0
    // straight to step 2, project 6 stops at step 1 first, the custom size refused under project 6
    // stays on step 1, Continue from step 3 goes to step 2, and Go Back from step 3 returns to
    // whichever of steps 1 or 2 it was entered from.
    const std::vector<Move> moves = {
        {"0", 0}, {"c", 1}, {"b", 0}, {"1", 0}, {"c", 2}, {"c", 2}, {"b", 0}, {"5", 0},
        {"c", 2}, {"b", 0}, {"6", 0}, {"c", 1}, {"c", 2}, {"b", 1}, {"s", 1}, {"500", 0},
        {"c", 1}, {"s", 3}, {"b", 1}, {"c", 2}, {"s", 3}, {"b", 2}, {"s", 3}, {"c", 2},
    };
    // The first argument is the one the closing test below passes as its new-document flag; 500 is
    // the project the chooser starts with.
    Controller chooser(true, 500);
    // Every alert is answered with its first button and its message kept, so the refused custom
    // size can be checked after the loop.
    RecordedAlerts answers(platform::Alert::FirstButtonReturn);
    EXPECT_EQ(chooser.stepIndex(), 0);
    int index = 0;
    for (const Move& move : moves) {
        const QByteArray action(move.action);
        if (action == "c")
            chooser.continueAction();
        else if (action == "b")
            chooser.goBackAction();
        else if (action == "s")
            chooser.customSizeAction();
        else
            chooser.projectTypeAction(action.toLongLong());
        // After the 0 and 500 project buttons the test itself moves to step 0, so those entries
        // expect step 0 whatever the button did.
        if (action == "500" || action == "0")
            chooser.goToStep(0);
        EXPECT_EQ(chooser.stepIndex(), move.step) << "move " << index << " " << move.action;
        // The step the controller counts and the step it shows are checked apart, so the two must
        // agree after every move.
        EXPECT_EQ(chooser.shownStep(), move.step) << "move " << index;
        ++index;
    }
    // Only one alert in the whole walk: the custom-size request made while project 6 was chosen.
    EXPECT_EQ(answers.messages(), QStringList{"Media labels don't support custom sizes."});
    // The two images of each project button after the walk, for the starting project 500 and for
    // project 6.
    EXPECT_EQ(chooser.projectButtonImages(500), "Project1|Project1");
    EXPECT_EQ(chooser.projectButtonImages(6), "Project0|Project1");
}

TEST_F(LayoutSheetTest, SizesTheSheetForEachStep)
{
    Controller chooser(true, 500);
    // The project step's fixed width of 654 centred on the remembered width of 700 gives (700 -
    // 654) / 2 = 23 from the left.
    EXPECT_EQ(chooser.sheetFrame(), QRectF(23, 0, 654, 277)); // centred on 700, top kept
    // Minimum and maximum are equal, so the project step cannot be resized.
    EXPECT_EQ(chooser.minimumSize(), QSizeF(654, 277));
    EXPECT_EQ(chooser.maximumSize(), QSizeF(654, 277));

    chooser.projectTypeAction(500);
    chooser.continueAction();
    // The remembered size, at least 497 high.
    EXPECT_EQ(chooser.sheetFrame(), QRectF(0, 0, 700, 497));
    EXPECT_EQ(chooser.minimumSize(), QSizeF(578, 497));
    // The format step has a minimum only; an invalid maximum size means no upper limit.
    EXPECT_FALSE(chooser.maximumSize().isValid());

    chooser.setSheetFrame(QRectF(50, 50, 800, 600)); // the user's size
    chooser.continueAction();
    EXPECT_EQ(chooser.stepIndex(), 2);
    // The user's frame carries over unchanged onto step 2, and back onto step 1 afterwards.
    EXPECT_EQ(chooser.sheetFrame(), QRectF(50, 50, 800, 600));
    EXPECT_EQ(chooser.minimumSize(), QSizeF(548, 342));
    chooser.goBackAction();
    EXPECT_EQ(chooser.sheetFrame(), QRectF(50, 50, 800, 600));

    // The custom size step uses its own 661 by 538 sheet, whatever frame the other steps had.
    chooser.customSizeAction();
    EXPECT_EQ(chooser.sheetFrame().size(), QSizeF(661, 538));
    EXPECT_EQ(chooser.minimumSize(), QSizeF(662, 538));
    chooser.mainViewChangedSize(0); // no change recorded yet
    // With the pane loaded at 300 high, a change to 280 takes 20 off the sheet: 538 - 20 = 518,
    // which becomes both the remembered custom height and the maximum height.
    chooser.paperSizeNibLoaded(300);
    chooser.mainViewChangedSize(280);
    EXPECT_EQ(chooser.sheetFrame().height(), 518);
    EXPECT_EQ(chooser.customWindowHeight(), 518);
    EXPECT_EQ(chooser.maximumSize(), QSizeF(661, 518));
    chooser.goBackAction();
    EXPECT_EQ(chooser.stepIndex(), 1);
    EXPECT_EQ(chooser.sheetFrame(), QRectF(50, 50, 800, 600)); // remembered from step 2

    // A sheet that would reach below the screen is cut at its bottom.
    chooser.setScreenBottom(400);
    // Going to step 3 and back reapplies the 800 by 600 frame at y 50, whose bottom of 650 would
    // pass the screen bottom of 400 set above, so the sheet ends at 400.
    chooser.goToStep(3);
    chooser.goToStep(1);
    EXPECT_EQ(chooser.sheetFrame().bottom(), 400);
}

TEST_F(LayoutSheetTest, SplitViewKeepsTheListWidth)
{
    Controller chooser(true, 500);
    // The list width seeded as 200 in SetUp.
    EXPECT_EQ(chooser.documentListWidth(), 200);
    // With 500.6 in all and a divider of 5, the list keeps 200 and the right side gets the
    // remainder, 500 - 200 - 5 = 295, the fraction dropped.
    Controller::SplitWidths widths = chooser.splitViewResizeSubviews(500.6, 5);
    EXPECT_EQ(widths.left, 200);
    EXPECT_EQ(widths.right, 295);
    // Too narrow for the list: at 150 it takes 150 - 5 = 145 and the right side gets nothing.
    widths = chooser.splitViewResizeSubviews(150, 5);
    EXPECT_EQ(widths.left, 145);
    EXPECT_EQ(widths.right, 0);
    chooser.splitViewDidResizeSubviews(145);
    EXPECT_EQ(chooser.documentListWidth(), 200); // collapsed: not recorded
    // A width of 260, with room to its right, is remembered.
    chooser.splitViewDidResizeSubviews(260);
    EXPECT_EQ(chooser.documentListWidth(), 260);
}

TEST_F(LayoutSheetTest, OffersTheStocksBlankDesignOnTheTemplateStep)
{
    Controller chooser(true, 500);
    // Project 0 is envelopes, the project the envelopes button selects in the sheet test below.
    chooser.projectTypeAction(0);
    chooser.continueAction();
    chooser.selectRow(2); // Size 10: 9.5 x 4.125 in
    chooser.continueAction();
    // The blank design is offered in a folder of its own beside All.
    EXPECT_EQ(chooser.designFolderRows(), (QStringList{"All", "Blank"}));
    ASSERT_EQ(chooser.templates().size(), 1);
    // The blank paper is scaled to a width of 120 and keeps the envelope's proportions: 4.125 *
    // 120 / 9.5 is about 52.1 high.
    EXPECT_NEAR(chooser.templates().first()->blankPaperSize().width(), 120, 1e-9);
    EXPECT_NEAR(chooser.templates().first()->blankPaperSize().height(), 4.125 * 120 / 9.5, 1e-9);
    EXPECT_EQ(chooser.selectedCardStockName(), "Size 10");
    // Choosing the stock also writes its name to the remembered envelope type.
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(
                  "Layout Sheet Selected Envelope Type String"),
              "Size 10");
    EXPECT_TRUE(chooser.chooseDesignEnabled());

    // Two steps back reach the project step; project 4 is then set directly and step 2 entered
    // without Continue.
    chooser.goBackAction();
    chooser.goBackAction();
    chooser.setSelectedProjectType(4); // contact lists: no blank design
    chooser.goToStep(2);
    EXPECT_TRUE(chooser.templates().isEmpty());
    EXPECT_FALSE(chooser.chooseDesignEnabled());
}

TEST_F(LayoutSheetTest, CustomLayoutsRoundTrip)
{
    RecordingHost host;
    {
        // A chooser that never reaches step 3 never reads the custom layouts, so closing it writes
        // nothing.
        Controller never(false, 1);
        never.beginSheetForController(&host);
    }
    EXPECT_FALSE(QFile::exists(customFile())); // never loaded: never written

    // The three commands always end the pop-up, after any layouts.
    const QStringList commands = {"New Custom Layout…", "Rename Custom Layout…",
                                  "Delete Custom Layout"};
    {
        Controller chooser(false, 1);
        chooser.beginSheetForController(&host);
        chooser.goToStep(3);
        // With no custom layouts the pop-up holds only the empty choice, a separator and the
        // commands, which start at index 2.
        EXPECT_EQ(chooser.customLayoutPopup().items,
                  QStringList({"No Custom Layout", "-"}) + commands);
        // Rename and Delete at 3 and 4 are off while no layout is chosen; New at 2 is on.
        EXPECT_FALSE(chooser.validateMenuItem(3));
        EXPECT_FALSE(chooser.validateMenuItem(4));
        EXPECT_TRUE(chooser.validateMenuItem(2));
        // New opens the naming sheet with an empty name.
        chooser.customLayoutAction(2);
        EXPECT_TRUE(chooser.nameSheetOpen());
        EXPECT_EQ(chooser.nameSheetText(), "");
        chooser.saveCustomNameAction("Mine");
        // The first layout adds itself and a separator after the first separator, pushing New,
        // Rename and Delete to 4, 5 and 6; its pop-up index is its layout index plus 2.
        EXPECT_EQ(chooser.customLayoutPopup().items,
                  QStringList({"No Custom Layout", "-", "Mine", "-"}) + commands);
        EXPECT_EQ(chooser.customLayoutPopup().selected, 2);
        EXPECT_EQ(chooser.customLayoutIndex(), 0);
        EXPECT_TRUE(chooser.validateMenuItem(6));
        // Index 4 is New now; the second layout goes after the first, at layout index 1.
        chooser.customLayoutAction(4);
        chooser.saveCustomNameAction("Second");
        EXPECT_EQ(chooser.customLayoutPopup().items,
                  QStringList({"No Custom Layout", "-", "Mine", "Second", "-"}) + commands);
        EXPECT_EQ(chooser.customLayoutIndex(), 1);
    }
    // The chooser's end writes both layouts to the file in the order they were made.
    QVariantList saved = customLayoutsOnDisk();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved.at(0).toMap().value(Info::paperCode), "Mine");
    EXPECT_EQ(saved.at(0).toMap().value(Info::paperManufacturer), "Quarn");
    // Five rows: what the pane held when the layout was named.
    EXPECT_EQ(Info::integer(saved.at(0).toMap(), Info::numRows), 5);

    {
        // The document's layout is the first one: it is selected, renamed, edited, deleted.
        Controller chooser(false, 1);
        chooser.beginSheetForController(&host);
        chooser.goToStep(3);
        // The host's document matches the first saved layout, so that layout is selected on
        // entering step 3.
        EXPECT_EQ(chooser.customLayoutIndex(), 0);
        EXPECT_EQ(chooser.customLayoutPopup().selected, 2);
        // With two layouts the commands sit at 5, 6 and 7, so 6 is Rename, which opens the naming
        // sheet on the current name.
        chooser.customLayoutAction(6);
        EXPECT_EQ(chooser.nameSheetText(), "Mine");
        chooser.saveCustomNameAction("Renamed");
        EXPECT_EQ(chooser.customLayoutPopup().items.at(2), "Renamed");
        // The edit goes through the pane's dimension info, not through the layout list.
        QVariantMap edited = chooser.paperSizeController()->dimensionInfo();
        edited.insert(Info::numRows, 9);
        chooser.paperSizeController()->setDimensionInfo(edited);
        chooser.goToStep(1); // leaving stores the edits
        // Back on step 1 the pop-up shows the empty choice again, while the stored layout keeps
        // both the rename and the nine rows.
        EXPECT_EQ(chooser.customLayoutPopup().selected, 0);
        EXPECT_EQ(Info::integer(chooser.customLayouts().at(0).toMap(), Info::numRows), 9);
        EXPECT_EQ(Info::text(chooser.customLayouts().at(0).toMap(), Info::paperCode), "Renamed");
        chooser.goToStep(3);
        chooser.customLayoutAction(3); // "Second"
        chooser.customLayoutAction(7); // delete it
        // After one deletion the remaining layout keeps its separator, and the commands move back
        // to 4, 5 and 6.
        EXPECT_EQ(chooser.customLayoutPopup().items,
                  QStringList({"No Custom Layout", "-", "Renamed", "-"}) + commands);
        chooser.customLayoutAction(2);
        chooser.customLayoutAction(6); // delete the last: its separator goes too
        EXPECT_EQ(chooser.customLayoutPopup().items,
                  QStringList({"No Custom Layout", "-"}) + commands);
        EXPECT_EQ(chooser.customLayoutPopup().selected, 0);
        // -2 stands for no layout chosen, as the pop-up's 0 does.
        EXPECT_EQ(chooser.customLayoutIndex(), -2);
        chooser.saveSelectedLayoutWithName(QString("ignored")); // no index: nothing
        chooser.cancelCustomNameAction();
        EXPECT_EQ(chooser.customLayoutPopup().selected, 0);
    }
    // The emptied list is still written, so the file exists with no layouts in it.
    EXPECT_TRUE(customLayoutsOnDisk().isEmpty());
    EXPECT_TRUE(QFile::exists(customFile()));
}

TEST_F(LayoutSheetTest, ChangingTheLayoutSelectsTheCustomLayoutInUse)
{
    // A 10 by 3 sheet of 189 by 72 point labels on a 612 by 792 page; each case changes a few of
    // its keys through with.
    const QVariantMap sheet{{Info::labelType, Info::HorizontalLabel},
                            {Info::numRows, 10},
                            {Info::numColumns, 3},
                            {Info::labelWidth, 189.0},
                            {Info::labelHeight, 72.0},
                            {Info::topMargin, 36.0},
                            {Info::leftMargin, 11.25},
                            {Info::hLabelSpace, 11.25},
                            {Info::vLabelSpace, 0.0},
                            {Info::cornerRadius, 0.0},
                            {Info::pageWidth, 612.0},
                            {Info::pageHeight, 792.0},
                            {Info::paperSize, "Letter"},
                            {Info::category, "Address Labels"}};
    // Copies the sheet and overwrites only the given keys.
    const auto with = [&sheet](const QVariantMap& changes) {
        QVariantMap layout = sheet;
        layout.insert(changes);
        return layout;
    };
    struct Case
    {
        const char* what;
        QVariantMap saved;
        QVariantMap document;
        qint64 index;
    };
    // Lengths are compared in single precision: 189.000001 rounds to 189 as a float, whose steps
    // near 189 are about 0.000015 apart, so the two widths count as equal and the saved layout
    // matches.
    const Case cases[] = {
        // Applying square labels drops the radius the catalogue sheet came with.
        {"square labels saved with a radius", with({{Info::cornerRadius, 4.5}}), sheet, 1},
        {"lengths equal in single precision", with({{Info::labelWidth, 189.000001}}), sheet, 1},
        {"rounded labels of the same radius",
         with({{Info::labelType, Info::HorizontalRoundedLabel}, {Info::cornerRadius, 4.5}}),
         with({{Info::labelType, Info::HorizontalRoundedLabel}, {Info::cornerRadius, 4.5}}), 1},
        {"rounded labels of another radius",
         with({{Info::labelType, Info::HorizontalRoundedLabel}, {Info::cornerRadius, 9.0}}),
         with({{Info::labelType, Info::HorizontalRoundedLabel}, {Info::cornerRadius, 4.5}}), -2},
        {"another grid", with({{Info::numRows, 9}}), sheet, -2},
    };
    for (const Case& c : cases) {
        // A second saved layout with 4 rows never matches and is written first, so a match always
        // lands on layout index 1, pop-up index 3.
        QVariantMap other = with({{Info::numRows, 4}});
        other.insert(Info::paperCode, "Other");
        QVariantMap saved = c.saved;
        saved.insert(Info::paperCode, "Mine");
        {
            // The file is written anew before each chooser, which reads it on reaching step 3.
            QFile file(customFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(platform::PropertyList::toXml(QVariantList{other, saved}));
        }
        RecordingHost host;
        host.documentObject->setDimensionInfo(c.document);
        Controller chooser(false, 1);
        chooser.beginSheetForController(&host);
        chooser.goToStep(3);
        EXPECT_EQ(chooser.customLayoutIndex(), c.index) << c.what;
        // A matched layout shows two places further down the pop-up, after the empty choice and
        // its separator; no match shows the empty choice.
        EXPECT_EQ(chooser.customLayoutPopup().selected, c.index >= 0 ? c.index + 2 : 0) << c.what;
    }
}

TEST_F(LayoutSheetTest, LeavesAnUnreadableCustomLayoutsFileAlone)
{
    {
        QFile file(customFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Text that is not a property list.
        file.write("not a property list");
    }
    RecordingHost host;
    {
        Controller chooser(false, 1);
        chooser.beginSheetForController(&host);
        chooser.goToStep(3);
        // The unreadable file reads as no layouts.
        EXPECT_TRUE(chooser.customLayouts().isEmpty());
    }
    // Closing a chooser that changed nothing leaves the unreadable file byte for byte.
    EXPECT_EQ(bytesOf(customFile()), "not a property list");
    {
        Controller chooser(false, 1);
        chooser.beginSheetForController(&host);
        chooser.goToStep(3);
        chooser.customLayoutAction(2);
        // Saving a new layout replaces the file with a readable list holding that one layout.
        chooser.saveCustomNameAction("New");
    }
    EXPECT_EQ(customLayoutsOnDisk().size(), 1);
}

TEST_F(LayoutSheetTest, RestoresFromTheProjectDescription)
{
    struct Case
    {
        const char* name;
        QVariantMap description;
        qint64 step;
        const char* maker;
        const char* code;
        bool sheetMode;
    };
    // A description with ProjectTypeName and no ProjectType finds its project by that name;
    // letterhead goes to step 3 out of sheet mode; a stock no longer listed leaves the maker at
    // All.
    const Case cases[] = {
        {"label sheet",
         {{"ProjectType", 500},
          {"ManufacturerName", "Avery"},
          {"CardStockName", "5160"},
          {"IsHorizontalDocType", "YES"}},
         1,
         "Avery",
         "5160",
         true},
        {"by type name",
         {{"ProjectTypeName", "Disc Labels"}, {"CardStockName", "5691"}},
         1,
         "All",
         "5691",
         true},
        {"letterhead", {{"ProjectType", 1}, {"CardStockName", "US Letter"}}, 3, "", "", false},
        {"other units",
         {{"ProjectType", 0}, {"CardStockName", "DL"}},
         1,
         "Standard (US)",
         "DL",
         true},
        {"stock gone", {{"ProjectType", 500}, {"CardStockName", "no such"}}, 1, "All", "", true},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        // The project type is taken from the description before the chooser exists, since the
        // constructor needs one.
        Controller chooser(false, Controller::projectTypeOfDescription(c.description));
        chooser.beginSheetForController(&host);
        chooser.setFromProjectDescription(c.description);
        EXPECT_EQ(chooser.stepIndex(), c.step) << c.name;
        EXPECT_EQ(chooser.sheetMode(), c.sheetMode) << c.name;
        // Only step 1 shows a maker and a stock; the letterhead case is checked for its step and
        // mode alone.
        if (c.step != 1)
            continue;
        EXPECT_EQ(chooser.manufacturerPopup().selectedTitle(), c.maker) << c.name;
        const std::optional<QVariantMap> card =
            chooser.cardDictionaryAtIndex(chooser.selectedRow());
        // An empty code means the stock is gone, so only the maker is checked: the stock-gone case
        // falls back to All.
        if (QByteArray(c.code).isEmpty())
            continue;
        ASSERT_TRUE(card) << c.name;
        EXPECT_EQ(card->value(Info::paperCode), c.code) << c.name;
    }
}

TEST_F(LayoutSheetTest, RestoresAUsLetterMakerAsUs)
{
    QTemporaryDir folder;
    // The card stocks are read from a temporary folder holding one maker file of two stocks.
    Controller::setCardStockPath(folder.path());
    QDir(folder.path()).mkpath("Diskette Labels");
    QFile file(folder.path() + "/Diskette Labels/Avery-Letter.plist");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two stocks, X1 and X2, in one file whose name joins the maker and its paper.
    file.write(platform::PropertyList::toXml(
        QVariantList{QVariantMap{{"paperCode", "X1"}}, QVariantMap{{"paperCode", "X2"}}}));
    file.close();
    RecordingHost host;
    Controller chooser(false, 504);
    chooser.beginSheetForController(&host);
    // The maker name with its letter-paper suffix is restored as the same maker with the (US)
    // suffix, and X2 as row 1.
    chooser.setFromProjectDescription(
        {{"ProjectType", 504}, {"ManufacturerName", "Avery (US Letter)"}, {"CardStockName", "X2"}});
    // Back to the built-in catalogues for the tests that follow.
    Controller::setCardStockPath(":/Card Stocks/");
    EXPECT_EQ(chooser.manufacturerPopup().selectedTitle(), "Avery (US)");
    EXPECT_EQ(chooser.selectedRow(), 1);
}

TEST_F(LayoutSheetTest, HandsTheChosenLayoutToTheWindow)
{
    // Changing the layout: the sheet chosen at once, with its description.
    {
        RecordingHost host;
        Controller chooser(false, 500);
        chooser.beginSheetForController(&host);
        // Not a new document: Continue on the format step hands the sheet straight to the host,
        // then updates the description.
        chooser.setFromProjectDescription(
            {{"ProjectType", 500}, {"ManufacturerName", "Avery"}, {"CardStockName", "5160"}});
        chooser.continueAction();
        EXPECT_EQ(host.calls,
                  (QStringList{"chooseBlankLayout 0 500 vertical 0 new 0 delivery 0 return 0",
                               "description"}));
        // 2.625 inches at 72 points an inch is 189 points.
        EXPECT_EQ(host.layout.value(Info::paperCode), "5160");
        EXPECT_NEAR(Info::real(host.layout, Info::labelWidth), 189, 1e-3); // 2.625in
        // The catalogues keep no maker group.
        EXPECT_EQ(host.description, (QVariantMap{{"ProjectType", 500},
                                                 {"ManufacturerName", ""},
                                                 {"CardStockName", "5160"},
                                                 {"IsHorizontalDocType", "YES"}}));
    }
    // Nothing selected: nothing to hand over, the sheet stays.
    {
        RecordingHost host;
        Controller chooser(false, 500);
        chooser.beginSheetForController(&host);
        chooser.setFromProjectDescription({{"ProjectType", 500}, {"CardStockName", "5160"}});
        // A search that matches nothing leaves no row selected.
        chooser.searchPaperCode("no sheet has this");
        // With no sheet chosen, chooseDesignAction asks nothing of the host and the step stays 1.
        chooser.chooseDesignAction();
        EXPECT_TRUE(host.calls.isEmpty());
        EXPECT_EQ(chooser.stepIndex(), 1);
    }
    // The custom size: the pane's layout, its label kind deciding the orientation.
    {
        RecordingHost host;
        Controller chooser(false, 1);
        chooser.beginSheetForController(&host);
        // An empty maker with project 1 restores to the custom size pane, whose layout is handed
        // over with includesLabelType 1.
        chooser.setFromProjectDescription({{"ProjectType", 1}, {"ManufacturerName", ""}});
        chooser.chooseDesignAction();
        EXPECT_EQ(host.calls,
                  (QStringList{"chooseBlankLayout 1 1 vertical 0 new 0 delivery 0 return 0",
                               "description"}));
        // The document's layout, named as the pane names its kind of sheet.
        QVariantMap expected = host.document()->dimensionInfo();
        // The handed layout is the document's own plus the category the pane gives its kind of
        // sheet.
        expected.insert(Info::category, "Address Labels");
        EXPECT_EQ(host.layout, expected);
        EXPECT_EQ(host.description.value("CardStockName"), "");
        EXPECT_EQ(host.description.value("IsHorizontalDocType"), "YES");
    }
    // What the user typed into the pane is what the window gets.
    {
        RecordingHost host;
        Controller chooser(false, 1);
        chooser.beginSheetForController(&host);
        chooser.setFromProjectDescription({{"ProjectType", 1}, {"ManufacturerName", ""}});
        LBPaperSizeController* pane = chooser.paperSizeController();
        ASSERT_NE(pane, nullptr);
        // In points the typed 100 reaches the layout as 100, with no unit conversion.
        pane->unitPopupAction(LBPaperSizeController::Points);
        pane->field(LBPaperSizeController::LabelWidthField)->setText("100");
        // The change is reported as the text field itself would report it, so the pane reads the
        // new text.
        pane->controlTextDidChange(LBPaperSizeController::LabelWidthField);
        chooser.chooseDesignAction();
        ASSERT_FALSE(host.calls.isEmpty());
        EXPECT_TRUE(host.calls.first().startsWith("chooseBlankLayout 1 "));
        EXPECT_EQ(host.layout.value(Info::labelWidth).toDouble(), 100.0);
    }
}

TEST_F(LayoutSheetTest, AsksAboutAddressesForANewDocument)
{
    struct Case
    {
        qint64 project;
        qint64 row;
        int answer;
        const char* message;
        const char* call;
    };
    // For labels the third button adds no address, the first a delivery address and the second a
    // return address; for envelopes the first adds both and the second neither.
    const Case cases[] = {
        {500, 0, platform::Alert::ThirdButtonReturn,
         "Do you want to add a pre-formatted address to your label?",
         "chooseBlankLayout 0 500 vertical 0 new 1 delivery 0 return 0"},
        {500, 0, platform::Alert::FirstButtonReturn,
         "Do you want to add a pre-formatted address to your label?",
         "chooseBlankLayout 0 500 vertical 0 new 1 delivery 1 return 0"},
        {500, 0, platform::Alert::SecondButtonReturn,
         "Do you want to add a pre-formatted address to your label?",
         "chooseBlankLayout 0 500 vertical 0 new 1 delivery 0 return 1"},
        {0, 2, platform::Alert::FirstButtonReturn,
         "Do you want to add pre-formatted address fields to your envelope?",
         "chooseBlankLayout 0 0 vertical 0 new 1 delivery 1 return 1"},
        {0, 2, platform::Alert::SecondButtonReturn,
         "Do you want to add pre-formatted address fields to your envelope?",
         "chooseBlankLayout 0 0 vertical 0 new 1 delivery 0 return 0"},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        RecordedAlerts answers(c.answer);
        Controller chooser(true, 500);
        chooser.beginSheetForController(&host);
        // Each case walks the new-document path: project, format step, a row, template step, then
        // the design.
        chooser.projectTypeAction(c.project);
        chooser.continueAction();
        chooser.selectRow(c.row);
        chooser.continueAction();
        chooser.chooseDesignAction();
        EXPECT_EQ(answers.messages(), QStringList{c.message});
        EXPECT_EQ(host.calls, (QStringList{c.call, "description"}));
        // The description records the chosen project.
        EXPECT_EQ(host.description.value("ProjectType"), c.project);
    }
    // Letterhead asks nothing.
    RecordingHost host;
    RecordedAlerts answers(platform::Alert::FirstButtonReturn);
    Controller chooser(true, 500);
    chooser.beginSheetForController(&host);
    // Project 1 goes from Continue straight to the template step, and its paper name lands in the
    // description.
    chooser.projectTypeAction(1);
    chooser.continueAction();
    chooser.chooseDesignAction();
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_EQ(host.calls, (QStringList{"chooseBlankLayout 0 1 vertical 0 new 1 delivery 0 return 0",
                                       "description"}));
    EXPECT_EQ(host.description.value("CardStockName"), "US Letter");
}

TEST_F(LayoutSheetTest, RecordsTheProjectOfAMatchedSetByItsLabelKind)
{
    // Label kinds 5 and 6 record project 0; 1, 4 and 98 record 500; 7 and 8 record 1; 9 and 100
    // record 5.
    const std::pair<qint64, qint64> cases[] = {{6, 0}, {5, 0}, {98, 500}, {1, 500}, {4, 500},
                                               {7, 1}, {8, 1}, {9, 5},    {100, 5}};
    for (const auto& [labelType, project] : cases)
        EXPECT_EQ(Controller::projectTypeForMatchedSetLabelType(labelType), project) << labelType;
}

TEST_F(LayoutSheetTest, ClosingDropsTheChooserAndANewDocumentUnlessItHoldsChanges)
{
    struct Case
    {
        bool newDocument;
        bool edited;
        bool closed;
    };
    // An edited document stays for closing or quitting to ask about.
    const Case cases[] = {
        {true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "new " << c.newDocument << " edited " << c.edited);
        RecordingHost host;
        // A change count marks the document as edited.
        if (c.edited)
            host.documentObject->updateChangeCount(platform::Document::ChangeDone);
        Controller chooser(c.newDocument, 500);
        chooser.beginSheetForController(&host);
        chooser.closeDocumentAction();
        // In each of the four cases the chooser asks its host once to remove it.
        EXPECT_EQ(host.calls, QStringList{"remove"});
        // Only a new document with no changes is closed.
        EXPECT_EQ(host.documentObject->closed, c.closed);
    }
}

TEST_F(LayoutSheetTest, QuittingClosesOpenChoosersLastFirst)
{
    QStringList journal;
    RecordingHost first;
    RecordingHost second;
    first.name = "first";
    second.name = "second";
    // One journal for both hosts records removals in the order they happen.
    first.journal = second.journal = &journal;
    auto a = std::make_unique<Controller>(false, 500);
    auto b = std::make_unique<Controller>(false, 500);
    a->beginSheetForController(&first);
    b->beginSheetForController(&second);
    // Open choosers are listed in the order their sheets began.
    EXPECT_EQ(Controller::openControllers(), (QList<Controller*>{a.get(), b.get()}));
    // Works from the end of that list, so the second host is asked first, and leaves the list
    // empty.
    Controller::closeAllOpenControllers();
    EXPECT_EQ(journal, (QStringList{"second", "first"}));
    EXPECT_TRUE(Controller::openControllers().isEmpty());
}

TEST_F(LayoutSheetTest, OpensExistingDocumentsInsteadAndAlertsForUnreadableOnes)
{
    QTemporaryDir folder;
    const QString broken = folder.path() + "/Broken.quarnl";
    // A folder carrying the document extension, which cannot be read as a document.
    QDir().mkpath(broken);
    const QString good = folder.path() + "/Good.quarnlb";
    {
        LBDocument written;
        platform::Error error;
        // A real document saved on disk, to be opened later.
        ASSERT_TRUE(written.saveToFile(good, LBDocument::documentTypeStringForExtension("quarnlb"),
                                       platform::Document::SaveOperation, &error))
            << error.description.toStdString();
    }

    platform::DocumentController& documents =
        platform::DocumentController::sharedDocumentController();
    // The shared document controller maps extensions and reads files through LBDocument for the
    // length of this test.
    platform::DocumentController::DocumentTypes types;
    types.typeForExtension = [](const QString& extension) {
        return LBDocument::documentTypeStringForExtension(extension);
    };
    types.read = [](const QString& path, const QString& type, platform::Error* error)
        -> std::unique_ptr<platform::Document> {
        return LBDocument::initWithContentsOfFile(path, type, error);
    };
    documents.setDocumentTypes(types);

    RecordingHost host;
    RecordedAlerts answers(platform::Alert::FirstButtonReturn);
    Controller chooser(true, 500);
    chooser.beginSheetForController(&host);
    // Nothing opened: one alert, and both the chooser and its untitled document stay.
    EXPECT_EQ(chooser.openFiles({broken}), 0);
    EXPECT_EQ(answers.messages(), QStringList{"The document could not be opened."});
    EXPECT_TRUE(host.calls.isEmpty()); // the chooser stays
    EXPECT_FALSE(host.documentObject->closed);

    // One of two opened: the broken one alerts again, then the chooser removes itself and closes
    // its untitled document.
    EXPECT_EQ(chooser.openFiles({broken, good}), 1);
    EXPECT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(host.calls, QStringList{"remove"});
    EXPECT_TRUE(host.documentObject->closed); // the untitled document goes
    const QList<platform::Document*> open = documents.documents();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first()->fileName(), good);

    // Opened again from another chooser: the open document, not a second copy of the file
    // that would save over the first.
    RecordingHost again;
    Controller second(true, 500);
    second.beginSheetForController(&again);
    EXPECT_EQ(second.openFiles({good}), 1);
    // The second chooser gets the document already open; the list is unchanged.
    EXPECT_EQ(documents.documents(), open);

    // The shared controller is restored and deferred deletions run, so the opened document does
    // not outlive this test.
    documents.removeDocument(open.first());
    documents.setDocumentTypes({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(LayoutSheetTest, PageTypesChooseTheirPaperOnTheTemplateStep)
{
    // Starts on letter paper; reset at the end so other tests start the same way.
    platform::UserDefaults::standardUserDefaults().setBool(false, "Layout Sheet A4 Paper Selected");
    Controller chooser(true, 500);
    chooser.projectTypeAction(3); // not a button: nothing
    EXPECT_EQ(chooser.selectedProjectType(), 500);
    chooser.setSelectedProjectType(3);
    chooser.goToStep(2);
    EXPECT_TRUE(chooser.showsTemplateUnits());
    // Page types show paper units, with the orientation in column 1.
    EXPECT_EQ(chooser.pageOrientationColumn(), 1);
    ASSERT_EQ(chooser.templates().size(), 1);
    // Letter paper of 8.5 by 11 scaled to a height of 120: 8.5 * 120 / 11 is about 92.7 wide.
    EXPECT_NEAR(chooser.templates().first()->blankPaperSize().width(), 8.5 * 120 / 11, 1e-9);
    // Units column 1 is A4: 210 * 120 / 297 is about 84.8 wide, and the choice is remembered.
    chooser.setTemplateUnitsColumn(1);
    chooser.templateUnitsTypeAction();
    EXPECT_EQ(chooser.selectedCardStockName(), "A4");
    EXPECT_NEAR(chooser.templates().first()->blankPaperSize().width(), 210.0 * 120 / 297, 1e-6);
    EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().boolForKey(
        "Layout Sheet A4 Paper Selected"));

    // The next chooser starts on A4.
    Controller next(true, 500);
    // A new chooser reads the remembered A4 choice.
    next.setSelectedProjectType(3);
    next.goToStep(2);
    EXPECT_EQ(next.templateUnitsColumn(), 1);
    EXPECT_EQ(next.selectedCardStockName(), "A4");
    platform::UserDefaults::standardUserDefaults().setBool(false, "Layout Sheet A4 Paper Selected");
}

TEST_F(LayoutSheetTest, ASavedMakerIndexThatIsNoMakerSelectsTheFirst)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // 20000 and -3 lie outside the maker list, 1 is the separator row the sheet test below finds
    // at that index, and 100 is expected to fall back too; 3 is a maker and is kept.
    const std::pair<qint64, qint64> cases[] = {{20000, 0}, {1, 0}, {100, 0}, {-3, 0}, {3, 3}};
    for (const auto& [saved, selected] : cases) {
        defaults.setInteger(saved, "Layout Sheet Selected Manufacturer 2");
        Controller chooser(true, 500);
        // Continue from the default project 500 reaches the maker list.
        chooser.continueAction();
        EXPECT_EQ(chooser.manufacturerPopup().selected, selected) << saved;
        EXPECT_FALSE(chooser.cardArray().isEmpty()) << saved;
        // The fallback is written back, so the bad index is not read again.
        EXPECT_EQ(defaults.integerForKey("Layout Sheet Selected Manufacturer 2"), selected);
    }
}

TEST_F(LayoutSheetTest, AFailedWriteOfTheCustomLayoutsIsLogged)
{
    // A support "folder" that is a file: nothing can be written below it.
    const QString blocked = _support.path() + "/blocked";
    // Creates blocked as an empty file, so the support path is a file and no custom layouts file
    // can be made under it.
    QFile(blocked).open(QIODevice::WriteOnly);
    LBProcessState::setApplicationSupportPath(blocked);
    RecordingHost host;
    MessageLog log;
    {
        Controller chooser(false, 1);
        chooser.beginSheetForController(&host);
        chooser.goToStep(3);
        chooser.customLayoutAction(2);
        chooser.saveCustomNameAction("Mine");
    }
    EXPECT_TRUE(log.contains("The custom layouts cannot be written"))
        << log.messages.join('\n').toStdString();
    // The blocking file is left empty.
    EXPECT_EQ(bytesOf(blocked), "");
}

TEST_F(LayoutSheetTest, TheSheetShowsTheStepAndPassesClicksOn)
{
    Controller chooser(true, 500);
    // A null host is enough to build the sheet's widgets.
    chooser.beginSheetForController(nullptr);
    QDialog* sheet = chooser.sheet();
    auto* steps = sheet->findChild<QStackedWidget*>();
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->currentIndex(), 0);
    // The dialog takes the project step's size from sheetFrame.
    EXPECT_EQ(sheet->size(), QSize(654, 277));

    // The envelopes button chooses envelopes; Continue shows their list.
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* button : steps->widget(0)->findChildren<QAbstractButton*>()) {
        if (button->inherits("LBImageButton"))
            buttons << button;
    }
    // Five project buttons, found by their class name.
    ASSERT_EQ(buttons.size(), 5);
    EXPECT_TRUE(buttons.at(3)->isEnabled()); // matched sets
    QTest::mouseClick(buttons.at(1), Qt::LeftButton);
    EXPECT_EQ(chooser.selectedProjectType(), 0);
    for (QPushButton* button : steps->widget(0)->findChildren<QPushButton*>()) {
        if (button->text() == "Continue")
            QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(steps->currentIndex(), 1);
    auto* table = steps->widget(1)->findChild<QTableView*>();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->model()->rowCount(), chooser.numberOfRows());
    // Rows give the stock name, then its size in inches.
    EXPECT_EQ(table->model()->index(2, 0).data().toString(), "Size 10 (9.5x4.125 in)");
    auto* makers = steps->widget(1)->findChild<QComboBox*>();
    ASSERT_TRUE(makers);
    EXPECT_EQ(makers->count(), chooser.manufacturerPopup().items.size());
    // Index 1 of the makers pop-up is a separator, marked through the accessible description role.
    EXPECT_EQ(makers->itemData(1, Qt::AccessibleDescriptionRole).toString(), "separator");

    // Choosing a row in the table selects the stock.
    table->selectRow(3);
    EXPECT_EQ(chooser.selectedRow(), 3);
    EXPECT_EQ(chooser.cardDictionaryAtIndex(3)->value(Info::paperCode), "Size 11");
}

TEST_F(LayoutSheetTest, AnEmptyTemplateStepSaysWhyThereIsNothingToChoose)
{
    Controller chooser(true, 500);
    chooser.beginSheetForController(nullptr);
    auto* steps = chooser.sheet()->findChild<QStackedWidget*>();
    ASSERT_TRUE(steps);
    // Clicks the visible button of that title on the shown step, and fails the test when there is
    // none.
    const auto click = [&](const QString& title) {
        for (QPushButton* button : steps->currentWidget()->findChildren<QPushButton*>()) {
            if (button->text() == title && button->isVisibleTo(chooser.sheet())) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << title.toStdString();
    };
    // What the template browser says over its designs, when it says anything.
    const auto note = [&]() -> QString {
        // The note is a visible label inside the list view's viewport; none visible gives an empty
        // string, no list view a marker text.
        auto* browser = steps->currentWidget()->findChild<QListView*>();
        if (!browser)
            return QStringLiteral("(no browser)");
        for (QLabel* label : browser->viewport()->findChildren<QLabel*>()) {
            if (label->isVisibleTo(chooser.sheet()))
                return label->text();
        }
        return {};
    };

    // Matched sets, with none installed.
    QList<QAbstractButton*> projects;
    for (QAbstractButton* button : steps->widget(0)->findChildren<QAbstractButton*>()) {
        if (button->inherits("LBImageButton"))
            projects << button;
    }
    ASSERT_EQ(projects.size(), 5);
    // Button 3 chooses matched sets.
    QTest::mouseClick(projects.at(3), Qt::LeftButton);
    click(QStringLiteral("Continue"));
    ASSERT_TRUE(chooser.templates().isEmpty());
    EXPECT_EQ(note(), QStringLiteral("No designs of this kind are installed."));
    EXPECT_FALSE(chooser.chooseDesignEnabled());

    // Envelopes have their blank design; a search that matches nothing says so.
    click(QStringLiteral("Go Back"));
    QTest::mouseClick(projects.at(1), Qt::LeftButton);
    click(QStringLiteral("Continue"));
    // Envelopes stop at the format step first, so two Continues reach the designs.
    click(QStringLiteral("Continue"));
    ASSERT_FALSE(chooser.templates().isEmpty());
    EXPECT_EQ(note(), QString());
    auto* search = steps->currentWidget()->findChild<QLineEdit*>();
    ASSERT_TRUE(search);
    // Typing fills the search and narrows the designs to none.
    QTest::keyClicks(search, QStringLiteral("zzz"));
    EXPECT_EQ(note(), QStringLiteral("No design matches \u201czzz\u201d."));
    search->clear();
    EXPECT_EQ(note(), QString());
}

namespace {

// The format step of a new labels chooser, reached by the project step's Continue.
struct FormatStepWidgets
{
    // Each pointer stays null until openLabelsFormatStep finds its widget.
    QStackedWidget* steps = nullptr;
    QComboBox* makers = nullptr;
    QComboBox* types = nullptr;
    QLineEdit* search = nullptr;
    QTableView* table = nullptr;
    // Looks only on the shown step, so the same title can find another button after the step
    // changes; null when none has it.
    QPushButton* button(const QString& title) const
    {
        for (QPushButton* each : steps->currentWidget()->findChildren<QPushButton*>()) {
            if (each->text() == title)
                return each;
        }
        return nullptr;
    }
    // The first column's text of each row.
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            texts << table->model()->index(row, 0).data().toString();
        return texts;
    }
    // Empty unless exactly one row is selected.
    QString selectedRowText() const
    {
        const QModelIndexList selected = table->selectionModel()->selectedRows();
        return selected.size() == 1 ? selected.first().data().toString() : QString();
    }
};

// Builds the sheet with no host, presses Continue on the project step and takes the format step's
// first two pop-ups as makers and label types; with no stack it returns null widgets, which the
// callers' asserts catch.
FormatStepWidgets openLabelsFormatStep(Controller& chooser)
{
    chooser.beginSheetForController(nullptr);
    FormatStepWidgets widgets;
    widgets.steps = chooser.sheet()->findChild<QStackedWidget*>();
    if (!widgets.steps)
        return widgets;
    if (QPushButton* next = widgets.button("Continue"))
        QTest::mouseClick(next, Qt::LeftButton);
    QWidget* page = widgets.steps->currentWidget();
    const QList<QComboBox*> boxes = page->findChildren<QComboBox*>();
    widgets.makers = boxes.value(0);
    widgets.types = boxes.value(1);
    widgets.search = page->findChild<QLineEdit*>();
    widgets.table = page->findChild<QTableView*>();
    return widgets;
}

// Chooses the item with that title as the user does in the pop-up.
void choose(QComboBox* box, const QString& title)
{
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so it
    // is sent by hand.
    const int index = box->findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

} // namespace

TEST_F(LayoutSheetTest, TheLabelListShowsEachSheetsLabelSizeAndCount)
{
    Controller chooser(true, 500);
    const FormatStepWidgets format = openLabelsFormatStep(chooser);
    ASSERT_TRUE(format.table);
    ASSERT_EQ(format.steps->currentIndex(), 1);
    choose(format.makers, "Avery");
    const QStringList rows = format.rows();
    // Inch and millimetre sheets, as the catalogue gives their lengths.
    EXPECT_TRUE(rows.contains("5160 - Address labels (2.625x1 in, 30 per sheet)"))
        << rows.mid(0, 5).join(" | ").toStdString();
    // Every row of the maker ends with its count per sheet.
    for (const QString& row : rows)
        EXPECT_TRUE(row.contains(" per sheet)")) << row.toStdString();
    choose(format.makers, "APLI");
    // A metric sheet shows millimetres.
    EXPECT_TRUE(format.rows().contains("1271 - Rectangular labels (70x30 mm, 27 per sheet)"));
}

TEST_F(LayoutSheetTest, TypingASearchKeepsTheChosenLabelType)
{
    Controller chooser(true, 500);
    const FormatStepWidgets format = openLabelsFormatStep(chooser);
    ASSERT_TRUE(format.search);
    choose(format.makers, "Avery");
    choose(format.types, "Address Labels");
    // The count before searching, with maker and type chosen.
    const qsizetype typed = chooser.cardArray().size();
    ASSERT_GT(typed, 1);
    // Typing 51 narrows the list without resetting the label type or the maker.
    QTest::keyClicks(format.search, "51");
    EXPECT_EQ(format.types->currentText(), "Address Labels");
    EXPECT_EQ(format.makers->currentText(), "Avery");
    ASSERT_FALSE(chooser.cardArray().isEmpty());
    EXPECT_LT(chooser.cardArray().size(), typed);
    for (const Controller::Card& card : chooser.cardArray()) {
        EXPECT_EQ(card.labelType, "Address Labels");
        EXPECT_EQ(card.maker, "Avery");
        // A card passes when 51 appears in its folded code or its folded models.
        EXPECT_TRUE(card.foldedCode.contains("51") || card.foldedModels.contains("51"));
    }
    // Emptied, the search gives back the maker's sheets of that type.
    QTest::keyClick(format.search, Qt::Key_Backspace);
    QTest::keyClick(format.search, Qt::Key_Backspace);
    ASSERT_TRUE(format.search->text().isEmpty());
    // Two backspaces empty the search and the full count returns.
    EXPECT_EQ(chooser.cardArray().size(), typed);
    EXPECT_EQ(format.types->currentText(), "Address Labels");
}

TEST_F(LayoutSheetTest, BackFromTheCustomSizeFindsTheSheetAsLeft)
{
    Controller chooser(true, 500);
    const FormatStepWidgets format = openLabelsFormatStep(chooser);
    ASSERT_TRUE(format.table);
    choose(format.makers, "Avery");
    choose(format.types, "Address Labels");
    QTest::keyClicks(format.search, "51");
    ASSERT_GT(format.table->model()->rowCount(), 2);
    // Row 2 of the searched list, remembered by its text.
    format.table->selectRow(2);
    const QString chosen = format.selectedRowText();
    ASSERT_FALSE(chosen.isEmpty());

    QPushButton* custom = format.button(Controller::layoutSheetString("Custom Size…"));
    ASSERT_TRUE(custom);
    QTest::mouseClick(custom, Qt::LeftButton);
    EXPECT_EQ(format.steps->currentIndex(), 3);
    QPushButton* back = format.button(Controller::dialogString("Go Back"));
    ASSERT_TRUE(back);
    // Back returns to step 1 with maker, type, search and row as they were left, and Continue
    // enabled again.
    QTest::mouseClick(back, Qt::LeftButton);

    EXPECT_EQ(format.steps->currentIndex(), 1);
    EXPECT_EQ(format.makers->currentText(), "Avery");
    EXPECT_EQ(format.types->currentText(), "Address Labels");
    EXPECT_EQ(format.search->text(), "51");
    EXPECT_EQ(format.selectedRowText(), chosen);
    EXPECT_EQ(chooser.selectedRow(), 2);
    EXPECT_TRUE(chooser.continueEnabled());
}

TEST_F(LayoutSheetTest, ACustomLayoutMadeFromACatalogueSheetIsTheUsersOwn)
{
    {
        Controller chooser(true, 500);
        const FormatStepWidgets format = openLabelsFormatStep(chooser);
        ASSERT_TRUE(format.table);
        // Some row is already selected on arriving at the format step.
        ASSERT_GE(chooser.selectedRow(), 0);
        const std::optional<QVariantMap> card =
            chooser.cardDictionaryAtIndex(chooser.selectedRow());
        ASSERT_TRUE(card);
        const QString maker = Info::text(*card, Info::paperManufacturer);
        ASSERT_FALSE(maker.isEmpty());
        // The sheet's maker must differ from the name custom layouts are given, or the check below
        // would prove nothing.
        ASSERT_NE(maker, "Quarn");
        QPushButton* custom = format.button(Controller::layoutSheetString("Custom Size…"));
        ASSERT_TRUE(custom);
        QTest::mouseClick(custom, Qt::LeftButton);
        ASSERT_EQ(format.steps->currentIndex(), 3);
        // The pane starts from the sheet; the layout saved from it is the user's.
        ASSERT_EQ(
            Info::text(chooser.paperSizeController()->dimensionInfo(), Info::paperManufacturer),
            maker);
        chooser.customLayoutAction(2); // new
        chooser.saveCustomNameAction("Mine");
        chooser.goBackAction(); // leaving stores the pane's edits in it
        // The stored layout takes the maker name given to custom layouts, not the catalogue
        // sheet's.
        ASSERT_EQ(chooser.customLayouts().size(), 1);
        EXPECT_EQ(Info::text(chooser.customLayouts().at(0).toMap(), Info::paperManufacturer),
                  "Quarn");
        // The pane starts from the sheet again; this layout is stored when the chooser goes.
        chooser.customSizeAction();
        // With one layout, New has moved from 2 to 4.
        chooser.customLayoutAction(4); // new
        chooser.saveCustomNameAction("Second");
    }
    const QVariantList saved = customLayoutsOnDisk();
    // Both layouts reach the file in the order named, each with the custom maker name.
    ASSERT_EQ(saved.size(), 2);
    for (const QVariant& layout : saved)
        EXPECT_EQ(layout.toMap().value(Info::paperManufacturer), "Quarn");
    EXPECT_EQ(saved.at(0).toMap().value(Info::paperCode), "Mine");
    EXPECT_EQ(saved.at(1).toMap().value(Info::paperCode), "Second");
}

TEST_F(LayoutSheetTest, AnEnvelopeOfNoSizeCannotBeChosen)
{
    // Starts on envelopes, project 0.
    Controller chooser(true, 0);
    FormatStepWidgets sheet;
    chooser.beginSheetForController(nullptr);
    sheet.steps = chooser.sheet()->findChild<QStackedWidget*>();
    ASSERT_TRUE(sheet.steps);
    chooser.projectTypeAction(0);
    chooser.continueAction();
    QPushButton* custom = sheet.button(Controller::layoutSheetString("Custom Size…"));
    ASSERT_TRUE(custom);
    QTest::mouseClick(custom, Qt::LeftButton);
    LBPaperSizeController* pane = chooser.paperSizeController();
    ASSERT_TRUE(pane);
    // Choosing Custom paper lets the width be typed.
    choose(pane->paperSizePopup(), "Custom");
    QLineEdit* width = pane->field(LBPaperSizeController::PaperWidthField);
    QPushButton* chooseButton = sheet.button(Controller::dialogString("Choose"));
    ASSERT_TRUE(chooseButton);
    // Returns the visible warning that mentions a size greater than 0, or an empty string.
    const auto warning = [&] {
        for (QLabel* label : sheet.steps->currentWidget()->findChildren<QLabel*>())
            if (label->isVisibleTo(sheet.steps) && label->text().contains("greater than 0"))
                return label->text();
        return QString();
    };
    ASSERT_TRUE(chooseButton->isEnabled());
    EXPECT_TRUE(warning().isEmpty());

    // Each text leaves the envelope without a width: it cannot be chosen, and says why.
    for (const char* typed : {"abc", "0", "-3"}) {
        // selectAll makes the typed text replace the field's content; text, zero and a negative
        // width each leave no width.
        width->selectAll();
        QTest::keyClicks(width, typed);
        EXPECT_FALSE(chooseButton->isEnabled()) << typed;
        EXPECT_EQ(warning(), QString("Type a paper width and height greater than 0.")) << typed;
    }
    width->selectAll();
    QTest::keyClicks(width, "7");
    EXPECT_TRUE(chooseButton->isEnabled());
    EXPECT_TRUE(warning().isEmpty());
    // 7 typed in the pane's unit becomes 7 * 72 = 504 points of label width.
    EXPECT_DOUBLE_EQ(pane->dimensionInfo().value("labelWidth").toDouble(), 7 * 72.0);
}

TEST_F(LayoutSheetTest, TheCustomSizeFormStaysPutWhileItsWarningShows)
{
    RecordingHost host;
    Controller chooser(false, 1);
    chooser.beginSheetForController(&host);
    // Going to step 3 shows the custom size pane for this existing document's chooser.
    chooser.goToStep(3);
    QDialog* sheet = chooser.sheet();
    LBPaperSizeController* pane = chooser.paperSizeController();
    ASSERT_TRUE(pane);
    QLineEdit* rows = pane->field(LBPaperSizeController::RowsField);
    // Looks for a visible label whose text is the pane's overflow warning.
    const auto shownWarning = [&] {
        for (QLabel* label : sheet->findChildren<QLabel*>())
            if (label->isVisibleTo(sheet) && label->text() == pane->overflowWarning())
                return label->text();
        return QString();
    };
    QCoreApplication::processEvents();
    ASSERT_TRUE(shownWarning().isEmpty());
    // Where the rows field sits in the sheet before any typing.
    const QPoint place = rows->mapTo(sheet, QPoint(0, 0));

    // Typing 0 brings the warning up and typing 5 takes it away; the field must stay where it was
    // both times.
    for (const char* typed : {"0", "5"}) {
        rows->selectAll();
        QTest::keyClicks(rows, typed);
        QCoreApplication::processEvents();
        EXPECT_EQ(rows->mapTo(sheet, QPoint(0, 0)), place) << typed;
    }
    rows->selectAll();
    QTest::keyClicks(rows, "0");
    QCoreApplication::processEvents();
    // 0 rows shows this warning text.
    EXPECT_EQ(shownWarning(), "Type at least one row and one column.");
}
