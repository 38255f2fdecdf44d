// Page set-up: paper sizes from names and layouts, and the print settings a layout gets,
// on a printer list of the test's own.

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Beep.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/Printers.h"
#include "window/LBWindowController.h"

#include <gtest/gtest.h>

#include <memory>

using platform::PrintInfo;
using Info = DimensionInfo;

namespace {

void expectSize(const QSizeF& actual, const QSizeF& expected, const QString& what)
{
    EXPECT_NEAR(actual.width(), expected.width(), 1e-4) << what.toStdString();
    EXPECT_NEAR(actual.height(), expected.height(), 1e-4) << what.toStdString();
}

// Replaces the real printer list once passed to platform::Printers::setSource: printers() returns
// list, and paperSizes() looks up a printer's papers by printer name in papers.
class FakePrinters : public platform::Printers::Source
{
public:
    QList<platform::Printers::Printer> printers() const override { return list; }
    // QHash::value gives an empty list for a printer with no entry, so only a printer the test
    // fills in offers any paper.
    QList<QPageSize> paperSizes(const QString& name) const override { return papers.value(name); }

    QList<platform::Printers::Printer> list;
    QHash<QString, QList<QPageSize>> papers;
};

} // namespace

// Named papers map to fixed point sizes, and a name of the form width x height with an in, mm or
// cm unit is converted at 72 points per inch. Anything else gives a zero size, including a name in
// the wrong case and the empty string.
TEST(LBWindowControllerPageSetup, PaperNamesGiveTheirSizes)
{
    struct Case
    {
        const char* name;
        QSizeF size;
    };
    // Worked: 8.5x11in is 8.5 x 72 = 612 by 11 x 72 = 792, and 210x297mm is 210 x 72 / 25.4 =
    // 595.28 by 841.89, the same as 21x29.7cm and A4.
    const Case cases[] = {
        {"Letter", {612, 792}},
        {"US Letter", {612, 792}},
        {"4x6 in", {288, 432}}, // named, not parsed
        {"Legal", {612, 1008}},
        {"A4", {595.2755907, 841.88976399}},
        {"B4 JIS", {728.50393719, 1031.81102388}},
        {"HP CD Tray", {390.24, 676.8}},
        {"210x297mm", {595.27559, 841.88976}},
        {"8.5x11in", {612, 792}},
        {"21x29.7cm", {595.27559, 841.88976}},
        {"8.5x11", {0, 0}},    // no unit
        {"2x3x4in", {0, 0}},   // not two sides
        {"Executive", {0, 0}}, // an x, but no size
        {"letter", {0, 0}},    // names are exact
        {"", {0, 0}},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        expectSize(LBWindowController::pixelDimensionsForPaperName(name), c.size, name);
    }
}

// pixelDimensionsForPaper tries the page keys, then the paper name, then the label size, and beeps
// only when all three fail. The page keys count only when both are present and non-zero, so a zero
// page or a page with only a width falls through to the paper name. An unknown paper name such as
// Roll falls through to the label size.
TEST(LBWindowControllerPageSetup, ALayoutMeasuresItsPageElseItsPaperElseItsLabel)
{
    struct Case
    {
        const char* what;
        QVariantMap layout;
        QSizeF size;
        bool beeps;
    };
    // Text values carry their unit: 8.5in is 612 and 297mm is 297 x 2.83464567 = 841.89, and in
    // the label case 2in gives 144. A label height that is a list cannot be read, so the last case
    // measures nothing.
    const Case cases[] = {
        {"page numbers", {{Info::pageWidth, 612}, {Info::pageHeight, 792.4}}, {612, 792.4f}, false},
        {"page texts",
         {{Info::pageWidth, "8.5in"}, {Info::pageHeight, "297mm"}},
         {612, 297 * 2.83464567},
         false},
        {"zero page, Legal",
         {{Info::pageWidth, 0}, {Info::pageHeight, 0}, {Info::paperSize, "Legal"}},
         {612, 1008},
         false},
        {"page of one side",
         {{Info::pageWidth, 612}, {Info::paperSize, "A5"}},
         {419.52755916, 595.2755907},
         false},
        {"unknown paper",
         {{Info::paperSize, "Roll"},
          {Info::labelWidth, 252.0},
          {Info::labelHeight, QStringLiteral("2in")}},
         {252, 144},
         false},
        {"nothing usable",
         {{Info::labelWidth, 10}, {Info::labelHeight, QVariantList()}},
         {0, 0},
         true},
    };
    for (const Case& c : cases) {
        // The counter keeps counting across calls, so only the difference across this call is
        // compared: one beep for the unusable layout and none otherwise.
        const quint64 beeps = platform::beepCount();
        expectSize(LBWindowController::pixelDimensionsForPaper(c.layout), c.size,
                   QString::fromLatin1(c.what));
        EXPECT_EQ(platform::beepCount() - beeps, c.beeps ? 1u : 0u) << c.what;
    }
}

// initializePageSetup picks paper, orientation and printer from the layout's kind, the feed flag,
// the automatic-alignment default and the user's orientation. The fake printer list decides which
// printer a roll or tape label can go to.
TEST(LBWindowControllerPageSetup, PrintSettingsFollowTheKindOfLayout)
{
    auto printers = std::make_shared<FakePrinters>();
    printers->list = {{QStringLiteral("Office"), QStringLiteral("HP LaserJet")},
                      {QStringLiteral("Roll"), QStringLiteral("SII SLP 650")},
                      {QStringLiteral("Tape"), QStringLiteral("PT-P900W")}};
    // Papers by their driver's names (QPageSize::key()).
    const QPageSize small(QSizeF(28, 89), QPageSize::Millimeter, QStringLiteral("Small"));
    // Only the Roll printer offers papers: a 62 x 100 mm one and the 28 x 89 mm Small, whose key
    // is the paper name the matching case expects.
    printers->papers.insert(QStringLiteral("Roll"),
                            {QPageSize(QSizeF(62, 100), QPageSize::Millimeter), small});
    // Installed for the whole test and cleared at its end, so the page set-up here never sees the
    // machine's own printers.
    platform::Printers::setSource(printers);
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // A registered value is only a fallback; each case below sets the key itself, and the key is
    // removed after the loop.
    defaults.registerDefaults({{QStringLiteral("Envelope Automatic Alignment"), true}});

    using O = PrintInfo::Orientation;
    struct Case
    {
        const char* what;
        QVariantMap layout;
        bool feed;
        bool automaticAlignment;
        O userOrientation;
        QSizeF paper;
        O orientation;
        QString printer;
        // Left null when a case does not check the paper name. An empty printer name, in contrast,
        // is always checked and means no printer was chosen.
        QString paperName = QString();
    };
    // A #10 envelope (684 x 297), a 62 mm roll label (175.7 x 283.5), a 3 x 1 in roll.
    const QVariantMap envelope{{Info::labelType, Info::HorizontalEnvelope},
                               {Info::labelWidth, 684},
                               {Info::labelHeight, 297},
                               {Info::paperSize, "Letter"},
                               {Info::pageWidth, 684},
                               {Info::pageHeight, 297}};
    // Takes the base map by value, so the shared layouts stay as they are and each variant
    // overrides only the keys it is given.
    auto with = [](QVariantMap map, const QVariantMap& more) {
        for (auto i = more.begin(); i != more.end(); ++i)
            map.insert(i.key(), i.value());
        return map;
    };
    // A roll-label layout whose printable area, 28 x 89, matches the Small paper of the Roll
    // printer; the variants below break that match or change the kind or manufacturer.
    const QVariantMap seiko{{Info::labelType, Info::HorizontalEnvelope},
                            {Info::paperManufacturer, "Seiko"},
                            {Info::labelWidth, 100},
                            {Info::labelHeight, 250},
                            {Info::printableWidth, 28},
                            {Info::printableHeight, 89},
                            {Info::orientation, "Portrait"},
                            {Info::paperSize, "A4"}};
    // Sheets keep the user's orientation with the paper stood upright (an 842 x 595 page gives 595
    // x 842 paper), whereas envelopes, letterheads and discs set their own orientation. An
    // envelope prints on its own size unless it is fed without automatic alignment, when its paper
    // name gives the sheet. Label-printer layouts print on the label size, turned for vertical
    // kinds (288 x 144 gives 144 x 288), and the manufacturer decides which fake printer is
    // chosen.
    const Case cases[] = {
        {"plain sheet laid across",
         {{Info::labelType, Info::HorizontalLabel},
          {Info::pageWidth, 842},
          {Info::pageHeight, 595}},
         false,
         true,
         O::Landscape,
         {595, 842},
         O::Landscape,
         ""},
        {"plain sheet, portrait kept",
         {{Info::labelType, Info::HorizontalLabel},
          {Info::pageWidth, 842},
          {Info::pageHeight, 595}},
         false,
         true,
         O::Portrait,
         {595, 842},
         O::Portrait,
         ""},
        {"envelope", envelope, false, true, O::Portrait, {297, 684}, O::Landscape, ""},
        {"envelope fed, aligned", envelope, true, true, O::Portrait, {297, 684}, O::Landscape, ""},
        {"envelope fed on Letter",
         envelope,
         true,
         false,
         O::Portrait,
         {612, 792},
         O::Landscape,
         ""},
        {"envelope fed on A4",
         with(envelope, {{Info::paperSize, "A4 Envelope"}}),
         true,
         false,
         O::Portrait,
         {595, 842},
         O::Landscape,
         ""},
        {"vertical envelope",
         with(envelope, {{Info::labelType, Info::VerticalEnvelope}}),
         false,
         true,
         O::Landscape,
         {684, 297},
         O::Portrait,
         ""},
        {"letterhead",
         {{Info::labelType, Info::HorizontalLetterhead}, {Info::paperSize, "A4"}},
         false,
         true,
         O::Landscape,
         {595.2755907, 841.88976399},
         O::Portrait,
         ""},
        {"letterhead across",
         {{Info::labelType, Info::VerticalLetterhead}, {Info::paperSize, "Letter"}},
         false,
         true,
         O::Portrait,
         {612, 792},
         O::Landscape,
         ""},
        {"disc sheet",
         {{Info::labelType, Info::VerticalDiscLabel}, {Info::paperSize, "Letter"}},
         false,
         true,
         O::Portrait,
         {612, 792},
         O::Landscape,
         ""},
        {"DYMO roll",
         {{Info::labelType, Info::HorizontalEnvelope},
          {Info::paperManufacturer, "DYMO"},
          {Info::labelWidth, 252},
          {Info::labelHeight, 81}},
         false,
         true,
         O::Portrait,
         {252, 81},
         O::Landscape,
         ""},
        {"Zebra",
         {{Info::labelType, Info::HorizontalLabel},
          {Info::paperManufacturer, "Zebra"},
          {Info::labelWidth, 288},
          {Info::labelHeight, 144}},
         false,
         true,
         O::Landscape,
         {288, 144},
         O::Portrait,
         ""},
        {"Zebra across",
         {{Info::labelType, Info::VerticalLabel},
          {Info::paperManufacturer, "Zebra"},
          {Info::labelWidth, 288},
          {Info::labelHeight, 144}},
         false,
         true,
         O::Portrait,
         {144, 288},
         O::Landscape,
         ""},
        {"Seiko with its paper", seiko, false, true, O::Landscape,
         QPageSize(QSizeF(28, 89), QPageSize::Millimeter).size(QPageSize::Point), O::Portrait,
         "Roll", small.key()},
        {"Seiko without its paper",
         with(seiko, {{Info::printableWidth, 30}}),
         false,
         true,
         O::Landscape,
         {100, 250},
         O::Portrait,
         "Roll"},
        {"Seiko, vertical kind",
         with(seiko, {{Info::labelType, Info::VerticalEnvelope}, {Info::printableWidth, 1}}),
         false,
         true,
         O::Portrait,
         {100, 250},
         O::Landscape,
         "Roll"},
        {"Brother on a tape printer",
         with(seiko, {{Info::paperManufacturer, "Brother"}}),
         false,
         true,
         O::Landscape,
         {100, 250},
         O::Portrait,
         "Tape"},
    };
    // The print settings a document with the layout gets, from the user's orientation.
    const auto pageSetUp = [](const QVariantMap& layout, bool feed, O userOrientation) {
        // Each call builds its own document and controller, so no case inherits print settings
        // from another; the user's orientation is set before the layout so that
        // initializePageSetup starts from it.
        LBDocument document;
        auto* controller = new LBWindowController;
        document.addWindowController(controller);
        PrintInfo before;
        before.setOrientation(userOrientation);
        document.ourSetPrintInfo(before);
        // dimensionInfo() returns a reference, so this assignment replaces the document's layout
        // directly.
        document.dimensionInfo() = layout;
        controller->initializePageSetup(feed);
        return document.printInfo();
    };
    for (const Case& c : cases) {
        // Set for every case, because the alignment flag changes between cases and the registered
        // value applies only while the key is unset.
        defaults.setBool(c.automaticAlignment, QStringLiteral("Envelope Automatic Alignment"));
        const PrintInfo after = pageSetUp(c.layout, c.feed, c.userOrientation);
        expectSize(after.paperSize(), c.paper, QString::fromLatin1(c.what));
        EXPECT_EQ(after.orientation(), c.orientation) << c.what;
        EXPECT_EQ(after.printerName(), c.printer) << c.what;
        // Null, not merely empty, means unchecked, so only the case whose printable area matches a
        // printer's paper compares the name.
        if (!c.paperName.isNull()) {
            EXPECT_EQ(after.paperName(), c.paperName) << c.what;
        }
    }
    // Removed so later tests see only the registered default.
    defaults.removeObjectForKey(QStringLiteral("Envelope Automatic Alignment"));

    // Without any label printer the Seiko label keeps its own size.
    printers->list.removeAt(1);
    // With Roll removed, only Office and Tape remain, and neither is taken for this manufacturer's
    // label, so the label size stands and no printer is named.
    const PrintInfo alone = pageSetUp(seiko, false, O::Portrait);
    expectSize(alone.paperSize(), {100, 250}, QStringLiteral("no printer"));
    EXPECT_EQ(alone.printerName(), QString());
    // Clears the fake source so later tests do not read this test's printers.
    platform::Printers::setSource(nullptr);
}

// A document copies the shared print settings on first use of printInfo() and then keeps its own
// copy: resetting the shared settings later leaves the copy alone, and setting its own never
// writes back to the shared one.
TEST(LBWindowControllerPageSetup, ThePrintSettingsAreTheDocumentsOwnCopy)
{
    PrintInfo shared;
    // Setting the A4 size in points is enough for the paper to be named A4.
    shared.setPaperBySize({595.2755907, 841.88976399});
    PrintInfo::setSharedPrintInfo(shared);
    LBDocument document;
    EXPECT_EQ(document.printInfo().paperName(), QStringLiteral("A4"));
    PrintInfo::setSharedPrintInfo(PrintInfo());
    EXPECT_EQ(document.printInfo(), shared); // taken on first use, kept since
    PrintInfo mine;
    mine.setOrientation(PrintInfo::Landscape);
    document.ourSetPrintInfo(mine);
    EXPECT_EQ(document.printInfo(), mine);
    // Expected to report true; the shared settings still equal a default PrintInfo afterwards.
    EXPECT_TRUE(document.updateDocumentForPrintInfoChanges());
    EXPECT_EQ(PrintInfo::sharedPrintInfo(), PrintInfo());
}
