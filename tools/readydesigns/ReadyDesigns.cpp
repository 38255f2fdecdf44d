// Writes the program's ready-made designs: each one composed here from the program's own
// graphics on a sheet taken from its own catalogue and stock lists, laid out on the document
// as the layout chooser lays a blank sheet out, and saved with the document's own save (its
// package and its preview pictures). The result is kept in the source tree and copied into
// the program's file resources by the build.
//
//     readydesigns <designs folder>     (run under QT_QPA_PLATFORM=offscreen)
//
// The folder gets the shapes the chooser walks:
//     <folder>/Veltrin/<project>/<size>/<design folder>/<design>
//     <folder>/Matched Sets/<set>/<design>

#include "ShotSupport.h"

#include "app/LBAppController.h"
#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "layouts/LBLayoutSheetController.h"
#include "merge/LBMergeServices.h"
#include "platform/core/Error.h"
#include "platform/text/AttributedString.h"
#include "platform/text/ParagraphStyle.h"
#include "shapes/LBBarcodeImage.h"
#include "shapes/LBCircle.h"
#include "shapes/LBLine.h"
#include "shapes/LBRectangle.h"
#include "window/LBWindowController.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QRectF>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

using Controller = LBLayoutSheetController;

constexpr double inch = 72.0;

// The palette: one ink for text, a quiet rule colour, and one accent a design family.
const QColor ink(0x1f, 0x2a, 0x36);
const QColor rule(0xb8, 0xc2, 0xcc);
const QColor harbor(0x1d, 0x4e, 0x6e);
const QColor slate(0x3f, 0x6e, 0x8c);
const QColor clay(0xa8, 0x4b, 0x32);
const QColor moss(0x4f, 0x6b, 0x3a);

const QString serif = QStringLiteral("DejaVu Serif");
const QString sans = QStringLiteral("DejaVu Sans");

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// ---- Text ----

// A run of a text box: plain text, or a merge field shown by its field name.
struct Run
{
    QString text;
    bool field = false;
    QFont font;
    QColor color = ink;
};

QFont font(const QString& family, double size, bool bold = false, double spacing = 0)
{
    QFont f(family);
    f.setPointSizeF(size);
    f.setBold(bold);
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

Run field(const QString& name, const QFont& f, const QColor& color = ink)
{
    return {name, true, f, color};
}

Run text(const QString& words, const QFont& f, const QColor& color = ink)
{
    return {words, false, f, color};
}

Run line()
{
    return {QStringLiteral("\r"), false, QFont(), ink};
}

enum class Align { Left, Center };

class Designer
{
public:
    // number: the design's own number, stable from one run to the next.
    Designer(LBDocument& document, int number) : _document(document), _number(number) {}

    QSizeF size() const { return _document.editableDocumentSize(); }

    // A text box of runs; a box of the contact's fields is a delivery box, one of the
    // sender's a return box, so the preview fills them and shrinks what does not fit.
    void textBox(const QRectF& bounds, const QList<Run>& runs, Align align = Align::Left,
                 qint64 verticalAlignment = 0)
    {
        qint64 boxType = LBTextArea::OrdinaryTextBox;
        for (const Run& run : runs) {
            if (run.field)
                boxType = run.text.startsWith(QLatin1String("My "))
                              ? LBTextArea::ReturnAddressBox
                              : LBTextArea::DeliveryAddressBox;
        }
        platform::AttributedString contents;
        QFont last = runs.isEmpty() ? QFont() : runs.first().font;
        for (const Run& run : runs) {
            const QFont runFont = run.text == QLatin1String("\r") ? last : run.font;
            last = runFont;
            platform::AttributedString piece(run.text,
                                             {{platform::FontAttributeName, runFont},
                                              {platform::ForegroundColorAttributeName, run.color}});
            if (run.field)
                piece.addAttribute(LBQFieldAttributeName, fieldAttribute(run.text),
                                   platform::Range(0, piece.length()));
            contents.appendAttributedString(piece);
        }
        platform::ParagraphStyle paragraph;
        paragraph.alignment = align == Align::Center ? platform::ParagraphStyle::Alignment::Center
                                                     : platform::ParagraphStyle::Alignment::Left;
        contents.addAttribute(platform::ParagraphStyleAttributeName, QVariant::fromValue(paragraph),
                              platform::Range(0, contents.length()));
        auto box = std::make_shared<LBTextArea>();
        box->setContents(contents);
        box->setBounds(bounds);
        box->setTextBlockVerticalAlignment(verticalAlignment);
        box->setTextBoxType(boxType);
        if (boxType != LBTextArea::OrdinaryTextBox)
            box->setTextResizeMask(LBTextArea::ReduceFont);
        add(box);
    }

    void filledRect(const QRectF& bounds, const QColor& color)
    {
        auto shape = std::make_shared<LBRectangle>();
        shape->setBounds(bounds);
        shape->setFillType(1);
        shape->setFillColor(color);
        shape->setDrawsStroke(false);
        add(shape);
    }

    // A horizontal rule across from x1 to x2 at y.
    void rule(double x1, double x2, double y, const QColor& color, double width = 0.75)
    {
        auto shape = std::make_shared<LBLine>();
        shape->setBounds(QRectF(x1, y - 2, x2 - x1, 4));
        shape->setDrawsStroke(true);
        shape->setStrokeColor(color);
        shape->setStrokeLineWidth(width);
        add(shape);
    }

    void ring(const QPointF& centre, double radius, const QColor& color, double width)
    {
        auto shape = std::make_shared<LBCircle>();
        shape->setBounds(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius));
        shape->setFillType(0);
        shape->setDrawsStroke(true);
        shape->setStrokeColor(color);
        shape->setStrokeLineWidth(width);
        add(shape);
    }

    // A postal barcode of the contact's postal code, as the fields pane makes one, its top
    // left at the point.
    void postalCodeBarcode(const QPointF& topLeft)
    {
        auto code = LBBarcodeImage::withBarcodeType(LBPOSTNETBarcode);
        code->setBarcodeDataSource(LBBarcodeImage::ContactCodeField);
        code->setBoundsNoOtherChanges(QRectF(topLeft, code->barcodeImageSize()));
        add(code);
    }

private:
    // A field as the fields pane inserts one, but with a fixed stamp in place of the time of
    // insertion: the design's number in seconds and the field's in microseconds after the
    // stamps' first day. The stamps stay distinct, as neighbouring fields need, and the
    // designs written again are the same files.
    QVariantMap fieldAttribute(const QString& name)
    {
        QVariantMap attribute = LBMergeServices::fieldAttributeForFieldString(name);
        attribute.insert(QStringLiteral("LBFieldTimeStamp"),
                         QString::asprintf("%d.%06d", _number, ++_fields));
        return attribute;
    }

    void add(const LBGraphicPtr& graphic)
    {
        // Each in front of the ones before (index 0 is the front-most).
        _document.insertGraphic(graphic, 0, 1);
    }

    LBDocument& _document;
    int _number;
    int _fields = 0;
};

// ---- Stocks ----

// The first sheet of a project on US Letter paper whose labels (or, for discs, whose disc)
// have the size of the size folder's name ("4x2 in"; a disc's is its outer diameter across
// its hole's), as the chooser turns a sheet into a layout.
std::optional<QVariantMap> findStock(qint64 project, const QString& sizeFolder)
{
    const QSizeF size = Controller::pixelSizeForString(sizeFolder);
    Controller chooser(true, 0);
    chooser.selectProjectType(project);
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.6; };
    for (qint64 row = 0; row < chooser.numberOfRows(); ++row) {
        const std::optional<QVariantMap> card = chooser.cardDictionaryAtIndex(row);
        if (!card)
            continue;
        const QString paper = card->value(QStringLiteral("paperSize")).toString();
        if (!paper.startsWith(QLatin1String("Letter")) && paper != QLatin1String("US Letter"))
            continue;
        const QVariantMap points = Controller::convertDimensionsToPoints(*card, false);
        bool fits = false;
        if (project == Controller::DiscLabelsProject) {
            for (const QVariant& entry : points.value(QStringLiteral("labels")).toList()) {
                const QVariantMap label = entry.toMap();
                fits = fits
                       || (label.value(QStringLiteral("labelTypeDescription")).toString()
                               == QLatin1String("CDDisc")
                           && near(label.value(QStringLiteral("outerDiameter")).toDouble(),
                                   size.width())
                           && near(label.value(QStringLiteral("innerDiameter")).toDouble(),
                                   size.height()));
            }
        } else {
            fits = near(points.value(QStringLiteral("labelWidth")).toDouble(), size.width())
                   && near(points.value(QStringLiteral("labelHeight")).toDouble(), size.height());
        }
        if (fits)
            return chooser.expandDiscLabelsInDictionary(points);
    }
    return std::nullopt;
}

// ---- Saving ----

struct Design
{
    QString name;
    qint64 project;
    QString sizeFolder; // the size the chooser looks for ("4x2 in")
    QString folder;     // the design folder; a matched set's folder for MatchedSet designs
    bool matchedSet = false;
    std::function<void(Designer&)> compose;
};

bool writeDesign(const Design& design, int number, const QString& root)
{
    const std::optional<QVariantMap> stock = findStock(design.project, design.sizeFolder);
    if (!stock) {
        err() << "No sheet for " << design.name << Qt::endl;
        return false;
    }
    auto document = std::make_unique<LBDocument>();
    document->setOpenedExistingFile(true); // no layout chooser
    document->makeWindowControllers();
    auto* window = qobject_cast<LBWindowController*>(document->windowController());
    if (!window) {
        err() << "No window for " << design.name << Qt::endl;
        return false;
    }
    QVariantMap layout = *stock;
    if (design.project == Controller::DiscLabelsProject) {
        // A disc design is drawn on the disc alone: the chooser places it on the disc of
        // whichever sheet is chosen. Its paper is the disc, its one label at the corner.
        QVariantList labels;
        for (const QVariant& entry : layout.value(QStringLiteral("labels")).toList()) {
            QVariantMap label = entry.toMap();
            if (label.value(QStringLiteral("labelTypeDescription")).toString()
                != QLatin1String("CDDisc"))
                continue;
            label.insert(QStringLiteral("x"), 0.0);
            label.insert(QStringLiteral("y"), 0.0);
            labels << label;
            break;
        }
        const double side = Controller::pixelSizeForString(design.sizeFolder).width();
        layout.insert(QStringLiteral("labels"), labels);
        layout.insert(QStringLiteral("pageWidth"), side);
        layout.insert(QStringLiteral("pageHeight"), side);
        layout.insert(QStringLiteral("paperSize"), QStringLiteral("%1x%1in").arg(side / inch));
    }
    window->chooseBlankLayout(layout, false, design.project, false, false, false, false);

    Designer designer(*document, number);
    design.compose(designer);

    QVariantMap description;
    description.insert(QStringLiteral("ProjectType"), design.project);
    document->setProjectDescription(description);

    const QString folder = design.matchedSet
                               ? QStringLiteral("%1/Matched Sets/%2").arg(root, design.folder)
                               : QStringLiteral("%1/Veltrin/%2/%3/%4")
                                     .arg(root, Controller::projectNameForType(design.project),
                                          design.sizeFolder, design.folder);
    QDir().mkpath(folder);
    const QString extension = LBDocument::docExtensionForLayout(document->dimensionInfo());
    const QString path = QStringLiteral("%1/%2.%3").arg(folder, design.name, extension);
    QDir(path).removeRecursively();
    platform::Error error;
    const QString type = LBDocument::documentTypeStringForExtension(extension);
    if (!document->saveToFile(path, type, platform::Document::SaveToOperation, &error)) {
        err() << "Cannot save " << path << ": " << error.description << Qt::endl;
        return false;
    }
    // The file previewer's links and the search metadata are for a user's own documents;
    // the chooser reads the previews themselves.
    QDir(path + QStringLiteral("/QuickLook")).removeRecursively();
    QFile::remove(path + QStringLiteral("/Spotlight"));
    err() << "Wrote " << QDir(root).relativeFilePath(path) << Qt::endl;
    return true;
}

// ---- The designs ----

// The sizes, named as the chooser names the folders of a sheet's size.
const QString addressSize = QStringLiteral("2.625x1 in");
const QString shippingSize = QStringLiteral("4x2 in");
const QString parcelSize = QStringLiteral("4x3.333333333 in");
const QString badgeSize = QStringLiteral("3.375x2.333333333 in");
const QString envelopeSize = QStringLiteral("9.5x4.125 in");
const QString letterSize = QStringLiteral("8.5x11 in");
const QString discSize = QStringLiteral("4.625x1.625 in");

// The contact's name over the contact's address.
QList<Run> addressBlock(const QFont& name, const QFont& address, const QColor& color = ink)
{
    return {field(QStringLiteral("First Last"), name, color), line(),
            field(QStringLiteral("Address"), address, color)};
}

QList<Run> senderBlock(const QFont& name, const QFont& address, const QColor& color = ink)
{
    return {field(QStringLiteral("My First Last"), name, color), line(),
            field(QStringLiteral("My Address"), address, color)};
}

// A small caption in spaced capitals.
QList<Run> caption(const QString& words, const QColor& color, double size = 6.5)
{
    return {text(words, font(sans, size, true, 1.2), color)};
}

// The designs of the matched set "Harbor": a serif name over two fine rules in one blue.
void harborRules(Designer& d, double x1, double x2, double y)
{
    d.rule(x1, x2, y, harbor, 1.25);
    d.rule(x1, x2, y + 3.5, harbor, 0.5);
}

QList<Design> designs()
{
    const QString everyday = QStringLiteral("Everyday");
    const QString shipping = QStringLiteral("Shipping");
    return {
        // ---- Address labels, 2.625 x 1 in (189 x 72) ----
        {QStringLiteral("Classic Address"), Controller::AddressLabelsProject, addressSize, everyday,
         false,
         [](Designer& d) {
             d.filledRect(QRectF(14, 16, 1.5, 40), slate);
             d.textBox(QRectF(22, 8, 155, 56), addressBlock(font(serif, 9.5, true), font(serif, 8)),
                       Align::Left, 1);
         }},
        {QStringLiteral("Modern Address"), Controller::AddressLabelsProject, addressSize, everyday,
         false,
         [](Designer& d) {
             d.filledRect(QRectF(12, 12, 4, 48), clay);
             d.textBox(QRectF(24, 8, 155, 56), addressBlock(font(sans, 9, true), font(sans, 7.5)),
                       Align::Left, 1);
         }},
        {QStringLiteral("Return Address"), Controller::AddressLabelsProject, addressSize, everyday,
         false,
         [](Designer& d) {
             d.textBox(QRectF(12, 8, 165, 50), senderBlock(font(serif, 9, true), font(serif, 7.5)),
                       Align::Center, 1);
             d.rule(80, 109, 62, moss, 0.75);
         }},

        // ---- Shipping labels, 4 x 2 in (288 x 144) ----
        {QStringLiteral("Shipping Label"), Controller::AddressLabelsProject, shippingSize, shipping,
         false,
         [](Designer& d) {
             d.textBox(QRectF(14, 10, 120, 10), caption(QStringLiteral("FROM"), slate));
             d.textBox(QRectF(14, 20, 200, 34), senderBlock(font(sans, 7.5, true), font(sans, 7)),
                       Align::Left, 0);
             d.rule(14, 274, 60, rule);
             d.textBox(QRectF(14, 66, 120, 10), caption(QStringLiteral("SHIP TO"), slate));
             d.textBox(QRectF(30, 78, 240, 58), addressBlock(font(sans, 11, true), font(sans, 10)),
                       Align::Left, 0);
         }},
        {QStringLiteral("Priority Shipping"), Controller::AddressLabelsProject, shippingSize,
         shipping, false,
         [](Designer& d) {
             d.filledRect(QRectF(12, 12, 264, 22), clay);
             d.textBox(QRectF(12, 16, 264, 16),
                       {text(QStringLiteral("PRIORITY"), font(sans, 9.5, true, 3), Qt::white)},
                       Align::Center);
             d.textBox(QRectF(18, 42, 252, 70), addressBlock(font(sans, 11, true), font(sans, 9.5)),
                       Align::Left, 1);
             d.postalCodeBarcode(QPointF(18, 118));
         }},

        // ---- Parcel label, 4 x 3 1/3 in (288 x 240) ----
        {QStringLiteral("Parcel Label"), Controller::AddressLabelsProject, parcelSize, shipping,
         false,
         [](Designer& d) {
             d.textBox(QRectF(16, 14, 120, 10), caption(QStringLiteral("FROM"), moss));
             d.textBox(QRectF(16, 25, 220, 36), senderBlock(font(sans, 8, true), font(sans, 7.5)),
                       Align::Left, 0);
             d.rule(16, 272, 68, moss, 1.5);
             d.textBox(QRectF(16, 76, 120, 10), caption(QStringLiteral("DELIVER TO"), moss));
             d.textBox(QRectF(34, 90, 236, 78),
                       addressBlock(font(sans, 13, true), font(sans, 11.5)), Align::Left, 0);
             d.rule(16, 272, 176, rule);
             d.textBox(QRectF(16, 184, 110, 10), caption(QStringLiteral("WEIGHT"), moss));
             d.rule(16, 120, 220, rule);
             d.textBox(QRectF(140, 184, 110, 10), caption(QStringLiteral("PIECES"), moss));
             d.rule(140, 200, 220, rule);
         }},

        // ---- Name badge, 3.375 x 2 1/3 in (243 x 168) ----
        {QStringLiteral("Name Badge"), Controller::AddressLabelsProject, badgeSize,
         QStringLiteral("Badges"), false,
         [](Designer& d) {
             d.filledRect(QRectF(12, 12, 219, 30), slate);
             d.textBox(
                 QRectF(12, 19, 219, 18),
                 {text(QStringLiteral("HELLO, MY NAME IS"), font(sans, 9, true, 2), Qt::white)},
                 Align::Center);
             d.textBox(QRectF(16, 52, 211, 44),
                       {field(QStringLiteral("First Name"), font(sans, 26, true))}, Align::Center,
                       1);
             d.textBox(QRectF(16, 96, 211, 18),
                       {field(QStringLiteral("Last Name"), font(sans, 12))}, Align::Center);
             d.rule(96, 147, 124, rule);
             d.textBox(QRectF(16, 132, 211, 18),
                       {field(QStringLiteral("Company"), font(sans, 9.5, true), slate)},
                       Align::Center);
         }},

        // ---- Envelopes, No. 10 (684 x 297) ----
        {QStringLiteral("Business Envelope"), Controller::EnvelopesProject, envelopeSize,
         QStringLiteral("Correspondence"), false,
         [](Designer& d) {
             d.textBox(QRectF(28, 26, 240, 60), senderBlock(font(serif, 10, true), font(serif, 9)),
                       Align::Left, 0);
             d.textBox(QRectF(300, 132, 330, 110),
                       addressBlock(font(serif, 12.5, true), font(serif, 12)), Align::Left, 0);
         }},
        {QStringLiteral("Accent Envelope"), Controller::EnvelopesProject, envelopeSize,
         QStringLiteral("Correspondence"), false,
         [](Designer& d) {
             d.filledRect(QRectF(28, 28, 4, 50), clay);
             d.textBox(QRectF(40, 26, 240, 60), senderBlock(font(sans, 9.5, true), font(sans, 8.5)),
                       Align::Left, 0);
             d.textBox(QRectF(300, 132, 330, 110),
                       addressBlock(font(sans, 12, true), font(sans, 11)), Align::Left, 0);
         }},

        // ---- Disc labels, 4.625 in (333) ----
        {QStringLiteral("Mix Disc"), Controller::DiscLabelsProject, discSize,
         QStringLiteral("Discs"), false,
         [](Designer& d) {
             const QPointF centre(166.5, 166.5);
             d.ring(centre, 78, clay, 1.5);
             d.ring(centre, 150, clay, 0.75);
             d.textBox(QRectF(66, 40, 201, 34),
                       {text(QStringLiteral("Disc Title"), font(serif, 22, true))}, Align::Center);
             d.textBox(QRectF(86, 74, 161, 16),
                       {text(QStringLiteral("Artist or collection"), font(serif, 10, false), clay)},
                       Align::Center);
             d.textBox(QRectF(86, 256, 161, 30),
                       {text(QStringLiteral("TRACKS 1–12"), font(sans, 7, true, 1.5), ink)},
                       Align::Center);
         }},
        {QStringLiteral("Archive Disc"), Controller::DiscLabelsProject, discSize,
         QStringLiteral("Discs"), false,
         [](Designer& d) {
             d.textBox(QRectF(86, 36, 161, 12), caption(QStringLiteral("ARCHIVE"), slate, 7),
                       Align::Center);
             d.textBox(QRectF(56, 50, 221, 30),
                       {text(QStringLiteral("Project Name"), font(sans, 18, true))}, Align::Center);
             d.rule(96, 237, 88, slate, 1);
             d.textBox(QRectF(76, 250, 90, 12), caption(QStringLiteral("DATE"), slate));
             d.rule(76, 160, 276, rule);
             d.textBox(QRectF(172, 250, 90, 12), caption(QStringLiteral("VOLUME"), slate));
             d.rule(172, 256, 276, rule);
         }},

        // ---- The matched set "Harbor": a label, an envelope and a letterhead ----
        {QStringLiteral("Harbor Label"), Controller::AddressLabelsProject, addressSize,
         QStringLiteral("Harbor"), true,
         [](Designer& d) {
             harborRules(d, 14, 175, 12);
             d.textBox(QRectF(14, 20, 161, 46),
                       addressBlock(font(serif, 9, true), font(serif, 7.5), ink), Align::Left, 1);
         }},
        {QStringLiteral("Harbor Envelope"), Controller::EnvelopesProject, envelopeSize,
         QStringLiteral("Harbor"), true,
         [](Designer& d) {
             harborRules(d, 28, 248, 24);
             d.textBox(QRectF(28, 34, 240, 60),
                       senderBlock(font(serif, 10, true, 0), font(serif, 9), harbor), Align::Left,
                       0);
             d.textBox(QRectF(300, 132, 330, 110),
                       addressBlock(font(serif, 12.5, true), font(serif, 12)), Align::Left, 0);
         }},
        {QStringLiteral("Harbor Letterhead"), Controller::LetterheadProject, letterSize,
         QStringLiteral("Harbor"), true,
         [](Designer& d) {
             const double right = d.size().width() - 54;
             d.textBox(QRectF(54, 44, 400, 30),
                       {field(QStringLiteral("My First Last"), font(serif, 20, true), harbor)});
             d.textBox(QRectF(54, 76, 400, 40),
                       {field(QStringLiteral("My Address"), font(serif, 9), ink)}, Align::Left, 0);
             harborRules(d, 54, right, 124);
             d.rule(54, right, d.size().height() - 48, harbor, 0.5);
         }},
    };
}

} // namespace

int main(int argc, char** argv)
{
    shots::TemporaryHome home(shots::TemporaryHome::ConfigAndData);
    QApplication application(argc, argv);
    if (argc != 2) {
        err() << "Usage: readydesigns <designs folder>" << Qt::endl;
        return 2;
    }
    LBAppController::registerDefaults();
    LBAppController::setLaunchDelay(0);
    LBAppController::initializeGlobalPaths();
    shots::setUpDesignWindows();
    LBAppController app;

    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir(root + QStringLiteral("/Veltrin")).removeRecursively();
    QDir(root + QStringLiteral("/Matched Sets")).removeRecursively();
    bool ok = true;
    const QList<Design> all = designs();
    for (int i = 0; i < all.size(); ++i)
        ok = writeDesign(all.at(i), i + 1, root) && ok;
    return ok ? 0 : 1;
}
