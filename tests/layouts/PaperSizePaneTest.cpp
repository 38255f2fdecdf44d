// The custom size pane: loading a layout, the fields in each unit and what they write back,
// the kinds of sheet and the orientation, the paper pop-up, turning a layout, the control
// groups and the overflow check that decides whether the layout can be chosen.

#include "document/DimensionInfo.h"
#include "layouts/LBLayoutSheetController.h"
#include "layouts/LBPaperSizeController.h"
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QVariantMap>

namespace {

using Pane = LBPaperSizeController;
using Info = DimensionInfo;

// Key in the standard user defaults where the pane remembers the last unit chosen in its units
// pop-up; the tests set it, read it and clear it directly.
const QString unitKey = QStringLiteral("CustomPaperSizeUnitType");

QVariantMap grid(const QVariantMap& changes = {})
{
    QVariantMap layout{{"labelType", Info::HorizontalLabel},
                       {"pageWidth", 612.0},
                       {"pageHeight", 792.0},
                       {"labelWidth", 189.0},
                       {"labelHeight", 72.0},
                       {"numRows", 10},
                       {"numColumns", 3},
                       {"leftMargin", 13.5},
                       {"topMargin", 36.0},
                       {"hLabelSpace", 9.0},
                       {"vLabelSpace", 0.0},
                       {"paperSize", "Letter"},
                       {"category", "Address Labels"}};
    // QVariantMap::insert(map) overwrites keys that are already present, so a change to numRows
    // replaces the default 10 rather than adding a second entry.
    layout.insert(changes);
    return layout;
}

// The 2-column, 7-row address sheet on Letter.
QVariantMap addressSheet()
{
    // Two 288 pt columns with a 13.536 gap from an 11.232 left margin end at 600.768 pt, leaving
    // an 11.232 right margin. Seven 108 pt rows from an 18 top end at 774, leaving an 18 bottom
    // margin. The rotation tests rely on these equal opposite margins.
    return grid({{"labelWidth", 288.0},
                 {"labelHeight", 108.0},
                 {"numRows", 7},
                 {"numColumns", 2},
                 {"topMargin", 18.0},
                 {"leftMargin", 11.232},
                 {"hLabelSpace", 13.536}});
}

// One envelope that fills its page, so page and label sizes match and the grid is a single cell.
// Type 5 is the turned (landscape) kind in the pop-up tests; callers pass 6 for the upright one.
QVariantMap envelope(qint64 type = 5)
{
    return {{"labelType", type},      {"category", "Envelopes"}, {"pageWidth", 684.0},
            {"pageHeight", 297.0},    {"labelWidth", 684.0},     {"labelHeight", 297.0},
            {"paperCode", "Size 10"}, {"paperSize", "Letter"},   {"numRows", 1},
            {"numColumns", 1}};
}

// Stands for a user edit: the text is set first, and only the controlTextDidChange call makes the
// pane read that field back into its layout.
void type(Pane& pane, Pane::Field field, const QString& text)
{
    // The text must be in place before the pane is notified, or the pane would read the old
    // contents.
    pane.field(field)->setText(text);
    pane.controlTextDidChange(field);
}

// The keys whose values differ between two layouts.
QSet<QString> changedKeys(const QVariantMap& before, const QVariantMap& after)
{
    QSet<QString> keys;
    // First pass: keys in after that are new or hold a different value; a key missing from before
    // reads as an invalid QVariant and so counts.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            keys.insert(it.key());
    // Second pass: keys that after dropped altogether, which the first pass cannot see.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            keys.insert(it.key());
    return keys;
}

class PaperSizePane : public ::testing::Test
{
protected:
    // Removes any remembered unit so each test starts with no stored choice. Otherwise the unit a
    // test chooses would change the text later tests expect in the fields.
    void SetUp() override
    {
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(unitKey);
    }
    // Clearing again on teardown keeps a unit stored by one test from leaking into the next or
    // into other suites.
    void TearDown() override { SetUp(); }
};

} // namespace

TEST_F(PaperSizePane, TellsWhetherTheLabelsFitTheirPage)
{
    struct Case
    {
        const char* what;
        QVariantMap changes;
        bool overflows;
    };
    // The margin cases sit on the boundary. With 3 x 189 + 2 x 9 = 585 pt of labels and gaps, a
    // left margin of 27 ends at exactly 612 and still fits, while 28 overflows by one point.
    // Eleven rows reach 36 + 792 = 828 > 792. Envelopes and letterhead skip the grid checks but
    // still need a positive label size. In the last case a zero pageWidth with Letter named is
    // expected not to overflow.
    const Case cases[] = {
        {"a sheet that fits", {}, false},
        {"exactly the page wide", {{"leftMargin", 612.0 - 3 * 189 - 18}}, false},
        {"a point too wide", {{"leftMargin", 612.0 - 3 * 189 - 17}}, true},
        {"a row too many", {{"numRows", 11}}, true},
        {"a negative margin", {{"topMargin", -1.0}}, true},
        {"no rows", {{"numRows", 0}}, true},
        {"no columns", {{"numColumns", 0}}, true},
        {"no label width", {{"labelWidth", 0.0}}, true},
        {"an envelope's grid is never checked",
         {{"labelType", Info::HorizontalEnvelope}, {"numRows", 0}},
         false},
        {"nor is letterhead's",
         {{"labelType", Info::VerticalLetterhead}, {"leftMargin", -5.0}},
         false},
        {"an envelope of no width",
         {{"labelType", Info::HorizontalEnvelope}, {"labelWidth", 0.0}},
         true},
        {"letterhead of a negative height",
         {{"labelType", Info::VerticalLetterhead}, {"labelHeight", -1.0}},
         true},
        {"the paper's size without a page size",
         {{"pageWidth", 0.0}, {"paperSize", "Letter"}},
         false},
    };
    // labelsOverflowPage is static and takes only the dictionary, so no pane is built for these
    // cases.
    for (const Case& c : cases)
        EXPECT_EQ(Pane::labelsOverflowPage(grid(c.changes)), c.overflows) << c.what;
}

TEST_F(PaperSizePane, OpensInTheUnitItsPaperCallsFor)
{
    struct Case
    {
        const char* paperSize;
        QVariant stored; // the unit last chosen in the pane, if any
        Pane::Unit unit;
        const char* labelWidth; // 189 points shown in that unit
    };
    // Letter opens in inches and A4-Half in millimetres, whatever is stored; only Custom follows
    // the stored unit and falls back to inches when none is stored. The 189 pt width shows as 189
    // / 72 = 2.625 in and as 2.625 x 25.4 = 66.675 mm.
    const Case cases[] = {
        {"Letter", 2, Pane::Inches, "2.625"},       {"A4-Half", 0, Pane::Millimetres, "66.675"},
        {"Custom", 2, Pane::Points, "189"},         {"Custom", QVariant(), Pane::Inches, "2.625"},
        {"Custom", 1, Pane::Millimetres, "66.675"},
    };
    for (const Case& c : cases) {
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        // An invalid QVariant means no stored unit, so the key is removed rather than written as
        // 0, which would select a unit.
        if (c.stored.isValid())
            defaults.setInteger(c.stored.toLongLong(), unitKey);
        else
            defaults.removeObjectForKey(unitKey);
        Pane pane;
        pane.setDimensionInfo(grid({{"paperSize", c.paperSize}}));
        EXPECT_EQ(pane.unitType(), c.unit) << c.paperSize;
        // The pop-up's row order matches the Unit enum, so the current index can be compared with
        // the enum's integer value.
        EXPECT_EQ(pane.unitsPopup()->currentIndex(), int(c.unit)) << c.paperSize;
        EXPECT_EQ(pane.field(Pane::LabelWidthField)->text(), c.labelWidth) << c.paperSize;
    }
}

TEST_F(PaperSizePane, SwitchingUnitsLosesNothingAndIsRemembered)
{
    Pane pane;
    // A margin with more digits than any field shows, so any round trip through displayed text
    // would change it.
    const QVariantMap layout = grid({{"leftMargin", 13.123456789}});
    pane.setDimensionInfo(layout);
    // Each choice is written to the defaults at once; the run ends on points (2) so the height
    // field shows the stored 72 unchanged.
    for (int unit : {2, 1, 0, 2}) {
        pane.unitPopupAction(unit);
        EXPECT_EQ(platform::UserDefaults::standardUserDefaults().integerForKey(unitKey), unit);
    }
    EXPECT_EQ(pane.field(Pane::LabelHeightField)->text(), "72"); // points, unscaled
    const QVariantMap saved = pane.dimensionInfo();
    // Exact equality holds because changing units only re-renders the fields and never writes the
    // rounded text back into the layout.
    EXPECT_EQ(saved.value("leftMargin").toDouble(), 13.123456789);
    EXPECT_EQ(saved.value("labelWidth").toDouble(), 189.0);
}

TEST_F(PaperSizePane, WritesBackOnlyTheLengthsTheUserChanged)
{
    Pane pane;
    // The margin and gap survive because only edited fields are parsed back; untouched fields keep
    // their stored points.
    const QVariantMap layout = addressSheet(); // 11.232 pt shows as 0.156 in
    pane.setDimensionInfo(layout);
    type(pane, Pane::LabelWidthField, "3");
    const QVariantMap saved = pane.dimensionInfo();
    // Three inches in the default unit is 3 x 72 = 216 pt.
    EXPECT_EQ(saved.value("labelWidth").toDouble(), 216.0);
    EXPECT_EQ(saved.value("leftMargin").toDouble(), 11.232);
    EXPECT_EQ(saved.value("hLabelSpace").toDouble(), 13.536);
    // Kind, group and counts are always written; here they only change type.
    QSet<QString> changed = changedKeys(layout, saved);
    changed.remove("numRows");
    changed.remove("numColumns");
    changed.remove("labelType");
    EXPECT_EQ(changed, QSet<QString>{"labelWidth"});
    EXPECT_EQ(saved.value("numRows").toLongLong(), 7);
}

TEST_F(PaperSizePane, FollowsTheShapeOfATypedPaper)
{
    Pane pane;
    pane.setDimensionInfo(addressSheet());
    // The last item of the paper pop-up is Custom; choosing it unlocks the paper fields and drops
    // the stored paperCode.
    pane.paperSizePopupAction(pane.paperSizePopup()->count() - 1); // Custom
    EXPECT_FALSE(pane.field(Pane::PaperWidthField)->isReadOnly());
    EXPECT_FALSE(pane.dimensionInfo().contains("paperCode"));
    // Twelve inches is 864 pt, wider than the 792 pt height, so the pane switches to landscape and
    // the sheet's type with it.
    type(pane, Pane::PaperWidthField, "12");
    EXPECT_TRUE(pane.landscapeButtonSelected());
    EXPECT_TRUE(pane.landscapeButton()->isChecked());
    EXPECT_FALSE(pane.portraitButton()->isChecked());
    const QVariantMap saved = pane.dimensionInfo();
    EXPECT_EQ(saved.value("labelType").toLongLong(), 2);
    EXPECT_EQ(saved.value("paperSize"), "Custom");
    EXPECT_EQ(saved.value("pageWidth").toDouble(), 864.0);
    // Back to a tall paper: portrait again.
    type(pane, Pane::PaperWidthField, "8");
    EXPECT_FALSE(pane.landscapeButtonSelected());
    EXPECT_EQ(pane.dimensionInfo().value("labelType").toLongLong(), 1);
}

TEST_F(PaperSizePane, ACustomPaperOfNoSizeCannotBeChosen)
{
    Pane pane;
    pane.setDimensionInfo(addressSheet());
    pane.paperSizePopupAction(pane.paperSizePopup()->count() - 1); // Custom
    // Choosing Custom keeps the Letter page, so the sheet still fits before anything is typed.
    ASSERT_FALSE(pane.labelsOverflow());
    // The page would keep its old width while the field shows what was typed.
    for (const char* typed : {"", "abc", "0"}) {
        // Empty, non-numeric and zero heights all block the layout with the paper-size message,
        // not the generic overflow one.
        type(pane, Pane::PaperHeightField, typed);
        EXPECT_TRUE(pane.labelsOverflow()) << typed;
        EXPECT_EQ(pane.overflowWarning(), QString("Type a paper width and height greater than 0."))
            << typed;
    }
    // Eleven inches restores a usable page; then two 9 in (648 pt) columns cannot fit on a 612 pt
    // page.
    type(pane, Pane::PaperHeightField, "11");
    EXPECT_FALSE(pane.labelsOverflow());
    type(pane, Pane::LabelWidthField, "9");
    EXPECT_TRUE(pane.labelsOverflow());
    EXPECT_EQ(pane.overflowWarning(), QString("The labels do not fit on the page."));
}

TEST_F(PaperSizePane, SaysWhyAGridCannotBeChosen)
{
    struct Case
    {
        Pane::Field field;
        const char* typed;
        QString warning;
    };
    // Each bad entry gets its own reason: counts below one or unparsable text give the row and
    // column message, non-positive label sizes the size message. A grid that is well formed but
    // too big gets the fit message.
    const QString noGrid = "Type at least one row and one column.";
    const QString noSize = "Type a label width and height greater than 0.";
    const Case cases[] = {
        {Pane::RowsField, "0", noGrid},
        {Pane::ColumnsField, "-1", noGrid},
        {Pane::RowsField, "abc", noGrid},
        {Pane::LabelWidthField, "-2", noSize},
        {Pane::LabelHeightField, "0", noSize},
        // A grid that could be laid out but runs off the page says so.
        {Pane::LabelWidthField, "9", "The labels do not fit on the page."},
        {Pane::RowsField, "20", "The labels do not fit on the page."},
    };
    for (const Case& c : cases) {
        // A fresh pane per case, so an earlier bad entry cannot mask the warning expected for the
        // next one.
        Pane pane;
        pane.setDimensionInfo(addressSheet());
        ASSERT_FALSE(pane.labelsOverflow());
        type(pane, c.field, c.typed);
        EXPECT_TRUE(pane.labelsOverflow()) << c.typed;
        EXPECT_EQ(pane.overflowWarning(), c.warning) << c.typed;
    }
}

// A text no sheet can have is refused: the layout keeps the field's value, cannot be
// chosen, and the warning says what to type there, in the pane's unit; mended, the layout
// takes it.
TEST_F(PaperSizePane, RefusesWhatNoSheetCanHave)
{
    // Points make the limits read 14400 pt in the messages and let the typed values be taken as
    // points without conversion.
    platform::UserDefaults::standardUserDefaults().setInteger(2, unitKey); // points
    struct Case
    {
        Pane::Field field;
        const char* key;
        const char* typed;
        const char* warning;
        const char* mended;
    };
    // Limits differ by field. Sizes must be above 0 and at most 14400 pt, counts whole numbers
    // from 1 to 1000, margins from -14400 to 14400, and gaps and the corner radius from 0 to
    // 14400. A comma decimal, nan, an empty field and an out-of-range value are each refused.
    const Case cases[] = {
        {Pane::PaperWidthField, "pageWidth", "1e308",
         "The paper width cannot be \"1e308\": type a number above 0 and up to 14400 pt.", "700"},
        {Pane::LabelHeightField, "labelHeight", "12,5",
         "The label height cannot be \"12,5\": type a number above 0 and up to 14400 pt.", "70"},
        {Pane::RowsField, "numRows", "2.5",
         "The number of rows cannot be \"2.5\": type a whole number from 1 to 1000.", "9"},
        {Pane::ColumnsField, "numColumns", "99999999999",
         "The number of columns cannot be \"99999999999\": type a whole number from 1 to 1000.",
         "2"},
        {Pane::TopMarginField, "topMargin", "",
         "The top margin cannot be empty: type a number from -14400 to 14400 pt.", "30"},
        {Pane::HSpaceField, "hLabelSpace", "-1",
         "The horizontal gap cannot be \"-1\": type a number from 0 to 14400 pt.", "5"},
        {Pane::CornerRadiusField, "cornerRadius", "nan",
         "The corner radius cannot be \"nan\": type a number from 0 to 14400 pt.", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Pane pane;
        // A rounded-label type so the corner radius field is present and can be checked with the
        // rest.
        pane.setDimensionInfo(grid({{"labelType", Info::HorizontalRoundedLabel},
                                    {"paperSize", "Custom"},
                                    {"cornerRadius", 4.0}}));
        pane.paperSizePopupAction(pane.paperSizePopup()->count() - 1); // Custom
        ASSERT_FALSE(pane.labelsOverflow());
        // The stored value before the edit; a refused entry must leave it as it was.
        const QVariant before = pane.dimensionInfo().value(c.key);
        type(pane, c.field, c.typed);
        EXPECT_TRUE(pane.labelsOverflow());
        EXPECT_EQ(pane.overflowWarning(), QString(c.warning));
        EXPECT_EQ(pane.dimensionInfo().value(c.key), before);
        // Mended, the sheet can be chosen again.
        type(pane, c.field, c.mended);
        EXPECT_FALSE(pane.labelsOverflow()) << pane.overflowWarning().toStdString();
        EXPECT_NE(pane.dimensionInfo().value(c.key), before);
    }
}

TEST_F(PaperSizePane, ClampsTheCornerRadiusToHalfTheShorterSide)
{
    platform::UserDefaults::standardUserDefaults().setInteger(2, unitKey);
    Pane pane;
    pane.setDimensionInfo(grid({{"labelType", Info::HorizontalRoundedLabel},
                                {"paperSize", "Custom"},
                                {"labelWidth", 72.0},
                                {"labelHeight", 36.0},
                                {"cornerRadius", 4.0}}));
    EXPECT_TRUE(pane.cornerRadiusShown());
    // The label is 72 x 36 pt, so the radius is capped at half the shorter side, 36 / 2 = 18. Both
    // the field and the stored value show the capped 18, not the typed 50.
    type(pane, Pane::CornerRadiusField, "50");
    EXPECT_EQ(pane.field(Pane::CornerRadiusField)->text(), "18");
    EXPECT_EQ(pane.dimensionInfo().value("cornerRadius").toDouble(), 18.0);
}

TEST_F(PaperSizePane, OrientationButtonAlreadyOnChangesNothing)
{
    Pane pane;
    const QVariantMap layout = addressSheet();
    pane.setDimensionInfo(layout);
    // Clicking the button that is already checked must not rotate the sheet; the column count and
    // type stay as loaded.
    pane.portraitButton()->click();
    EXPECT_TRUE(pane.portraitButton()->isChecked());
    EXPECT_FALSE(pane.landscapeButton()->isChecked());
    EXPECT_EQ(pane.dimensionInfo().value("numColumns").toLongLong(), 2);
    EXPECT_EQ(pane.dimensionInfo().value("labelType").toLongLong(), 1);
}

TEST_F(PaperSizePane, TurnsTheLayoutBetweenOrientationClasses)
{
    // Landscape on a portrait label sheet: 1 → 2 turns the sheet.
    Pane pane;
    pane.setDimensionInfo(addressSheet());
    // Turning a type 1 sheet to landscape swaps rows and columns (2 x 7 becomes 7 x 2) and the
    // page sides. The old right margin, 612 - 576 - 13.536 - 11.232 = 11.232, becomes the top
    // margin.
    pane.landscapeButton()->click();
    QVariantMap saved = pane.dimensionInfo();
    EXPECT_EQ(saved.value("labelType").toLongLong(), 2);
    EXPECT_EQ(saved.value("numColumns").toLongLong(), 7);
    EXPECT_EQ(saved.value("numRows").toLongLong(), 2);
    EXPECT_DOUBLE_EQ(saved.value("labelWidth").toDouble(), 108.0);
    EXPECT_DOUBLE_EQ(saved.value("pageWidth").toDouble(), 792.0);
    // The old right margin comes to the top.
    EXPECT_NEAR(saved.value("topMargin").toDouble(), 612 - 2 * 288 - 13.536 - 11.232, 1e-4);
    // The turned sheet is checked both through the static check and through the pane's own state.
    EXPECT_FALSE(Pane::labelsOverflowPage(saved));
    EXPECT_TRUE(pane.landscapeOrientation());
    EXPECT_FALSE(pane.labelsOverflow());

    // Rounded labels on a portrait sheet: 1 → 3, one class, nothing turns.
    Pane rounded;
    rounded.setDimensionInfo(addressSheet());
    // The view is 400 tall for a plain label sheet and grows by 34 once the corner radius row
    // appears for rounded labels (type 3). Types 1 and 3 share an orientation, so nothing is
    // turned.
    EXPECT_EQ(rounded.mainViewHeight(), 400);
    rounded.cardTypePopupAction(1);
    saved = rounded.dimensionInfo();
    EXPECT_EQ(saved.value("labelType").toLongLong(), 3);
    EXPECT_EQ(saved.value("numColumns").toLongLong(), 2);
    EXPECT_TRUE(rounded.cornerRadiusShown());
    EXPECT_EQ(rounded.mainViewHeight(), 434);
}

TEST_F(PaperSizePane, RotatesAPaperDictionary)
{
    QVariantMap layout = addressSheet();
    // Turning to type 2 moves the old top margin (18) to the left and the old right margin
    // (11.232) to the top, and swaps the horizontal and vertical gaps (13.536 and 0).
    Pane::rotatePaperDict(layout, true, 2);
    EXPECT_EQ(layout.value("numColumns").toLongLong(), 7);
    EXPECT_EQ(layout.value("numRows").toLongLong(), 2);
    EXPECT_NEAR(layout.value("topMargin").toDouble(), 612 - 2 * 288 - 13.536 - 11.232, 1e-4);
    EXPECT_NEAR(layout.value("leftMargin").toDouble(), 18.0, 1e-6);
    EXPECT_NEAR(layout.value("hLabelSpace").toDouble(), 0.0, 1e-6);
    EXPECT_NEAR(layout.value("vLabelSpace").toDouble(), 13.536, 1e-4);
    EXPECT_EQ(layout.value("pageWidth").toDouble(), 792.0);
    EXPECT_EQ(layout.value("pageHeight").toDouble(), 612.0);
    // And back: the bottom margin comes to the left, the sheet is as it was.
    Pane::rotatePaperDict(layout, false, 1);
    EXPECT_NEAR(layout.value("topMargin").toDouble(), 18.0, 1e-4);
    EXPECT_NEAR(layout.value("leftMargin").toDouble(), 11.232, 1e-4);
    EXPECT_NEAR(layout.value("labelWidth").toDouble(), 288.0, 1e-4);

    // A letterhead already in the wanted shape keeps its size; without a page size the
    // page keys are left alone.
    QVariantMap page{{"labelWidth", 792.0}, {"labelHeight", 612.0}};
    // The page is already wider than tall for landscape type 8, so its size is kept, and no
    // pageWidth key is added where none was.
    Pane::rotatePaperDict(page, true, 8);
    EXPECT_EQ(page.value("labelWidth").toDouble(), 792.0);
    EXPECT_FALSE(page.contains("pageWidth"));
}

TEST_F(PaperSizePane, ChangesKindOfSheet)
{
    // From an envelope to labels: the standard 2 x 7 address sheet on Letter, portrait.
    {
        Pane pane;
        // An envelope hides the label block, giving a 179 tall view, and the paper caption names
        // the envelope.
        pane.setDimensionInfo(envelope());
        EXPECT_FALSE(pane.labelBlockShown());
        EXPECT_EQ(pane.mainViewHeight(), 179);
        EXPECT_EQ(pane.paperSizeCaption(), "Envelope Size:");
        // Choosing labels from an envelope loads the standard 2 x 7 address sheet in portrait. The
        // new dictionary carries no description.
        pane.cardTypePopupAction(0);
        const QVariantMap saved = pane.dimensionInfo();
        EXPECT_EQ(saved.value("labelType").toLongLong(), 1);
        EXPECT_EQ(saved.value("numRows").toLongLong(), 7);
        EXPECT_EQ(saved.value("numColumns").toLongLong(), 2);
        EXPECT_EQ(saved.value("labelWidth").toDouble(), 288.0);
        EXPECT_EQ(saved.value("labelHeight").toDouble(), 108.0);
        EXPECT_EQ(saved.value("category"), "Address Labels");
        EXPECT_FALSE(saved.contains("description"));
        EXPECT_FALSE(pane.landscapeButtonSelected());
        EXPECT_TRUE(pane.labelBlockShown());
        EXPECT_EQ(pane.paperSizeCaption(), "Paper Size:");
        EXPECT_EQ(pane.paperSizePopup()->currentText(), "US Letter");
    }
    // From labels to the envelope item: the landscape Size 10 envelope, whatever the
    // orientation was.
    for (qint64 from : {1, 2}) {
        Pane pane;
        QVariantMap layout = addressSheet();
        layout.insert("labelType", from);
        pane.setDimensionInfo(layout);
        pane.cardTypePopupAction(2);
        const QVariantMap saved = pane.dimensionInfo();
        EXPECT_EQ(saved.value("labelType").toLongLong(), 5) << from;
        EXPECT_EQ(saved.value("pageWidth").toDouble(), 684.0) << from;
        EXPECT_EQ(saved.value("pageHeight").toDouble(), 297.0) << from;
        EXPECT_EQ(saved.value("paperCode"), "Size 10") << from;
        EXPECT_TRUE(pane.landscapeButtonSelected()) << from;
        EXPECT_EQ(pane.paperSizePopup()->currentText(), "Size 10") << from;
        EXPECT_FALSE(pane.labelBlockShown()) << from;
    }
    // To letterhead: the Letter page, portrait, its page keys dropped.
    {
        Pane pane;
        pane.setDimensionInfo(addressSheet());
        // Letterhead makes the label the whole Letter page (612 wide) and drops the page keys.
        pane.cardTypePopupAction(3);
        const QVariantMap saved = pane.dimensionInfo();
        EXPECT_EQ(saved.value("labelType").toLongLong(), 7);
        EXPECT_EQ(saved.value("category"), "Letterhead");
        EXPECT_EQ(saved.value("labelWidth").toDouble(), 612.0);
        EXPECT_FALSE(saved.contains("pageWidth"));
        EXPECT_EQ(pane.paperSizePopup()->currentText(), "US Letter");
    }
}

TEST_F(PaperSizePane, SelectsThePaperItemOfTheLayout)
{
    // Builds envelope layouts with a chosen paperCode, or none when the QVariant is invalid.
    auto withCode = [](const QVariant& code) {
        QVariantMap layout = envelope();
        if (code.isValid())
            layout.insert("paperCode", code);
        else
            layout.remove("paperCode");
        return layout;
    };
    struct Case
    {
        const char* what;
        QVariantMap layout;
        const char* item;
    };
    // Envelope codes must match a title exactly, so C6 does not pick C65. Paper names such as A4
    // are not envelope codes and fall to Custom. Papers match by name and by size in either
    // orientation, so a Letter page of another height is Custom.
    const Case cases[] = {
        {"C6, not C65", withCode("C6"), "C6"},
        {"E6, not E65", withCode("E6"), "E6"},
        {"a paper name on an envelope", withCode("A4"), "Custom"},
        {"no envelope code", withCode(QVariant()), "Custom"},
        {"Letter", grid(), "US Letter"},
        {"Letter of another size", grid({{"pageHeight", 800.0}}), "Custom"},
        {"A4",
         grid({{"paperSize", "A4"}, {"pageWidth", 595.2755907}, {"pageHeight", 841.88976399}}),
         "A4"},
        {"A4 turned on its side",
         grid({{"paperSize", "A4"}, {"pageWidth", 841.88976399}, {"pageHeight", 595.2755907}}),
         "A4"},
        {"Letter turned on its side", grid({{"pageWidth", 792.0}, {"pageHeight", 612.0}}),
         "US Letter"},
        {"an unknown paper", grid({{"paperSize", "A4-Half"}}), "Custom"},
        {"no paper name", grid({{"paperSize", ""}}), "Custom"},
    };
    for (const Case& c : cases) {
        Pane pane;
        pane.setDimensionInfo(c.layout);
        EXPECT_EQ(pane.paperSizePopup()->currentText(), c.item) << c.what;
    }
}

TEST_F(PaperSizePane, PaperPopUpSetsThePage)
{
    // Envelopes: upright for 6, turned for 5; the centimetre sizes are A4 papers.
    struct Case
    {
        qint64 type;
        int index;
        QSizeF page;
        const char* paperSize;
    };
    // Entry 2 is laid upright for type 6 and turned for type 5. Entry 13 is in centimetres
    // (28.3464567 pt each) and files the page under A4 paper. Entry 0 is 261 x 468 pt.
    const Case cases[] = {
        {6, 2, {297, 684}, "Letter"},
        {5, 2, {684, 297}, "Letter"},
        {6, 13, {11.4 * 28.3464567, 22.9 * 28.3464567}, "A4"},
        {6, 0, {261, 468}, "Letter"},
    };
    for (const Case& c : cases) {
        Pane pane;
        pane.setDimensionInfo(envelope(c.type));
        pane.paperSizePopupAction(c.index);
        const QVariantMap saved = pane.dimensionInfo();
        EXPECT_NEAR(saved.value("pageWidth").toDouble(), c.page.width(), 1e-3) << c.index;
        // For an envelope the label fills the page, so labelHeight carries the page's second side.
        EXPECT_NEAR(saved.value("labelHeight").toDouble(), c.page.height(), 1e-3) << c.index;
        EXPECT_EQ(saved.value("paperSize"), c.paperSize) << c.index;
        // The paperCode stored is the title shown at that index.
        EXPECT_EQ(saved.value("paperCode"), Pane::envelopeTitles().at(c.index)) << c.index;
        // Envelope sizes come from the table, so the paper width field is read-only.
        EXPECT_TRUE(pane.field(Pane::PaperWidthField)->isReadOnly());
    }
    // A4 on a landscape label sheet lays the long side across; so does landscape letterhead.
    for (qint64 type : {2, 8}) {
        Pane pane;
        // Type 8 is letterhead given only as a label size; type 2 is the landscape label grid.
        QVariantMap layout = type == 8 ? QVariantMap{{"labelType", Info::VerticalLetterhead},
                                                     {"category", "Letterhead"},
                                                     {"labelWidth", 792.0},
                                                     {"labelHeight", 612.0},
                                                     {"paperSize", "Letter"}}
                                       : grid({{"labelType", Info::VerticalLabel}});
        pane.setDimensionInfo(layout);
        // Item 1 is A4 (595.28 x 841.89 pt); on a landscape layout the long side runs across and
        // the type is unchanged.
        pane.paperSizePopupAction(1);
        const QVariantMap saved = pane.dimensionInfo();
        EXPECT_NEAR(saved.value("pageWidth").toDouble(), 841.88976399, 1e-6) << type;
        EXPECT_NEAR(saved.value("pageHeight").toDouble(), 595.2755907, 1e-6) << type;
        EXPECT_EQ(saved.value("paperSize"), "A4") << type;
        EXPECT_EQ(saved.value("labelType").toLongLong(), type);
    }
}

TEST_F(PaperSizePane, EnvelopeTable)
{
    double w = 0;
    double h = 0;
    // The table has 25 titles, so index 25 is past the end.
    EXPECT_EQ(Pane::envelopeTitles().size(), 25);
    for (int outside : {0, 25, -1, 100}) {
        // The return value is the points per table unit: 72 for inch entries, and the fallback
        // uses it too. Indices 25, -1 and 100 give the fallback 261 x 468 pt, which is also entry
        // 0's own size.
        EXPECT_EQ(Pane::envelopeSizeAtIndex(outside, &w, &h), 72.0);
        EXPECT_EQ(QSizeF(w, h), QSizeF(261, 468)) << outside;
    }
    // DL is in centimetres, so its 11 x 22 cm scale to 11 x 28.3464567 = 311.81 and 22 x
    // 28.3464567 = 623.62 pt.
    EXPECT_EQ(Pane::envelopeSizeAtIndex(14, &w, &h), 28.3464567); // DL
    EXPECT_NEAR(w, 311.81, 0.01);
    EXPECT_NEAR(h, 623.62, 0.01);
}

TEST_F(PaperSizePane, DiscSheetBecomesOneFullPageLabel)
{
    struct Case
    {
        QSizeF page;
        qint64 type;
    };
    // A disc sheet becomes one label covering the whole page, type 1 or 2 by the page's shape,
    // with its placed labels and paper code removed.
    for (const Case& c : {Case{{612, 792}, 1}, Case{{792, 612}, 2}}) {
        Pane pane;
        pane.setDimensionInfo({{"category", "Disc Labels"},
                               {"labelType", Info::HorizontalDiscLabel},
                               {"pageWidth", c.page.width()},
                               {"pageHeight", c.page.height()},
                               {"labels", QVariantList{QVariantMap{{"x", 10}}}},
                               {"paperCode", "CD1"},
                               {"paperManufacturer", "Someone"}});
        const QVariantMap saved = pane.dimensionInfo();
        EXPECT_EQ(saved.value("labelType").toLongLong(), c.type);
        EXPECT_EQ(saved.value("numRows").toLongLong(), 1);
        EXPECT_EQ(saved.value("labelWidth").toDouble(), c.page.width());
        EXPECT_FALSE(saved.contains("labels"));
        EXPECT_FALSE(saved.contains("paperCode"));
        EXPECT_EQ(pane.landscapeButtonSelected(), c.type == 2);
        EXPECT_FALSE(pane.labelsOverflow());
    }
}

TEST_F(PaperSizePane, ItsViewCanBeRemadeFromTheLayout)
{
    Pane pane;
    pane.setDimensionInfo(envelope());
    // After the view is deleted, the accessors are expected to rebuild it from the loaded layout,
    // and the layout itself is not lost.
    delete pane.mainView();
    EXPECT_EQ(pane.paperSizeCaption(), "Envelope Size:");
    EXPECT_EQ(pane.paperSizePopup()->currentText(), "Size 10");
    EXPECT_EQ(pane.dimensionInfo().value("pageWidth").toDouble(), 684.0);
}
