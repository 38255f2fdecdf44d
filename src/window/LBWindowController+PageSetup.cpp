// Page set-up: paper sizes from paper names and layouts, and the document's print settings
// fitted to its layout (paper, orientation and, for label printers, the printer).

#include "window/LBWindowController.h"

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "layouts/LBLayoutSheetController.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/Printers.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

namespace {

using Info = DimensionInfo;

QString dialogString(const char* key)
{
    return platform::LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
}

// Label kinds, by the layout's labelType, that lie across the sheet.
bool isTurned(qint64 labelType)
{
    static constexpr std::array<qint64, 8> turned = {
        Info::VerticalLabel,        Info::VerticalRoundedLabel, Info::VerticalEnvelope,
        Info::HorizontalLetterhead, Info::VerticalOtherLabel,   Info::VerticalOtherRoundedLabel,
        Info::VerticalOtherItem,    Info::HorizontalDiscLabel};
    return std::find(turned.begin(), turned.end(), labelType) != turned.end();
}

enum class SheetKind {
    LabelPrinter, // Seiko and Brother rolls: the printer is looked up
    DymoRoll,
    Envelope,
    Letterhead,
    Zebra,
    Plain, // label sheets and discs
};

SheetKind sheetKind(qint64 labelType, const QString& maker)
{
    const bool singleItem = Info::isEnvelopeType(labelType);
    if (singleItem && (maker == QLatin1String("Seiko") || maker == QLatin1String("Brother")))
        return SheetKind::LabelPrinter;
    if (singleItem && maker == QLatin1String("DYMO"))
        return SheetKind::DymoRoll;
    if (singleItem)
        return SheetKind::Envelope;
    if (Info::isLetterheadType(labelType))
        return SheetKind::Letterhead;
    if (maker == QLatin1String("Zebra"))
        return SheetKind::Zebra;
    return SheetKind::Plain;
}

// The type prefixes of the label printers of a maker.
QStringList printerTypePrefixes(const QString& maker)
{
    if (maker == QLatin1String("Seiko"))
        return {QStringLiteral("SII")};
    return {QStringLiteral("QL"), QStringLiteral("PT")};
}

// Points cut to whole numbers, as paper lists are compared.
QSize wholePoints(const QSizeF& size)
{
    return QSize(int(size.width()), int(size.height()));
}

// Points the label printer of the maker among the printers, and the paper of the
// printable size among its papers; false when no printer of the maker is there. A printer
// none of whose papers has that size keeps the paper set.
bool choosePrinterPaper(platform::PrintInfo& printInfo, const QVariantMap& layout,
                        const QString& maker, const QList<platform::Printers::Printer>& printers)
{
    const QStringList prefixes = printerTypePrefixes(maker);
    const auto printer = std::find_if(printers.begin(), printers.end(), [&](const auto& p) {
        return std::any_of(prefixes.begin(), prefixes.end(),
                           [&](const QString& prefix) { return p.type.startsWith(prefix); });
    });
    if (printer == printers.end())
        return false;
    printInfo.setPrinterName(printer->name);

    const double unit = Info::text(layout, Info::paperSize).startsWith(QLatin1String("Letter"))
                            ? LBLayoutSheetController::PointsPerInch
                            : LBLayoutSheetController::PointsPerMillimeter;
    const QSize target(int(Info::real(layout, Info::printableWidth) * unit),
                       int(Info::real(layout, Info::printableHeight) * unit));
    for (const QPageSize& paper : platform::Printers::paperSizes(printer->name)) {
        const QSize size = wholePoints(paper.size(QPageSize::Point));
        if (size == target || size.transposed() == target) {
            printInfo.setPaperName(paper.key());
            printInfo.setPaperSize(paper.size(QPageSize::Point));
            break;
        }
    }
    return true;
}

// Whether both layouts take the same printer and paper.
bool sameLabelPrinterLayout(const QVariantMap& one, const QVariantMap& other)
{
    for (const QString& key : {Info::labelType, Info::paperManufacturer, Info::paperSize,
                               Info::printableWidth, Info::printableHeight})
        if (one.value(key) != other.value(key))
            return false;
    return true;
}

} // namespace

QSizeF LBWindowController::pixelDimensionsForPaperName(const QString& name)
{
    return LBLayoutSheetController::pixelDimensionsForPaperName(name);
}

QSizeF LBWindowController::pixelDimensionsForPaper(const QVariantMap& layout)
{
    return LBLayoutSheetController::pixelDimensionsForPaper(layout);
}

void LBWindowController::initializePageSetup(bool forEnvelopeFeed)
{
    LBDocument* document = this->document();
    if (!document)
        return;
    const QVariantMap layout = document->dimensionInfo();
    const qint64 type = Info::integer(layout, Info::labelType);
    const QString maker = Info::text(layout, Info::paperManufacturer);
    const QSizeF label(Info::real(layout, Info::labelWidth), Info::real(layout, Info::labelHeight));
    // An envelope fed without automatic alignment lies on a whole sheet.
    const bool envelopeOnSheet = forEnvelopeFeed
                                 && !platform::UserDefaults::standardUserDefaults().boolForKey(
                                     QStringLiteral("Envelope Automatic Alignment"));

    QSizeF paper = pixelDimensionsForPaper(layout);
    if (envelopeOnSheet)
        paper = Info::text(layout, Info::paperSize).contains(QLatin1String("A4"))
                    ? QSizeF(595, 842)
                    : QSizeF(612, 792);
    const QSizeF portrait(std::min(paper.width(), paper.height()),
                          std::max(paper.width(), paper.height()));

    const SheetKind kind = sheetKind(type, maker);
    const bool turned = isTurned(type);
    QSizeF item;
    if (kind == SheetKind::LabelPrinter || kind == SheetKind::DymoRoll)
        item = label;
    else if (kind == SheetKind::Zebra)
        item = turned ? label.transposed() : label;
    else
        item = turned ? label : label.transposed();

    platform::PrintInfo printInfo = document->printInfo();
    switch (kind) {
    case SheetKind::Envelope: printInfo.setPaperBySize(envelopeOnSheet ? portrait : item); break;
    case SheetKind::Letterhead:
    case SheetKind::Plain: printInfo.setPaperBySize(portrait); break;
    case SheetKind::DymoRoll:
    case SheetKind::Zebra: printInfo.setPaperBySize(item); break;
    case SheetKind::LabelPrinter: printInfo.setPaperBySize(item); break;
    }

    bool turn = turned;
    if (kind == SheetKind::LabelPrinter)
        turn = (Info::text(layout, Info::orientation) == QLatin1String("Portrait"))
               != (type == Info::VerticalEnvelope);
    const bool special = kind == SheetKind::Envelope || kind == SheetKind::Letterhead
                         || kind == SheetKind::DymoRoll || kind == SheetKind::LabelPrinter
                         || Info::isDiscLabelType(type);
    using Orientation = platform::PrintInfo::Orientation;
    if (special)
        printInfo.setOrientation(turn ? Orientation::Portrait : Orientation::Landscape);
    else if (kind == SheetKind::Zebra)
        printInfo.setOrientation(turn ? Orientation::Landscape : Orientation::Portrait);

    document->ourSetPrintInfo(printInfo);
    if (kind == SheetKind::LabelPrinter)
        chooseLabelPrinter(layout, maker);
}

void LBWindowController::chooseLabelPrinter(const QVariantMap& layout, const QString& maker)
{
    // Meanwhile the label lies on paper of its own size, as where no such printer is set up.
    platform::Printers::listPrinters(
        this, [this, layout, maker](const QList<platform::Printers::Printer>& printers,
                                    const QString& trouble) {
            LBDocument* document = this->document();
            // (A layout applied since has its own print settings.)
            if (!document || !sameLabelPrinterLayout(document->dimensionInfo(), layout))
                return;
            if (!trouble.isEmpty()) {
                platform::Alert alert;
                alert.messageText = dialogString("The label printer could not be chosen.");
                alert.informativeText =
                    trouble + u' '
                    + dialogString("The labels are laid out on paper of their own size; choose "
                                   "the layout again once the server answers.");
                alert.buttons = {dialogString("OK")};
                alert.beginSheetModalForWindow(window());
                return;
            }
            platform::PrintInfo printInfo = document->printInfo();
            if (choosePrinterPaper(printInfo, layout, maker, printers))
                document->ourSetPrintInfo(printInfo);
        });
}
