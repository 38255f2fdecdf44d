// Applying a layout: templates read and merged, blank layouts with their label kinds, page
// size and orientation, the quarter turn, moving the design, address boxes, and what is
// asked of the chooser, merge support and preview mode (through a window controller that
// records it).

#include "ModeControllerFakes.h"
#include "RecordedAlerts.h"
#include "WindowTestSupport.h"

#include "graphics/GraphicClasses.h"
#include "graphics/LBTextArea.h"
#include "layouts/LBLayoutSheetController.h"
#include "platform/core/Error.h"
#include "platform/core/PropertyList.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/Alert.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace {

using Info = DimensionInfo;
using Orientation = platform::PrintInfo::Orientation;

// Records what applying a layout asks of the parts of the window that come later, and
// answers as the test says.
class RecordingWindowController : public TestWindowController
{
public:
    // Each override logs a tag to calls. Tests compare the whole list, so the order of the tags is
    // the order of the calls.
    void removeLayoutSheetController() override { calls.append("remove sheet"); }
    // Logs even though it is const, which is why calls is mutable, and answers with the flag the
    // test sets.
    bool isSmartTemplate() const override
    {
        calls.append("smart template?");
        return smartTemplate;
    }
    void showSmartTemplateHelp() override { calls.append("help"); }
    void showOrHideColumnsAsNecessary(qint64 mode) override
    {
        calls.append(QStringLiteral("columns for mode %1").arg(mode));
    }
    void addQuarnLabelControls() override { calls.append("label controls"); }
    void zoomToFit() override { calls.append("zoom to fit"); }
    // Still runs the base switch, so mode() really becomes design mode after the tag is logged.
    void switchToDesignMode(QObject* sender) override
    {
        calls.append("design mode");
        LBWindowController::switchToDesignMode(sender);
    }
    // The base scan runs first, and its findings are then overwritten with the test's flags, so a
    // case can pretend the template holds a delivery address or another contact field.
    void scanGraphicsForContactFields() override
    {
        LBWindowController::scanGraphicsForContactFields();
        _foundDeliveryAddress = findsDeliveryAddress;
        _foundOtherContactField = findsOtherField;
        calls.append("scan");
    }
    // Logs the field asked for. With addressText set, it returns a new text area holding that
    // text; otherwise the base decides, which the last part of the address test relies on.
    std::shared_ptr<LBTextArea> textObjForPreformattedFieldStr(const QString& field) override
    {
        calls.append("text " + field);
        if (!addressText)
            return LBWindowController::textObjForPreformattedFieldStr(field);
        auto box = std::make_shared<LBTextArea>();
        box->setContents(addressText(field));
        return box;
    }

    // Mutable so that the const isSmartTemplate can log too.
    mutable QStringList calls;
    bool smartTemplate = false;
    bool findsDeliveryAddress = false;
    bool findsOtherField = false;
    // Empty by default, in which case textObjForPreformattedFieldStr defers to the base.
    std::function<QString(const QString&)> addressText;
};

class LayoutsTest : public DocumentTest
{
protected:
    // Registers the graphic classes that template graphics are read back as, and hands a recording
    // controller to the document. It also turns smart-template help on. Loading the window logs
    // calls of its own, so the log is cleared and each test starts empty.
    LayoutsTest()
    {
        registerGraphicClasses();
        controller = new RecordingWindowController;
        document->addWindowController(controller);
        platform::UserDefaults::standardUserDefaults().setBool(false, "DisableSmartTemplateHelp");
        // The window, loaded: in preview mode.
        controller->window();
        controller->calls.clear();
    }
    // The window controller goes with the document, while the mode log is there.
    ~LayoutsTest() override { document.reset(); }

    // A destructor body runs before members are destroyed, and base members go after derived ones.
    // That is why the destructor resets the document, which comes from the base fixture: otherwise
    // it would outlive this log and the factories.
    QStringList modeLog;
    // Built with the address of modeLog, which must therefore still exist while the document
    // lives.
    RecordingFactories factories{&modeLog, true, false, false};

    // A reference to the document's own map, so tests edit the layout in place.
    QVariantMap& layout() { return document->dimensionInfo(); }

    // A template package: two pages of graphics at known places and a layout.
    QString writeTemplate(const QString& name, const QVariantMap& templateLayout)
    {
        // Each page has an empty first layer and two graphics in its second, at x = 10 + 100 i + p
        // and y = 20 + 10 i. The first graphic of page 0 is at (10, 20) and that of page 1 at (11,
        // 20). The graphics and the layout are written as property-list text to Contents.quarnd in
        // a directory of the template's name, and that directory's path is returned.
        LBDocument::Pages pages;
        for (int p = 0; p < 2; ++p) {
            LBDocument::Page page{LBDocument::Layer(), LBDocument::Layer()};
            for (int i = 0; i < 2; ++i) {
                auto graphic = std::make_shared<LBGraphic>();
                graphic->setBounds(QRectF(10 + 100 * i + p, 20 + 10 * i, 50, 40));
                page[1].append(graphic);
            }
            pages.append(page);
        }
        QVariantMap contents = LBDocument::dictionaryForGraphics(pages);
        contents.insert("DimensionInfo", templateLayout);
        const QString package = _templates.filePath(name);
        EXPECT_TRUE(QDir().mkpath(package));
        QFile file(package + "/Contents.quarnd");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platform::PropertyList::toText(contents));
        return package;
    }

    // The origins of every graphic of every page.
    QList<QPointF> origins()
    {
        // Collected page by page, then layer by layer, in stored order, so two lists compare point
        // for point.
        QList<QPointF> all;
        for (const LBDocument::Page& page : document->documentGraphics()) {
            for (const LBDocument::Layer& layer : page) {
                for (const LBGraphicPtr& graphic : layer)
                    all.append(graphic->bounds().topLeft());
            }
        }
        return all;
    }

    // Leaves a step to undo, so tests can see that applying a layout empties the history.
    void leaveAnUndoStep()
    {
        // Changing the background colour through step() leaves an undoable step. It is checked
        // right away, so a later canUndo() false is due to the layout.
        step([&] { document->setBackgroundColor(Qt::red, 0); });
        ASSERT_TRUE(document->undoManager()->canUndo());
    }

    RecordingWindowController* controller = nullptr;
    QTemporaryDir _templates;
};

// Info::defaults for US Letter (612 x 792), with the label kind replaced; the tests use it both as
// the document's layout and as a template's layout.
QVariantMap sheet(qint64 labelType)
{
    QVariantMap info = Info::defaults(QSizeF(612, 792));
    info.insert(Info::labelType, labelType);
    return info;
}

} // namespace

TEST(LayoutsQuarterTurn, LabelSheetsLetterheadsAndEnvelopesTurnByOneRule)
{
    // 5 x 2 labels of 252 x 144 on Letter, 36 from the top and 54 from the left, 9 apart:
    // turned to landscape, the old right margin (612 - 2 x 252 - 9 - 54 = 45) comes to the
    // top, whichever way the page keys lie when the turn comes, and the labels stay on the
    // 612-high page.
    const auto labelSheet = [](const QSizeF& pageKeys) {
        // The defaults with a 9-point gap across and none down, and page keys that vary by case to
        // show they do not change the turn.
        QVariantMap info = Info::defaults(QSizeF(612, 792));
        info.insert(Info::labelType, Info::VerticalLabel);
        info.insert(Info::hLabelSpace, 9.0);
        info.insert(Info::vLabelSpace, 0.0);
        info.insert(Info::pageWidth, pageKeys.width());
        info.insert(Info::pageHeight, pageKeys.height());
        return info;
    };
    struct Case
    {
        const char* what;
        QVariantMap layout;
        QSizeF label;    // after the turn to landscape
        QPointF topLeft; // top and left margin after the turn
    };
    const QVariantMap letterhead{{Info::labelType, Info::VerticalLetterhead},
                                 {Info::labelWidth, 612.0},
                                 {Info::labelHeight, 792.0},
                                 {Info::numRows, 1},
                                 {Info::numColumns, 1},
                                 {Info::topMargin, 0.0},
                                 {Info::leftMargin, 0.0}};
    QVariantMap turnedLetterhead = letterhead;
    turnedLetterhead.insert(Info::labelWidth, 792.0);
    turnedLetterhead.insert(Info::labelHeight, 612.0);
    const QVariantMap envelope{{Info::labelType, Info::VerticalEnvelope},
                               {Info::labelWidth, 297.0},
                               {Info::labelHeight, 684.0},
                               {Info::pageWidth, 297.0},
                               {Info::pageHeight, 684.0},
                               {Info::numRows, 1},
                               {Info::numColumns, 1},
                               {Info::topMargin, 4.0},
                               {Info::leftMargin, 2.0}};
    const Case cases[] = {
        {"a label sheet, page still portrait", labelSheet(QSizeF(612, 792)), QSizeF(144, 252),
         QPointF(45, 36)},
        {"a label sheet, page already landscape", labelSheet(QSizeF(792, 612)), QSizeF(144, 252),
         QPointF(45, 36)},
        {"a letterhead without page keys", letterhead, QSizeF(792, 612), QPointF(0, 0)},
        {"a letterhead already landscape", turnedLetterhead, QSizeF(792, 612), QPointF(0, 0)},
        {"an envelope: its margins swap", envelope, QSizeF(684, 297), QPointF(2, 4)},
    };
    // A bare controller is enough, as swapDimensionsInDict works on the map it is given.
    LBWindowController controller;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap info = c.layout;
        // true turns towards landscape. For the envelope, 297 x 684 becomes 684 x 297, and the top
        // and left margins of 4 and 2 trade places.
        controller.swapDimensionsInDict(info, true);
        EXPECT_EQ(QSizeF(Info::real(info, Info::labelWidth), Info::real(info, Info::labelHeight)),
                  c.label);
        // The topLeft field holds the top margin in x and the left margin in y.
        EXPECT_EQ(Info::real(info, Info::topMargin), c.topLeft.x());
        EXPECT_EQ(Info::real(info, Info::leftMargin), c.topLeft.y());
        // Rows after the turn are the columns before it, so the label sheet has 2 rows.
        EXPECT_EQ(Info::integer(info, Info::numRows), Info::integer(c.layout, Info::numColumns));
        // The page keys are the caller's to set.
        EXPECT_EQ(info.value(Info::pageWidth), c.layout.value(Info::pageWidth));
        EXPECT_EQ(info.value(Info::pageHeight), c.layout.value(Info::pageHeight));
    }

    // A label sheet turned and turned back is the sheet it was.
    const QVariantMap before = labelSheet(QSizeF(612, 792));
    QVariantMap info = before;
    controller.swapDimensionsInDict(info, true);
    // false turns back towards portrait; every key checked below returns to its value before the
    // turn.
    controller.swapDimensionsInDict(info, false);
    for (const QString& key :
         {Info::labelWidth, Info::labelHeight, Info::numRows, Info::numColumns, Info::topMargin,
          Info::leftMargin, Info::hLabelSpace, Info::vLabelSpace})
        EXPECT_EQ(Info::real(info, key), Info::real(before, key)) << key.toStdString();
}

// setPageSizeAndOrientationForLayout sets the document's print orientation and fills the page,
// label and row keys of info from the chosen layout according to the label kind. Envelopes and
// letterheads take the label as their page (252 x 144), and discs use the paper as the label.
// Vertical sheets turn their labels only when swapVertical is set: 252 x 144 in 5 rows becomes 144
// x 252 in 2.
TEST_F(LayoutsTest, PageSizeAndOrientationFollowTheLabelKind)
{
    struct Case
    {
        const char* what;
        qint64 cardType;
        bool envelope, letterhead, disc, swapPage, swapVertical;
        Orientation orientation;
        QSizeF page;
        QSizeF label;
        qint64 rows;
        QVariant rotateLabels;
    };
    // The layout: a landscape paper (792 x 612), labels of 252 x 144, 5 x 2.
    // clang-format off
    const Case cases[] = {
        {"plain sheet", 1, false, false, false, false, true, Orientation::Portrait,
         {612, 792}, {252, 144}, 5, {}},
        {"vertical sheet", 2, false, false, false, false, true, Orientation::Landscape,
         {792, 612}, {144, 252}, 2, {}},
        {"vertical sheet, unturned", 2, false, false, false, false, false,
         Orientation::Landscape, {792, 612}, {252, 144}, 5, {}},
        {"envelope", 5, true, false, false, false, true, Orientation::Landscape,
         {252, 144}, {252, 144}, 1, {}},
        {"vertical envelope", 6, true, false, false, true, true, Orientation::Portrait,
         {144, 252}, {144, 252}, 1, {}},
        {"letterhead", 7, false, true, false, false, true, Orientation::Portrait,
         {252, 144}, {252, 144}, 1, {}},
        // A letterhead already as wide as it is turned to stays so.
        {"vertical letterhead", 8, false, true, false, true, true, Orientation::Landscape,
         {144, 252}, {252, 144}, 1, {}},
        {"disc", 17, false, false, true, false, true, Orientation::Portrait,
         {792, 612}, {792, 612}, 1, "NO"},
        {"turned disc", 17, false, false, true, true, true, Orientation::Portrait,
         {612, 792}, {612, 792}, 1, "YES"},
        {"vertical disc", 18, false, false, true, false, true, Orientation::Landscape,
         {792, 612}, {792, 612}, 1, "NO"},
    };
    // clang-format on
    QVariantMap chosen = Info::defaults(QSizeF(792, 612));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so what one case writes does not carry into the
        // next.
        QVariantMap info = chosen;
        controller->setPageSizeAndOrientationForLayout(chosen, info, c.cardType, c.envelope,
                                                       c.swapPage, c.swapVertical);
        EXPECT_EQ(document->printInfo().orientation(), c.orientation);
        EXPECT_EQ(QSizeF(Info::real(info, Info::pageWidth), Info::real(info, Info::pageHeight)),
                  c.page);
        EXPECT_EQ(QSizeF(Info::real(info, Info::labelWidth), Info::real(info, Info::labelHeight)),
                  c.label);
        EXPECT_EQ(Info::integer(info, Info::numRows), c.rows);
        // rotateLabels is set only for discs, YES for the turned one; for every other kind it
        // stays an invalid QVariant.
        EXPECT_EQ(info.value(Info::rotateLabels), c.rotateLabels);
        // The single-item kinds end up with one column and with no margins, gaps or corner radius.
        if (c.envelope || c.letterhead || c.disc) {
            for (const QString& key : {Info::leftMargin, Info::topMargin, Info::hLabelSpace,
                                       Info::vLabelSpace, Info::cornerRadius})
                EXPECT_EQ(Info::real(info, key), 0) << key.toStdString();
            EXPECT_EQ(Info::integer(info, Info::numColumns), 1);
        }
    }
}

// When the layout brings no label kind, chooseBlankLayout derives one. The envelope category gives
// 5 or 6 by direction, a paper manufacturer 5, the letterhead category 8, the disc category 17, a
// corner radius 3 or 4, and an inner diameter 5; anything else gives 1 or 2. The envelope file
// type goes to the envelope category and to the kept vertical envelope, but not to the type-5
// layouts from a manufacturer or an inner diameter.
TEST_F(LayoutsTest, BlankLayoutsDeriveTheirLabelKindAndFileType)
{
    struct Case
    {
        const char* what;
        QVariantMap layout;
        bool includesLabelType, vertical;
        qint64 labelType;
        const char* fileType;
    };
    const Case cases[] = {
        {"plain", {}, false, false, 1, "Veltrin Label"},
        {"plain vertical", {}, false, true, 2, "Veltrin Label"},
        {"envelope", {{"category", "Envelopes"}}, false, false, 5, "Veltrin Envelope"},
        {"vertical envelope", {{"category", "Envelopes"}}, false, true, 6, "Veltrin Envelope"},
        {"label printer", {{"paperManufacturer", "DYMO"}}, false, false, 5, "Veltrin Label"},
        {"letterhead", {{"category", "Letterhead"}}, false, true, 8, "Veltrin Page"},
        {"disc", {{"category", "Disc Labels"}}, false, false, 17, "Veltrin Label"},
        {"rounded", {{"cornerRadius", 6}}, false, false, 3, "Veltrin Label"},
        {"rounded vertical", {{"cornerRadius", 6}}, false, true, 4, "Veltrin Label"},
        {"round", {{"innerDiameter", 40}}, false, false, 5, "Veltrin Label"},
        // Kept: its own kind, 0 read as 1, the corner radius only for rounded kinds.
        {"kept rounded",
         {{"labelType", Info::HorizontalRoundedLabel}, {"cornerRadius", 6}},
         true,
         false,
         3,
         "Veltrin Label"},
        {"kept plain",
         {{"labelType", Info::HorizontalLabel}, {"cornerRadius", 6}},
         true,
         false,
         1,
         "Veltrin Label"},
        {"kept none", {{"labelType", Info::NoLabelType}}, true, false, 1, "Veltrin Label"},
        {"kept envelope",
         {{"labelType", Info::VerticalEnvelope}},
         true,
         false,
         6,
         "Veltrin Envelope"},
    };
    // Already in design mode, where a blank layout leaves the window: no mode is entered, so
    // the window fits the new page itself, from 100 % whatever the old page's zoom was.
    controller->switchToDesignMode(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so the previous case's result is never the old layout.
        layout() = sheet(1);
        leaveAnUndoStep();
        // Zoomed far from actual size, so the check below shows the zoom was reset before fitting.
        controller->setZoomSliderValue(9.0);
        controller->calls.clear();
        controller->chooseBlankLayout(c.layout, c.includesLabelType, 0, c.vertical, false, false,
                                      false);
        EXPECT_EQ(Info::integer(layout(), Info::labelType), c.labelType);
        EXPECT_EQ(document->fileType(), c.fileType);
        // Types 3 and 4 are the rounded kinds; every other kind drops the radius of 6.
        if (c.labelType != 3 && c.labelType != 4) {
            EXPECT_EQ(Info::real(layout(), Info::cornerRadius), 0);
        }
        // The sheet chooser is removed first, and fitting comes last.
        EXPECT_EQ(controller->calls, QStringList({"remove sheet", "design mode", "zoom to fit"}));
        EXPECT_DOUBLE_EQ(controller->zoomSliderValue(),
                         LBWindowController::ActualSizeZoomSliderValue);
        EXPECT_EQ(controller->mode(), LBWindowController::DesignMode);
        EXPECT_TRUE(controller->zoomToFitOnModeChange());
        EXPECT_FALSE(document->undoManager()->canUndo());
    }
}

// A gap given in one direction replaces the old gap in that direction. The old gap in the other
// direction is dropped only when the old layout had no gap in the given one. Traced: old 0 across
// and 6 down with a new 9 across gives 9 and 0, but old 6 and 6 with the same new layout keeps 6
// down.
TEST_F(LayoutsTest, AGapOfTheOtherDirectionDoesNotSurviveABlankLayout)
{
    struct Case
    {
        double oldAcross, oldDown;
        QVariantMap layout;
        double across, down;
    };
    const Case cases[] = {
        {0, 6, {{"hLabelSpace", 9}}, 9, 0},
        {6, 0, {{"vLabelSpace", 9}}, 0, 9},
        {6, 6, {{"hLabelSpace", 9}}, 9, 6}, // the old layout gapped both ways
        {0, 6, {{"hLabelSpace", 9}, {"vLabelSpace", 3}}, 9, 3},
        {0, 6, {}, 0, 6},
    };
    for (const Case& c : cases) {
        layout() = sheet(1);
        layout().insert(Info::hLabelSpace, c.oldAcross);
        layout().insert(Info::vLabelSpace, c.oldDown);
        // includesLabelType is true, so the kind stays the sheet's own type 1.
        controller->chooseBlankLayout(c.layout, true, 0, false, false, false, false);
        EXPECT_EQ(Info::real(layout(), Info::hLabelSpace), c.across);
        EXPECT_EQ(Info::real(layout(), Info::vLabelSpace), c.down);
    }
}

// For a new document with address boxes asked for, chooseBlankLayout asks the window for a text
// box per field and sizes it from the label. The delivery box is inset 5 on each side and the
// return box 2, both centred. On an envelope, the return box sits 15 from the top-left corner, 200
// wide and 2.5 one-line heights tall. The delivery box is centred, 4 narrower than the envelope
// and 1.5 times its text's height.
TEST_F(LayoutsTest, NewDocumentsGetTheAddressBoxesAskedFor)
{
    controller->addressText = [](const QString& field) {
        return field == "MyName" ? QStringLiteral("Jane Appleseed")
                                 : QStringLiteral("Jane Appleseed\nAcme Widgets Incorporated");
    };
    const auto textSize = [](const QString& text) {
        LBTextArea box;
        box.setContents(text);
        return box.contents()->attributedString().size();
    };
    // Text sizes measured as a text area would lay them out, so the expected envelope boxes follow
    // the font in use.
    const QSizeF delivery = textSize("Jane Appleseed\nAcme Widgets Incorporated");
    const QSizeF own = textSize("Jane Appleseed");

    struct Case
    {
        const char* what;
        QVariantMap layout;
        bool delivery, returnAddress;
        QStringList texts;
        QList<QRectF> boxes; // front to back
        qint64 repeatCount;
        qint64 returnAlignment = 1; // of a box in the top-left corner
    };
    const QVariantMap labels = {{"labelWidth", 252}, {"labelHeight", 144}};
    const QVariantMap narrow = {{"labelWidth", 60}, {"labelHeight", 20}};
    const QVariantMap envelope = {
        {"category", "Envelopes"}, {"labelWidth", 684}, {"labelHeight", 297}};
    // A rect of the given size centred on the label: 242 x 134 on 252 x 144 starts at (5, 5), and
    // on the narrow 60 x 20 label the inset of 5 leaves 50 x 10 at (5, 5).
    const auto centred = [](QSizeF label, QSizeF size) {
        return QRectF(
            QPointF((label.width() - size.width()) / 2, (label.height() - size.height()) / 2),
            size);
    };
    const Case cases[] = {
        {"delivery on labels",
         labels,
         true,
         false,
         {"Name+Company"},
         {centred({252, 144}, {252 - 10, 144 - 10})},
         1},
        {"return on labels",
         labels,
         false,
         true,
         {"MyName"},
         {centred({252, 144}, {252 - 4, 144 - 4})},
         10},
        {"narrow labels", narrow, true, false, {"Name+Company"}, {QRectF(5, 5, 50, 10)}, 1},
        {"envelope",
         envelope,
         true,
         true,
         {"Name+Company", "MyName"},
         // The return address from the top-left corner down, with room for an address.
         {QRectF(15, 15, 200, own.height() * 2.5),
          centred({684, 297}, {684 - 4, delivery.height() * 1.5})},
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document and controller for each case, so boxes from earlier cases are not
        // counted; the new controller needs its addressText again.
        document = std::make_unique<LBDocument>();
        controller = new RecordingWindowController;
        controller->addressText = [](const QString& field) {
            return field == "MyName" ? QStringLiteral("Jane Appleseed")
                                     : QStringLiteral("Jane Appleseed\nAcme Widgets Incorporated");
        };
        document->addWindowController(controller);
        // The fifth argument asks for a new document, and the last two say which address boxes to
        // add.
        controller->chooseBlankLayout(c.layout, false, 0, false, true, c.delivery, c.returnAddress);
        // Collects the fields asked for, in order, from the logged tags.
        QStringList asked;
        for (const QString& call : controller->calls) {
            if (call.startsWith("text "))
                asked.append(call.mid(5));
        }
        EXPECT_EQ(asked, c.texts);
        // Boxes go into the document's selected layer of the current page.
        const LBDocument::Layer& layer = document->pageGraphics()[document->selectedLayerIndex()];
        ASSERT_EQ(layer.size(), c.boxes.size());
        for (qsizetype i = 0; i < layer.size(); ++i) {
            expectNear(layer[i]->bounds(), c.boxes[i]);
            auto* box = dynamic_cast<LBTextArea*>(layer[i].get());
            ASSERT_NE(box, nullptr);
            // Only the envelope's return box sits at (15, 15); it takes the case's return
            // alignment, and every other box takes 1.
            const qint64 alignment =
                c.boxes[i].topLeft() == QPointF(15, 15) ? c.returnAlignment : 1;
            EXPECT_EQ(box->textBlockHorizontalAlignment(), alignment);
            EXPECT_EQ(box->textBlockVerticalAlignment(), alignment);
            // A longer merged address makes its font smaller rather than being cut off.
            EXPECT_EQ(box->textResizeMask(), quint64(LBTextArea::ReduceFont));
        }
        // 10 for the return address on labels, where every label shows the design, and 1 where a
        // delivery address is inserted.
        EXPECT_EQ(document->labelRepeatCount(), c.repeatCount);
        EXPECT_FALSE(document->undoManager()->canUndo());
    }

    // Not a new document, or a window that makes no address box: nothing is inserted.
    controller->calls.clear();
    // The controller here is the envelope case's, and its layer already holds two boxes. Without a
    // new document, no field is asked for.
    controller->chooseBlankLayout(labels, false, 0, false, false, true, true);
    EXPECT_FALSE(controller->calls.join(" ").contains("text"));
    // Back to the base text box, which inserts nothing here: the layer keeps its two boxes.
    controller->addressText = nullptr;
    controller->chooseBlankLayout(labels, false, 0, false, true, true, false);
    EXPECT_TRUE(document->pageGraphics()[1].size() == 2);
}

// A template opened under its own name (third argument false) keeps its file and its page file
// type. It also keeps its own label kind 8 over the chosen type 1, and the (10, -5) delta is not
// applied; the return value is 0.
TEST_F(LayoutsTest, TemplatesOpenedAsThemselvesKeepTheirFileAndLayout)
{
    const QString path = writeTemplate("Party.quarnpg", sheet(8));
    leaveAnUndoStep();
    controller->setZoomSliderValue(9.0);
    EXPECT_EQ(controller->chooseLayout(path, sheet(1), false, QPointF(10, -5), 0), 0);
    // Fitted from 100 %, not from the old page's zoom.
    EXPECT_DOUBLE_EQ(controller->zoomSliderValue(), LBWindowController::ActualSizeZoomSliderValue);
    EXPECT_EQ(QFileInfo(document->fileName()).absoluteFilePath(),
              QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(document->fileType(), "Veltrin Page");
    EXPECT_EQ(Info::integer(layout(), Info::labelType), 8);
    EXPECT_EQ(origins().first(), QPointF(10, 20)); // not moved
    // Mode 1 is the mode the fixture's window loaded in, and label controls are added on this path
    // before fitting.
    EXPECT_EQ(controller->calls, QStringList({"remove sheet", "scan", "columns for mode 1",
                                              "label controls", "zoom to fit"}));
    EXPECT_TRUE(controller->zoomToFitOnModeChange());
    EXPECT_FALSE(document->undoManager()->canUndo());
}

// Opened untitled (third argument true), a template takes the chosen layout, paper code 5160
// included, but keeps its own label kind. The exception is letterhead numbers 11 to 15 stored as
// 8, which become 7; stored 2 stays 2 even under such a name. The return value is the kind
// applied, and the file type follows the extension.
TEST_F(LayoutsTest, UntitledTemplatesTakeTheChosenLayoutUnderTheirOwnKind)
{
    struct Case
    {
        const char* name;
        qint64 stored;
        qint64 applied;
    };
    // Letterhead numbers 11-15 are horizontal whatever the template says.
    const Case cases[] = {
        {"Letterhead #013.quarnpg", 8, 7},
        {"Letterhead #015.quarnpg", 8, 7},
        {"Letterhead #016.quarnpg", 8, 8},
        {"Letterhead #013.quarnpg", 2, 2},
        {"Card.quarnlb", 1, 1},
    };
    QVariantMap chosen = sheet(1);
    chosen.insert(Info::paperCode, "5160");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeTemplate(c.name, sheet(c.stored));
        EXPECT_EQ(controller->chooseLayout(path, chosen, true, QPointF(), 0), c.applied);
        EXPECT_EQ(Info::integer(layout(), Info::labelType), c.applied);
        EXPECT_EQ(Info::text(layout(), Info::paperCode), "5160");
        EXPECT_TRUE(document->fileName().isNull()); // untitled
        EXPECT_EQ(document->fileType(),
                  QString(c.name).endsWith("quarnpg") ? "Veltrin Page" : "Veltrin Label");
        EXPECT_FALSE(document->undoManager()->canUndo());
    }

    // Without a chosen layout the template's own stands.
    const QString path = writeTemplate("Plain.quarnlb", sheet(4));
    // Returns 0 when no chosen layout is given.
    EXPECT_EQ(controller->chooseLayout(path, std::nullopt, true, QPointF(), 0), 0);
    EXPECT_EQ(Info::integer(layout(), Info::labelType), 4);
}

// Every graphic of an untitled template, on every page, moves by the delta passed to chooseLayout.
TEST_F(LayoutsTest, UntitledTemplatesMoveTheirDesignByTheDelta)
{
    const QString path = writeTemplate("Card.quarnlb", sheet(1));
    // No delta here, so these are the template's own origins, (10, 20) first.
    controller->chooseLayout(path, std::nullopt, true, QPointF(), 0);
    const QList<QPointF> template_ = origins();
    ASSERT_EQ(template_.size(), 4); // two graphics on each of two pages

    // The same template again with (10, -5): each origin moves by exactly that, page 1's included.
    controller->chooseLayout(path, std::nullopt, true, QPointF(10, -5), 0);
    QList<QPointF> moved;
    for (const QPointF& origin : template_)
        moved.append(origin + QPointF(10, -5));
    EXPECT_EQ(origins(), moved);
    EXPECT_FALSE(document->undoManager()->canUndo());

    // Moving is outside undo.
    controller->offsetGraphicsByDelta(QPointF(1, 1));
    EXPECT_FALSE(document->undoManager()->canUndo());
}

// After an untitled template is applied, the repeat count is 10 for label kinds 1 and 4 when the
// scan finds no contact field, which is the 5 x 2 labels of the Letter defaults. It is 1 for the
// envelope and whenever the scan reports any contact field.
TEST_F(LayoutsTest, EveryLabelShowsTheDesignUnlessItHasContactFields)
{
    struct Case
    {
        const char* what;
        qint64 labelType;
        bool delivery, other;
        qint64 repeatCount;
    };
    const Case cases[] = {
        {"labels without fields", 1, false, false, 10},
        {"rounded labels without fields", 4, false, false, 10},
        {"envelope", 5, false, false, 1},
        {"labels with an address", 1, true, false, 1},
        {"labels with another field", 1, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset to 1, so a 10 can only come from this apply.
        document->setLabelRepeatCount(1);
        controller->findsDeliveryAddress = c.delivery;
        controller->findsOtherField = c.other;
        const QString path = writeTemplate("Card.quarnlb", sheet(c.labelType));
        controller->chooseLayout(path, std::nullopt, true, QPointF(), 0);
        EXPECT_EQ(document->labelRepeatCount(), c.repeatCount);
    }
}

// For a smart template, help is shown last, after fitting; mode 2 is the design mode entered just
// before. With DisableSmartTemplateHelp on, the template is not even asked whether it is smart.
TEST_F(LayoutsTest, SmartTemplateHelpComesLastUnlessSwitchedOff)
{
    const QString path = writeTemplate("Smart.quarnlb", sheet(1));
    controller->smartTemplate = true;
    controller->switchToDesignMode(nullptr);
    controller->calls.clear();
    controller->chooseLayout(path, std::nullopt, true, QPointF(), 0);
    EXPECT_EQ(controller->calls, QStringList({"smart template?", "remove sheet", "scan",
                                              "columns for mode 2", "zoom to fit", "help"}));

    platform::UserDefaults::standardUserDefaults().setBool(true, "DisableSmartTemplateHelp");
    controller->calls.clear();
    controller->chooseLayout(path, std::nullopt, true, QPointF(), 0);
    EXPECT_FALSE(controller->calls.contains("help"));
    EXPECT_FALSE(controller->calls.contains("smart template?"));
    platform::UserDefaults::standardUserDefaults().setBool(false, "DisableSmartTemplateHelp");
}

// Both a missing package and one whose Contents.quarnd is cut off mid-list return 0. They leave
// the document as snapshotted, ask nothing of the window, and each raise one alert naming the
// file.
TEST_F(LayoutsTest, ATemplateThatCannotBeReadChangesNothing)
{
    RecordedAlerts alerts;
    // Content and a paper code of the document's own, so any overwrite would show in the snapshot.
    fill(1, {"a", "b"});
    layout()[Info::paperCode] = "mine";
    const QString before = snapshot();
    for (const QString& path : {_templates.filePath("Missing.quarnlb"),
                                QString(writeTemplate("Broken.quarnlb", sheet(1)))}) {
        if (path.endsWith("Broken.quarnlb")) {
            QFile file(path + "/Contents.quarnd");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Cut off inside the list, so reading the property list fails.
            file.write("{ GraphicsList = (");
        }
        controller->calls.clear();
        EXPECT_EQ(controller->chooseLayout(path, sheet(2), true, QPointF(10, 10), 0), 0);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(Info::text(layout(), Info::paperCode), "mine");
        EXPECT_TRUE(controller->calls.isEmpty());
    }
    EXPECT_EQ(alerts.messages(),
              QStringList({"The document \u201cMissing.quarnlb\u201d could not be opened.",
                           "The document \u201cBroken.quarnlb\u201d could not be opened."}));
}

TEST_F(LayoutsTest, ALandscapePlainSheetBecomesItsVerticalKindAndBack)
{
    // A plain type-1 sheet: landscape re-applies it as type 2, turned; portrait turns it
    // back to type 1.
    layout() = sheet(1);
    // Default print settings, portrait, as the starting point.
    document->ourSetPrintInfo(platform::PrintInfo());
    struct Case
    {
        Orientation orientation;
        qint64 labelType;
        QSizeF page, label;
        qint64 rows, columns;
    };
    for (const Case& c : {Case{Orientation::Landscape, 2, {792, 612}, {144, 252}, 2, 5},
                          Case{Orientation::Portrait, 1, {612, 792}, {252, 144}, 5, 2}}) {
        leaveAnUndoStep();
        platform::PrintInfo info = document->printInfo();
        info.setOrientation(c.orientation);
        // Setting the print settings re-applies the layout. Landscape gives type 2 with a 792 x
        // 612 page, 144 x 252 labels and 2 rows of 5; portrait reverses it.
        document->setPrintInfo(info);
        EXPECT_EQ(Info::integer(layout(), Info::labelType), c.labelType);
        EXPECT_EQ(document->printInfo().orientation(), c.orientation);
        EXPECT_EQ(
            QSizeF(Info::real(layout(), Info::pageWidth), Info::real(layout(), Info::pageHeight)),
            c.page);
        EXPECT_EQ(
            QSizeF(Info::real(layout(), Info::labelWidth), Info::real(layout(), Info::labelHeight)),
            c.label);
        EXPECT_EQ(Info::integer(layout(), Info::numRows), c.rows);
        EXPECT_EQ(Info::integer(layout(), Info::numColumns), c.columns);
        // Neither change leaves an undo step, though one was left just before.
        EXPECT_FALSE(document->undoManager()->canUndo());
    }
}

// Each stock is found by paper code among the chooser's rows for its project, then converted to
// points and disc-expanded as the chooser hands it over. It is applied across and upright, and the
// labelType saved in Contents.quarnd is read back and compared with the expected number, which
// must also equal the enum value.
TEST_F(LayoutsTest, ShippedStocksOfEachKindAreSavedWithTheirStoredLabelType)
{
    // A stock of each kind from the shipped card stocks and catalogues, applied as the
    // chooser hands it over, across and upright: the saved file holds the number documents
    // have always held for that kind, and the named kind is that number.
    using Project = LBLayoutSheetController;
    struct Kind
    {
        qint64 stored;
        Info::LabelType named;
    };
    struct Case
    {
        const char* what;
        qint64 project;
        const char* code;
        Kind across, upright;
    };
    const Case cases[] = {
        {"envelope",
         Project::EnvelopesProject,
         "Size 10",
         {5, Info::HorizontalEnvelope},
         {6, Info::VerticalEnvelope}},
        {"letterhead",
         Project::LetterheadProject,
         "US Letter",
         {7, Info::HorizontalLetterhead},
         {8, Info::VerticalLetterhead}},
        {"disc",
         Project::DiscLabelsProject,
         "5691",
         {17, Info::HorizontalDiscLabel},
         {18, Info::VerticalDiscLabel}},
        {"rounded-corner label",
         Project::AddressLabelsProject,
         "114036",
         {3, Info::HorizontalRoundedLabel},
         {4, Info::VerticalRoundedLabel}},
    };
    QTemporaryDir saved;
    // Numbers the saved packages so that every apply is written to a file of its own.
    int n = 0;
    for (const Case& c : cases) {
        LBLayoutSheetController chooser(true, c.project);
        chooser.selectProjectType(c.project);
        std::optional<QVariantMap> stock;
        // Stops at the first row whose paper code matches.
        for (qint64 row = 0; row < chooser.numberOfRows() && !stock; ++row) {
            const std::optional<QVariantMap> card = chooser.cardDictionaryAtIndex(row);
            if (card && Info::text(*card, Info::paperCode) == QLatin1String(c.code))
                stock = card;
        }
        ASSERT_TRUE(stock) << c.what << ": no stock " << c.code;
        const QVariantMap chosen =
            chooser.expandDiscLabelsInDictionary(Project::convertDimensionsToPoints(*stock));
        for (const bool upright : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (upright ? ", upright" : ", across"));
            const Kind& kind = upright ? c.upright : c.across;
            layout() = sheet(Info::HorizontalLabel);
            // Project type and upright flag come from the case, with no new document and no
            // address boxes.
            controller->chooseBlankLayout(chosen, false, c.project, upright, false, false, false);

            const QString package = saved.filePath(QStringLiteral("kind%1.quarnlb").arg(++n));
            platform::Error error;
            // Saved under the document's own file type, as an ordinary save would.
            ASSERT_TRUE(document->writeToFile(package, document->fileType(),
                                              platform::Document::SaveOperation, &error));
            QFile file(package + "/Contents.quarnd");
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const std::optional<QVariant> contents = platform::PropertyList::read(file.readAll());
            ASSERT_TRUE(contents);
            const QVariantMap stored = contents->toMap().value("DimensionInfo").toMap();
            EXPECT_EQ(Info::integer(stored, Info::labelType), kind.stored);
            EXPECT_EQ(qint64(kind.named), kind.stored);
        }
    }
}
