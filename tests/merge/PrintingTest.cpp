// Printing a document through the renderer into PDF files: pages, the calibration page and
// the printer's offset, envelopes fitted to their feed, the printer chosen, and
// everything put back however the job ends.

#include "MergeFieldsSupport.h"
#include "RecordedAlerts.h"
#include "WaitFor.h"

#include "StandardDefaults.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "merge/LBPrintCalibrationController.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/Alert.h"
#include "platform/ui/PrintOperation.h"
#include "platform/ui/Printers.h"

#include <poppler-qt6.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

namespace {

// Gives a fixed list of printers and no paper sizes. It is installed through
// `Printers::setSource`, and the fixture's destructor removes it.
class FakePrinters : public platform::Printers::Source
{
public:
    explicit FakePrinters(QList<platform::Printers::Printer> list) : _list(std::move(list)) {}
    QList<platform::Printers::Printer> printers() const override { return _list; }
    QList<QPageSize> paperSizes(const QString&) const override { return {}; }

private:
    QList<platform::Printers::Printer> _list;
};

// The ink's bounding box of a picture (anything darker than light grey).
QRect inkBox(const QImage& image)
{
    // Unites every pixel that is not fully transparent and has a grey value below 160. It returns
    // an empty rectangle if no pixel qualifies. Every pixel is read, so the cost grows with width
    // × height.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0 && qGray(image.pixel(x, y)) < 160)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace

class PrintingTest : public SheetTest
{
protected:
    ~PrintingTest() override
    {
        // Clears the panel handler and the printer source so that later tests see neither.
        platform::PrintOperation::setPanelHandler({});
        platform::Printers::setSource(nullptr);
    }

    platform::PrintInfo pdfJob(const QString& name, const QString& printer = QString())
    {
        // Starts from the document's own print settings and saves to a file of that name in the
        // test's temporary folder. An empty printer name leaves the printer unset.
        platform::PrintInfo info = document->printInfo();
        info.setJobDisposition(platform::PrintInfo::Save);
        info.setJobSavingPath(_folder.filePath(name));
        info.setPrinterName(printer);
        return info;
    }
    std::unique_ptr<Poppler::Document> readPdf(const QString& name)
    {
        return Poppler::Document::load(_folder.filePath(name));
    }

    // The job printed to the PDF file of that name, and the words of its pages that are
    // among the texts: each word with its page, its box and its characters' boxes.
    QList<std::pair<QString, QList<double>>> printedWords(const QString& name, const QString& texts)
    {
        QList<std::pair<QString, QList<double>>> words;
        // An `EXPECT`, because a function that returns a value cannot use `ASSERT`. A failed job
        // is recorded and reading goes on.
        EXPECT_EQ(document->runPrintJob(pdfJob(name), false),
                  platform::PrintOperation::Result::Printed);
        const auto pdf = readPdf(name);
        if (!pdf || pdf->numPages() < 1) {
            ADD_FAILURE() << "no page in " << name.toStdString();
            return words;
        }
        for (int page = 0; page < pdf->numPages(); ++page) {
            for (const auto& word : pdf->page(page)->textList()) {
                // A substring test on the joined texts: a word is kept if it appears anywhere in
                // them.
                if (!texts.contains(word->text()))
                    continue;
                // Each entry starts with the page index, then x, y, width and height of the word's
                // box. Four more values follow for each character, since `c` runs to size
                // inclusive and `c` ≥ 1 reads character c − 1. "Dan" gives 1 + 4 + 3 × 4 = 17
                // numbers.
                QList<double> boxes{double(page)};
                for (int c = 0; c <= word->text().size(); ++c) {
                    const QRectF r = c == 0 ? word->boundingBox() : word->charBoundingBox(c - 1);
                    boxes << r.x() << r.y() << r.width() << r.height();
                }
                words.append({word->text(), boxes});
            }
        }
        return words;
    }

    QTemporaryDir _folder;
};

TEST_F(PrintingTest, EverySheetOfTheRecordsIsAPage)
{
    // With six cells a sheet, as the next test's first page shows, 14 records take 6 + 6 + 2 = 3
    // pages.
    services->records = 14;
    square(QRectF(10, 10, 20, 20));
    ASSERT_EQ(document->runPrintJob(pdfJob("sheets.pdf"), false),
              platform::PrintOperation::Result::Printed);
    const auto pdf = readPdf("sheets.pdf");
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->numPages(), 3);
    // The pages are the paper of the print settings.
    const QSizeF page = pdf->page(0)->pageSizeF();
    // 612 × 792 points is US Letter, 8.5 × 11 inches.
    EXPECT_NEAR(page.width(), 612, 0.5);
    EXPECT_NEAR(page.height(), 792, 0.5);
}

// A text box of an import field printed over two sheets: each page shows the records of
// its own cells, and the next job prints the text the box has by then.
TEST_F(PrintingTest, EachSheetPrintsItsOwnRecordsAndTheNextJobTheBoxsNewText)
{
    loadShippedFieldLists();
    QStringList names;
    for (int r = 0; r < 8; ++r)
        names.append(QStringLiteral("Person%1").arg(r));
    // Eight names, one per record, in a single import column.
    document->setImportTextArray(names, 1);
    services->records = 8;
    const QVariantMap font{{platform::FontAttributeName, QFont(QStringLiteral("DejaVu Sans"), 10)}};
    // Builds "word " followed by the field "Import 1". The field carries the field attribute, so
    // merging replaces it with the record's name.
    const auto greeting = [&](const QString& word) {
        QVariantMap field = font;
        field.insert(LBQFieldAttributeName,
                     LBMergeServices::fieldAttributeForFieldString(QStringLiteral("Import 1")));
        platform::AttributedString text(word + QLatin1Char(' '), font);
        text.appendAttributedString(platform::AttributedString(QStringLiteral("Import 1"), field));
        return text;
    };
    auto box = std::make_shared<LBTextArea>();
    box->setBoundsNoOtherChanges(QRectF(5, 5, 90, 40));
    box->setContents(greeting(QStringLiteral("Hello")));
    document->undoManager()->disableUndoRegistration();
    document->insertGraphic(box, 0, 1);
    document->undoManager()->enableUndoRegistration();

    // The greetings and names on each page, by the PDF's text (the sheet's number and date
    // left out).
    static const QRegularExpression ours(QStringLiteral("^(Hello|Goodbye|Person\\d)$"));
    // Prints the job and keeps, for each page, only the words the pattern accepts, in the PDF's
    // text order.
    const auto pages = [&](const QString& name) {
        QList<QStringList> words;
        EXPECT_EQ(document->runPrintJob(pdfJob(name), false),
                  platform::PrintOperation::Result::Printed);
        const auto pdf = readPdf(name);
        for (int k = 0; pdf && k < pdf->numPages(); ++k) {
            QStringList page;
            for (const auto& word : pdf->page(k)->textList())
                if (ours.match(word->text()).hasMatch())
                    page.append(word->text());
            words.append(page);
        }
        return words;
    };
    // Alternates the word and the name for records first to last, inclusive.
    const auto cellsOf = [&](const QString& word, int first, int last) {
        QStringList expected;
        for (int r = first; r <= last; ++r)
            expected << word << QStringLiteral("Person%1").arg(r);
        return expected;
    };
    const QList<QStringList> first = pages(QStringLiteral("first.pdf"));
    // Eight records fill six cells on the first page and two on the second.
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first.at(0), cellsOf(QStringLiteral("Hello"), 0, 5));
    EXPECT_EQ(first.at(1), cellsOf(QStringLiteral("Hello"), 6, 7));

    // The second job must show "Goodbye" in every cell. This shows that no merged text from the
    // first job carries over.
    box->setContents(greeting(QStringLiteral("Goodbye")));
    const QList<QStringList> second = pages(QStringLiteral("second.pdf"));
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second.at(0), cellsOf(QStringLiteral("Goodbye"), 0, 5));
    EXPECT_EQ(second.at(1), cellsOf(QStringLiteral("Goodbye"), 6, 7));
}

// Text laid out with the typesetter's shortcuts prints exactly as text laid out the long
// way: the same words, each with its box and its characters' boxes, from boxes of lines that
// fit, wrap, align, change font and run on without a break.
TEST_F(PrintingTest, TextPrintsExactlyAsTextLaidOutTheLongWay)
{
    setSheet(1, 1, 560, 740);
    services->records = 1;
    using Alignment = platform::ParagraphStyle::Alignment;
    const QFont sans(QStringLiteral("DejaVu Sans"), 9);
    const auto text = [&](const QString& string, Alignment alignment = Alignment::Left) {
        platform::ParagraphStyle style;
        style.alignment = alignment;
        return platform::AttributedString(
            string, {{platform::FontAttributeName, sans},
                     {platform::ParagraphStyleAttributeName, QVariant::fromValue(style)}});
    };
    const QString wrapping =
        QStringLiteral("Words that wrap over the lines of their box, and more");
    // 360 characters without a space, which forces breaks inside the word.
    const QString code = QStringLiteral("ABC123xyz").repeated(40);
    // Its box is given its natural width plus 9 points.
    const QString tight = QStringLiteral("A line just too wide");
    // 150 characters in 9-point sans run straight on into 90 in 20-point serif, with no break
    // where the font changes.
    platform::AttributedString mixed = text(QStringLiteral("Mixed ") + code.left(150));
    mixed.appendAttributedString(platform::AttributedString(
        code.left(90), {{platform::FontAttributeName, QFont(QStringLiteral("DejaVu Serif"), 20)}}));
    struct Case
    {
        platform::AttributedString text;
        double width;
    };
    const Case cases[] = {
        {text(QStringLiteral("A line that fits")), 200},
        {text(tight), text(tight).size().width() + 9},
        {text(QStringLiteral("First paragraph\nSecond one\n\nFourth")), 200},
        {text(QStringLiteral("Name\tTab\tStop")), 200},
        {text(wrapping, Alignment::Right), 120},
        {text(wrapping, Alignment::Center), 120},
        {text(wrapping, Alignment::Justified), 120},
        {mixed, 110},
        {text(code), 100},
    };
    QString all;
    document->undoManager()->disableUndoRegistration();
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        auto box = std::make_shared<LBTextArea>();
        // Two columns 260 points apart and rows 140 apart. The ninth box, in row 4, starts at y =
        // 10 + 4 × 140 = 570 and ends at 700, inside the 740-point cell.
        box->setBoundsNoOtherChanges(
            QRectF(10 + (i % 2) * 260, 10 + (i / 2) * 140, cases[i].width, 130));
        box->setContents(cases[i].text);
        document->insertGraphic(box, 0, 1);
        // Collects every text so that `printedWords` accepts any word from them.
        all += cases[i].text.string() + QLatin1Char('\n');
    }
    document->undoManager()->enableUndoRegistration();

    // Prints the long way first. Shortcuts are switched back on before any `ASSERT` can return, so
    // a failure does not leave them off for later tests.
    platform::LayoutManager::setTakesShortcuts(false);
    const auto longWay = printedWords(QStringLiteral("long.pdf"), all);
    platform::LayoutManager::setTakesShortcuts(true);
    // Requiring at least 30 words keeps an empty print from passing as equal.
    ASSERT_GE(longWay.size(), 30);
    // Pages, words and every box must match exactly, with no tolerance.
    EXPECT_TRUE(printedWords(QStringLiteral("shortcuts.pdf"), all) == longWay);
}

// A merged box that makes its font smaller until its record fits is measured and then
// drawn: drawn from the layout its measure made, each label prints exactly as laid out
// anew to draw it (the typesetter's shortcuts off), over records of other lengths and
// fields in two fonts, every label with its own record.
TEST_F(PrintingTest, AMergedBoxFittedToItsRecordPrintsAsLaidOutAnewToDrawIt)
{
    loadShippedFieldLists();
    setSheet(3, 2, 180, 50);
    const QStringList records = {
        QStringLiteral("Ann Archer"),
        QStringLiteral("1 Oak Lane"),
        QStringLiteral("Bartholomew Fitzgerald-Worthington the Third"),
        QStringLiteral("12345 Extraordinarily Long Boulevard of the Northern Reaches, Apt 67"),
        QStringLiteral("Zoë Ångström"),
        QString(),
        QStringLiteral("Cara Cole"),
        QStringLiteral("3 Pine Way"),
        QStringLiteral("Dan"),
        QStringLiteral("Flat 4, 5 Birch Close, Little Snoring, Norfolk"),
        QStringLiteral("Eve Ng"),
        QStringLiteral("6 Elm"),
        QStringLiteral("Francesca Montgomery-Smythe"),
        QStringLiteral("7 Ash Court")};
    // Fourteen strings in two columns make seven records, each a name and an address.
    document->setImportTextArray(records, 2);
    services->records = records.size() / 2;
    // The text of each field is its own name, tagged with the field attribute so that merging
    // fills in the record.
    const auto field = [](const char* name, const QFont& font) {
        return platform::AttributedString(
            QLatin1String(name),
            {{platform::FontAttributeName, font},
             {LBQFieldAttributeName,
              LBMergeServices::fieldAttributeForFieldString(QLatin1String(name))}});
    };
    // Line one is "Import 1" in 11-point sans. After a newline, line two is "Import 2" in 14-point
    // serif.
    platform::AttributedString text = field("Import 1", QFont(QStringLiteral("DejaVu Sans"), 11));
    text.appendAttributedString(platform::AttributedString(
        QStringLiteral("\n"),
        {{platform::FontAttributeName, QFont(QStringLiteral("DejaVu Sans"), 11)}}));
    text.appendAttributedString(field("Import 2", QFont(QStringLiteral("DejaVu Serif"), 14)));
    auto box = std::make_shared<LBTextArea>();
    box->setBoundsNoOtherChanges(QRectF(5, 5, 150, 36));
    box->setContents(text);
    // The box makes its font smaller until the record fits its 150 × 36 area.
    box->setTextResizeMask(LBTextArea::ReduceFont);
    document->undoManager()->disableUndoRegistration();
    document->insertGraphic(box, 0, 1);
    document->undoManager()->enableUndoRegistration();

    // Joining the records gives `printedWords` every merged word to accept.
    const QString all = records.join(u'\n');
    platform::LayoutManager::setTakesShortcuts(false);
    const auto longWay = printedWords(QStringLiteral("long.pdf"), all);
    platform::LayoutManager::setTakesShortcuts(true);
    // (Each word's box: its page, then x, y, width and height.)
    QMap<QString, double> heights;
    // Index 4 is the height of the word's box (after page, x, y and width). A repeated word keeps
    // its last height.
    for (const auto& word : longWay)
        heights.insert(word.first, word.second.at(4));
    for (const char* each : {"Ann", "Bartholomew", "Extraordinarily", "Zoë", "Cara", "Dan",
                             "Norfolk", "Eve", "Elm", "Francesca"})
        EXPECT_TRUE(heights.contains(QString::fromUtf8(each))) << each;
    // The long records were made smaller, the short ones not.
    EXPECT_LT(heights.value(QStringLiteral("Bartholomew")), heights.value(QStringLiteral("Ann")));
    EXPECT_LT(heights.value(QStringLiteral("Extraordinarily")),
              heights.value(QStringLiteral("Oak")));
    EXPECT_TRUE(printedWords(QStringLiteral("shortcuts.pdf"), all) == longWay);
}

TEST_F(PrintingTest, TheCalibrationPageMovesByThePrintersOffset)
{
    // Only "Office" has an adjustment, {−3, 2}.
    defaults().setObject(
        QVariantList{QVariantMap{{"printerName", "Office"}, {"printerAdjustment", "{-3, 2}"}}},
        QStringLiteral("Printer Calibration Array"));
    // A 200 × 100 cell on a 300 × 200 page. Of the 40 records, the calibration page prints just
    // one page, as checked below.
    setSheet(1, 1, 200, 100);
    layout()[DimensionInfo::pageWidth] = 300;
    layout()[DimensionInfo::pageHeight] = 200;
    services->records = 40;
    QRect boxes[2];
    int i = 0;
    for (const char* printer : {"Elsewhere", "Office"}) {
        // Set for each job: the window clears it when the job has run.
        LBRenderingView::setPrintingCalibrationPage(true);
        const QString name = QStringLiteral("%1.pdf").arg(printer);
        ASSERT_EQ(document->runPrintJob(pdfJob(name, printer), false),
                  platform::PrintOperation::Result::Printed);
        const auto pdf = readPdf(name);
        ASSERT_TRUE(pdf);
        EXPECT_EQ(pdf->numPages(), 1);
        // 288 dpi is 4 pixels a point.
        const QImage image = pdf->page(0)->renderToImage(288, 288);
        // "Elsewhere" has no entry, so its box serves as the unshifted reference for "Office".
        boxes[i++] = inkBox(image);
    }
    ASSERT_FALSE(boxes[0].isEmpty());
    // 3 points right and 2 points up, at 4 pixels a point.
    EXPECT_NEAR(boxes[1].left() - boxes[0].left(), 12, 1);
    EXPECT_NEAR(boxes[1].top() - boxes[0].top(), -8, 1);
    // The marks straddle the label's right and bottom edges.
    EXPECT_LT(boxes[0].left(), 210 * 4);
    EXPECT_GT(boxes[0].right(), 210 * 4);
    EXPECT_GT(boxes[0].bottom(), 110 * 4);
}

// The type 6 cases lay the envelope 297 wide by 684 tall, the others 684 by 297. A margin of −1
// expects the layout's own value.
struct EnvelopeCase
{
    qint64 labelType;
    bool front;
    bool faceUp;
    qint64 position;
    const char* paper;
    QSizeF page;
    const char* marginKey;
    double margin; // -1: the layout's own
};

class EnvelopeFeedTest : public PrintingTest, public ::testing::WithParamInterface<EnvelopeCase>
{};

TEST_P(EnvelopeFeedTest, TheEnvelopeSitsWhereThePrinterFeedsIt)
{
    const EnvelopeCase& c = GetParam();
    // A reference, so changes made by setting up the envelope are seen here.
    QVariantMap& info = layout();
    info[DimensionInfo::labelType] = c.labelType;
    info[DimensionInfo::paperSize] = c.paper;
    info[DimensionInfo::labelWidth] = c.labelType == 6 ? 297 : 684;
    info[DimensionInfo::labelHeight] = c.labelType == 6 ? 684 : 297;
    info[DimensionInfo::topMargin] = 11;
    info[DimensionInfo::leftMargin] = 13;
    // A copy, taken before anything changes, to compare against after printing is complete.
    const QVariantMap before = info;
    defaults().setObject(false, QStringLiteral("Envelope Automatic Alignment"));
    defaults().setObject(c.front, QStringLiteral("Printer Loads Envelopes From Front"));
    defaults().setObject(c.faceUp, QStringLiteral("Envelopes Are Face Up"));
    defaults().setObject(c.position, QStringLiteral("Envelope Feed Position"));

    // Automatic alignment is off, so the feed defaults decide the page and one margin.
    document->setupForEnvelopePrinting();
    EXPECT_NEAR(DimensionInfo::real(info, DimensionInfo::pageWidth), c.page.width(), 1e-3);
    EXPECT_NEAR(DimensionInfo::real(info, DimensionInfo::pageHeight), c.page.height(), 1e-3);
    const double own = DimensionInfo::real(before, QString::fromLatin1(c.marginKey));
    EXPECT_NEAR(DimensionInfo::real(info, QString::fromLatin1(c.marginKey)),
                c.margin < 0 ? own : c.margin, 1e-3);
    // Completing the print must restore every key of the layout, not only the ones checked above.
    document->printingComplete();
    EXPECT_EQ(info, before);
}

// Letter turned gives 792 × 612. Position 1 centres: (612 − 297) / 2 = 157.5. Position 0 face up
// gives 612 − 297 = 315. Position 2, or face down, keeps 11. Type 6 on Letter keeps the left
// margin of 13. On A4 (595.28 × 841.89 points) position 2 gives 595.28 − 297 = 298.28.
INSTANTIATE_TEST_SUITE_P(
    Feeds, EnvelopeFeedTest,
    ::testing::Values(
        EnvelopeCase{5, true, true, 1, "Letter", {792, 612}, "topMargin", (612 - 297) / 2.0},
        EnvelopeCase{5, true, true, 2, "Letter", {792, 612}, "topMargin", -1},
        EnvelopeCase{5, true, true, 0, "Letter", {792, 612}, "topMargin", 612 - 297},
        EnvelopeCase{5, true, false, 0, "Letter", {792, 612}, "topMargin", -1},
        EnvelopeCase{6, true, true, 0, "Letter", {612, 792}, "leftMargin", -1},
        EnvelopeCase{
            6, true, true, 2, "A4", {595.2755907, 841.88976399}, "leftMargin", 595.2755907 - 297}));

TEST_F(PrintingTest, AutomaticAlignmentLeavesTheEnvelopeAlone)
{
    layout()[DimensionInfo::labelType] = DimensionInfo::HorizontalEnvelope;
    const QVariantMap before = layout();
    // With automatic alignment on, setup changes no key of the layout.
    defaults().setObject(true, QStringLiteral("Envelope Automatic Alignment"));
    document->setupForEnvelopePrinting();
    EXPECT_EQ(layout(), before);
}

// The panel comes before the job sets anything up for its drawing: while it waits for the
// user, the program's windows draw as they do on the screen (not printing, pictures at the
// screen's resolution, the graphics as they were, the envelope not yet fitted to its feed).
// A cancelled panel then leaves everything as it was.
TEST_F(PrintingTest, ThePanelComesBeforeTheJobsDrawingStateAndACancelPutsEverythingBack)
{
    layout()[DimensionInfo::labelType] = DimensionInfo::HorizontalEnvelope;
    layout()[DimensionInfo::paperSize] = "Letter";
    layout()[DimensionInfo::labelHeight] = 297;
    defaults().setObject(false, QStringLiteral("Envelope Automatic Alignment"));
    // Position 1 would centre the envelope if the job's setup had run.
    defaults().setObject(qint64(1), QStringLiteral("Envelope Feed Position"));
    const auto shape = square(QRectF(10, 10, 20, 20));
    shape->setZoomFactor(2.0);
    const QVariantMap before = layout();
    struct During
    {
        QVariantMap layout;
        bool printing;
        bool jobRunning;
        bool fullResolution;
        double zoom;
    };
    std::optional<During> during;
    // Records the state at the moment the panel shows, then returns false to cancel.
    platform::PrintOperation::setPanelHandler([&](QPrinter&) {
        during = During{document->dimensionInfo(), LBDocument::isPrinting(),
                        LBDocument::isPrintJobRunning(), LBProcessState::useFullResolutionImages(),
                        shape->zoomFactor()};
        return false;
    });
    // The panel comes asynchronously, so `waitFor` polls until the handler has run.
    document->ourPrintShowingPrintPanel(true);
    // (The panel comes once the print server answered.)
    ASSERT_TRUE(waitFor([&] { return during.has_value(); }));
    // The layout is unchanged while the panel is up, so the envelope is not yet fitted.
    EXPECT_EQ(during->layout, before);
    EXPECT_FALSE(during->printing);
    EXPECT_FALSE(during->jobRunning);
    EXPECT_FALSE(during->fullResolution);
    EXPECT_DOUBLE_EQ(during->zoom, 2.0);
    EXPECT_EQ(document->dimensionInfo(), before);
    EXPECT_DOUBLE_EQ(shape->zoomFactor(), 2.0);
    EXPECT_FALSE(LBDocument::isPrinting());
    EXPECT_FALSE(LBProcessState::useFullResolutionImages());
    // After the cancel, the display resolution is back at 150 and no print view is kept.
    EXPECT_EQ(LBProcessState::imageDisplayResolution(), 150);
    EXPECT_FALSE(document->printRenderingView());
}

TEST_F(PrintingTest, AFailedJobPutsEverythingBackAndSaysWhy)
{
    const auto shape = square(QRectF(10, 10, 20, 20));
    // A zoom of 3.0, to show it is put back after the failure.
    shape->setZoomFactor(3.0);
    platform::PrintInfo info = pdfJob("x.pdf");
    // A folder that does not exist makes saving fail.
    info.setJobSavingPath(_folder.filePath("missing/folder/x.pdf"));
    QString error;
    EXPECT_EQ(document->runPrintJob(info, false, &error), platform::PrintOperation::Result::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_DOUBLE_EQ(shape->zoomFactor(), 3.0);
    EXPECT_FALSE(LBDocument::isPrinting());
}

TEST_F(PrintingTest, LabelPrintersAndThePreferredPrinter)
{
    // The second printer's model names DYMO.
    platform::Printers::setSource(std::make_shared<FakePrinters>(QList<platform::Printers::Printer>{
        {"Office", "HP LaserJet"}, {"Desk Labels", "DYMO LabelWriter 450"}}));
    // With preference 1, DYMO paper picks "Desk Labels", while Brother and Avery paper pick
    // "Office". Preferences 3 and 0 return the name passed in.
    defaults().setObject(qint64(1), QStringLiteral("Preferred Printer"));
    layout()[DimensionInfo::paperManufacturer] = "DYMO";
    EXPECT_EQ(document->printerNameForPrinting("Current"), "Desk Labels");
    layout()[DimensionInfo::paperManufacturer] = "Brother";
    EXPECT_EQ(document->printerNameForPrinting("Current"), "Office");
    layout()[DimensionInfo::paperManufacturer] = "Avery";
    EXPECT_EQ(document->printerNameForPrinting("Current"), "Office");
    defaults().setObject(qint64(3), QStringLiteral("Preferred Printer"));
    EXPECT_EQ(document->printerNameForPrinting("Current"), "Current");
    defaults().setObject(qint64(0), QStringLiteral("Preferred Printer"));
    EXPECT_EQ(document->printerNameForPrinting("Current"), "Current");
}

TEST_F(PrintingTest, CalibrationSheetStoresOffsetsInPlaceAndOnlyWhenNotZero)
{
    // Desk's stored {4, −1} shows as −4 and 1: the fields show each stored value negated. Hall's 2
    // and 3 are therefore saved as {−2, −3}.
    defaults().setObject(
        QVariantList{QVariantMap{{"printerName", "Desk"}, {"printerAdjustment", "{4, -1}"}}},
        QStringLiteral("Printer Calibration Array"));
    LBPrintCalibrationController sheet({"Office", "Desk", "Hall"});
    sheet.selectPrinterAtIndex(1);
    EXPECT_DOUBLE_EQ(sheet.horizontalField()->value(), -4.0);
    EXPECT_DOUBLE_EQ(sheet.verticalField()->value(), 1.0);
    // Desk to 0, 0: kept in place; Office with 0, 0: no entry; Hall 2, 3: appended.
    sheet.horizontalField()->setValue(0);
    sheet.verticalField()->setValue(0);
    sheet.selectPrinterAtIndex(0);
    sheet.selectPrinterAtIndex(2);
    sheet.horizontalField()->setValue(2);
    sheet.verticalField()->setValue(3);
    sheet.saveCurrentAdjustments();
    const QVariantList expected{
        QVariantMap{{"printerName", "Desk"}, {"printerAdjustment", "{0, 0}"}},
        QVariantMap{{"printerName", "Hall"}, {"printerAdjustment", "{-2, -3}"}}};
    EXPECT_EQ(sheet.calibrationArray(), expected);
    // An index out of range selects the first printer.
    sheet.selectPrinterAtIndex(9);
    EXPECT_EQ(sheet.indexOfSelectedPrinter(), 0);
}

TEST_F(PrintingTest, WithoutAPrinterTheCalibrationSheetSaysSoAndTakesNoValues)
{
    // Without a printer the note shows and each control is disabled. With one, the reverse.
    for (const bool withPrinter : {false, true}) {
        SCOPED_TRACE(withPrinter ? "a printer" : "no printer");
        LBPrintCalibrationController sheet(withPrinter ? QStringList{"Office"} : QStringList{});
        EXPECT_EQ(sheet.noPrinterNote()->isHidden(), withPrinter);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 sheet.printerPopup(), sheet.horizontalField(), sheet.verticalField(),
                 sheet.saveButton(), sheet.printButton()})
            EXPECT_EQ(control->isEnabled(), withPrinter) << control->metaObject()->className();
    }
}

TEST_F(PrintingTest, CancellingAfterATestPrintRestoresWhatTheSheetFirstFound)
{
    platform::Printers::setSource(std::make_shared<FakePrinters>(
        QList<platform::Printers::Printer>{{"Office", "HP"}, {"Desk", "Epson"}}));
    const QVariantList original{
        QVariantMap{{"printerName", "Desk"}, {"printerAdjustment", "{1, 1}"}}};
    defaults().setObject(original, QStringLiteral("Printer Calibration Array"));
    int panels = 0;
    // Counts each panel and cancels it, so the test page never prints.
    platform::PrintOperation::setPanelHandler([&panels](QPrinter&) {
        ++panels;
        return false;
    });

    services->openPrinterCalibrationSheet();
    LBPrintCalibrationController* sheet = services->calibrationController();
    ASSERT_TRUE(sheet);
    sheet->selectPrinterAtIndex(1);
    sheet->horizontalField()->setValue(7);
    sheet->printAction(); // writes the array, prints the test page, reopens the sheet
    ASSERT_TRUE(waitFor([&] { return panels > 0; }));
    // The calibration flag is cleared once the test page's job has run.
    EXPECT_FALSE(LBRenderingView::printingCalibrationPage());
    // Runs queued events so that the sheet reopened after the job is in place.
    QCoreApplication::processEvents();
    ASSERT_TRUE(services->calibrationController());
    EXPECT_EQ(services->calibrationController()->indexOfSelectedPrinter(), 1);
    // The test print wrote Desk's new value of 7 into the array.
    EXPECT_NE(defaults().arrayForKey(QStringLiteral("Printer Calibration Array")), original);
    // Cancelling restores the array the sheet found when first opened, not the one written before
    // the test print.
    services->calibrationController()->cancelAction();
    EXPECT_EQ(defaults().arrayForKey(QStringLiteral("Printer Calibration Array")), original);
}

TEST_F(PrintingTest, ADesignWithContactFieldsAndNoRecordAlertsInsteadOfPrintingBlankSheets)
{
    // A contact field with no records: the job alerts and is cancelled, and no file is written.
    controller->_foundOtherContactField = true;
    services->records = 0;
    RecordedAlerts alerts;
    EXPECT_EQ(document->runPrintJob(pdfJob("none.pdf"), false),
              platform::PrintOperation::Result::Cancelled);
    EXPECT_FALSE(QFile::exists(_folder.filePath("none.pdf")));
    QString error;
    controller->_foundOtherContactField = true; // the window scans again as it loads
    // The export returns no data and leaves the error empty, since the alert already said why.
    EXPECT_TRUE(services->exportDataForResolution(300, 1, 5, 1.0, false, &error).isEmpty());
    EXPECT_TRUE(error.isEmpty());
    // One alert for each attempt: two in all.
    EXPECT_EQ(alerts.messages(), QStringList(2, QStringLiteral("There are no records to print.")));
    EXPECT_FALSE(LBDocument::isPrinting());

    // With a record it prints.
    services->records = 1;
    // With one record, the same design prints.
    EXPECT_EQ(document->runPrintJob(pdfJob("one.pdf"), false),
              platform::PrintOperation::Result::Printed);
}
