// Applying a layout to the document: a template read with the chosen layout merged into
// it, or a layout alone, with the label kind, page size, orientation and print settings
// that go with it, the optional address boxes, and the quarter turn of a layout.

#include "window/LBWindowController.h"

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "layouts/LBPaperSizeController.h"
#include "platform/core/Error.h"
#include "platform/core/FileNames.h"
#include "platform/core/Strings.h"
#include "platform/core/UndoManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/Alert.h"
#include "platform/ui/PrintInfo.h"
#include "window/ApplicationServices.h"
#include "window/PreviewModeController.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

using Info = DimensionInfo;

bool isLabelPrinterMaker(const QString& maker)
{
    return maker == QLatin1String("DYMO") || maker == QLatin1String("Seiko")
           || maker == QLatin1String("Brother");
}

void setOrientation(LBDocument& doc, platform::PrintInfo::Orientation orientation)
{
    platform::PrintInfo info = doc.printInfo();
    info.setOrientation(orientation);
    doc.ourSetPrintInfo(info);
}

} // namespace

// ==== Templates ==========================================================================

qint64 LBWindowController::chooseLayout(const QString& path,
                                        const std::optional<QVariantMap>& layoutDict,
                                        bool createUntitledFile,
                                        const QPointF& offsetGraphicsByDelta, qint64 projectType)
{
    Q_UNUSED(projectType);
    LBDocument* doc = document();
    if (!doc)
        return 0;
    const QString file = QDir::cleanPath(path);
    const QString type = LBDocument::documentTypeStringForExtension(QFileInfo(file).suffix());
    platform::Error error;
    if (!doc->revertToSavedFromFile(file, type, &error)) {
        // A template that cannot be read changes nothing; the user learns which and why.
        platform::Alert alert;
        alert.messageText = platform::LocalizedString(
                                QStringLiteral("The document \u201c%1\u201d could not be opened."),
                                QStringLiteral("DialogStrings"))
                                .arg(platform::shownFileName(file));
        alert.informativeText = error.description;
        alert.beginSheetModalForWindow(doc->appropriateWindowForDocModalOperations());
        return 0;
    }

    qint64 labelType = Info::NoLabelType;
    bool showHelp = false;
    if (createUntitledFile) {
        if (layoutDict) {
            QVariantMap current = doc->dimensionInfo();
            QVariantMap chosen = *layoutDict;
            labelType = Info::designLabelType(Info::integer(current, Info::labelType),
                                              QFileInfo(file).completeBaseName());
            chosen.insert(Info::labelType, labelType);
            // A design's page is drawn as it lies: only a vertical envelope's page turns.
            setPageSizeAndOrientationForLayout(*layoutDict, chosen, labelType,
                                               Info::isEnvelopeType(labelType),
                                               labelType == Info::VerticalEnvelope, true);
            current.insert(chosen);
            doc->setDimensionInfo(current);
        }
        initializePageSetup(false);
        doc->forceSaveTemporaryFile();
        doc->setFileName(QString());
        // A design opened from a ready-made template is a new, untitled document; its window
        // must not go on showing the template's file name.
        doc->synchronizeWindowTitles();
        if (!platform::UserDefaults::standardUserDefaults().boolForKey(
                QStringLiteral("DisableSmartTemplateHelp")))
            showHelp = isSmartTemplate();
        if (!offsetGraphicsByDelta.isNull())
            this->offsetGraphicsByDelta(offsetGraphicsByDelta);
    }

    doc->setFileType(type);
    removeLayoutSheetController();
    scanGraphicsForContactFields();
    showOrHideColumnsAsNecessary(mode());
    const QVariantMap& layout = doc->dimensionInfo();
    if (!_foundDeliveryAddress && !_foundOtherContactField && !_foundActivityField
        && Info::isLabelSheetType(Info::integer(layout, Info::labelType)))
        setLabelRepeatCount(Info::integer(layout, Info::numRows)
                            * Info::integer(layout, Info::numColumns));
    if (mode() == PreviewMode)
        addQuarnLabelControls();
    zoomToFitNewLayout();
    _zoomToFitOnModeChange = true;
    doc->undoManager()->removeAllActions();
    if (showHelp)
        showSmartTemplateHelp();
    return labelType;
}

void LBWindowController::addQuarnLabelControls()
{
    if (_createController)
        _createController->addQuarnLabelControls(_previewView);
}

void LBWindowController::showSmartTemplateHelp()
{
    if (platform::UserDefaults::standardUserDefaults().boolForKey(
            QStringLiteral("DisableSmartTemplateHelp")))
        return;
    if (ApplicationServices* services = ApplicationServices::shared())
        services->showSmartTemplateHelp();
}

// ==== Blank layouts ======================================================================

void LBWindowController::chooseBlankLayout(const QVariantMap& layoutDict, bool includesLabelType,
                                           qint64 projectType, bool isVertical, bool isNewDocument,
                                           bool addDeliveryAddress, bool addReturnAddress)
{
    Q_UNUSED(projectType);
    LBDocument* doc = document();
    if (!doc)
        return;
    QVariantMap current = doc->dimensionInfo();
    const QVariantMap& layout = layoutDict;

    // A gap the new layout does not have must not survive from the old one when the new
    // layout gaps the other way.
    const bool newAcross = Info::real(layout, Info::hLabelSpace) != 0;
    const bool newDown = Info::real(layout, Info::vLabelSpace) != 0;
    const bool oldAcross = Info::real(current, Info::hLabelSpace) != 0;
    const bool oldDown = Info::real(current, Info::vLabelSpace) != 0;
    if (newAcross && !newDown && oldDown && !oldAcross)
        current.insert(Info::vLabelSpace, 0.0);
    else if (newDown && !newAcross && oldAcross && !oldDown)
        current.insert(Info::hLabelSpace, 0.0);
    current.insert(layout);

    const bool labelPrinter = isLabelPrinterMaker(Info::text(current, Info::paperManufacturer));
    qint64 labelType = Info::NoLabelType;
    bool envelope = false; // an envelope's page set-up (label-printer rolls too)
    bool isEnvelopeFile = false;
    bool swapPage = false;
    if (!includesLabelType) {
        // The kind the layout is, in the variant asked for.
        qint64 kind = Info::HorizontalLabel;
        const QString category = Info::text(layout, Info::category);
        if (category == QLatin1String("Envelopes") || labelPrinter) {
            kind = Info::HorizontalEnvelope;
            envelope = true;
            isEnvelopeFile = category == QLatin1String("Envelopes");
        } else if (category == QLatin1String("Letterhead")) {
            kind = Info::HorizontalLetterhead;
        } else if (category == QLatin1String("Disc Labels")) {
            kind = Info::HorizontalDiscLabel;
        } else if (Info::real(current, Info::cornerRadius) != 0) {
            kind = Info::HorizontalRoundedLabel;
        } else if (Info::real(current, Info::outerDiameter) != 0
                   || Info::real(current, Info::innerDiameter) != 0) {
            kind = Info::HorizontalEnvelope;
        }
        labelType = Info::typeVariant(kind, isVertical);
        // The page of a single item is turned for its vertical variant (a round item's is
        // a sheet's).
        swapPage =
            (envelope || Info::isLetterheadType(labelType) || Info::isDiscLabelType(labelType))
            && isVertical;
    } else {
        labelType = std::max<qint64>(Info::integer(current, Info::labelType), Info::NoLabelType);
        if (labelType == Info::NoLabelType)
            labelType = Info::HorizontalLabel;
        envelope = isEnvelopeFile = Info::isEnvelopeType(labelType);
        if (!Info::hasRoundedCorners(labelType))
            current.insert(Info::cornerRadius, 0.0);
    }
    current.insert(Info::labelType, labelType);
    setPageSizeAndOrientationForLayout(layout, current, labelType, envelope || labelPrinter,
                                       swapPage, !includesLabelType);
    doc->setDimensionInfo(current);

    if (isNewDocument && (addDeliveryAddress || addReturnAddress)) {
        const QString table = QStringLiteral("PreformattedAddressFields");
        const double labelWidth = Info::real(current, Info::labelWidth);
        const double labelHeight = Info::real(current, Info::labelHeight);
        // A merged address is often longer than the block that stands for it in design (a
        // company, a second street line, a country): the box makes the font of such an
        // address smaller until it fits, rather than cut its name off.
        const auto insertBox = [&](const QString& key, const auto& place, qint64 alignment) {
            const std::shared_ptr<LBTextArea> box =
                textObjForPreformattedFieldStr(platform::LocalizedString(key, table));
            if (!box)
                return;
            QSizeF text = box->contents() ? box->contents()->attributedString().size() : QSizeF();
            // The box lays its lines out with a margin at both ends that the bare text's
            // size leaves out: a fifth more is not room enough for a short block, whose
            // longest line would break (mid-word when it is one word). The width given is at
            // least what the box needs to hold every line whole.
            const double whole = box->requiredSize(LBTextArea::maxSize().width()).width();
            if (text.width() * 1.2 < whole)
                text.setWidth(whole / 1.2);
            box->setBoundsNoOtherChanges(place(text));
            box->setTextBlockHorizontalAlignment(alignment);
            box->setTextBlockVerticalAlignment(alignment);
            box->setTextResizeMask(LBTextArea::ReduceFont);
            doc->insertGraphic(box, 0, doc->selectedLayerIndex());
        };
        const double inset = addReturnAddress ? 4.0 : 10.0;
        insertBox(
            addReturnAddress && !isEnvelopeFile ? QStringLiteral("MyName")
                                                : QStringLiteral("Name+Company"),
            [&](const QSizeF& text) {
                // Centred on the label, as wide as the label less its inset (on a label
                // as high, too; on an envelope half again as high as the block, clear of
                // the return address): the merged addresses are longer than the field
                // names the block shows in design, and a box a fifth wider than those
                // broke real streets and cities mid-word and cut their first and last
                // lines off.
                const QSizeF size(labelWidth - inset, isEnvelopeFile ? std::min(labelHeight - inset,
                                                                                text.height() * 1.5)
                                                                     : labelHeight - inset);
                return QRectF(
                    QPointF((labelWidth - size.width()) / 2, (labelHeight - size.height()) / 2),
                    size);
            },
            1);
        if (isEnvelopeFile && addReturnAddress) {
            insertBox(
                QStringLiteral("MyName"),
                [&](const QSizeF& text) {
                    // The return address in the top-left corner, from there down and to the
                    // right. The block's two lines in design stand for the user's name and
                    // an address of up to four more; a box a fifth larger than those two
                    // broke the street and city, and, its text centred on the box, pushed
                    // the name above the envelope's top edge.
                    return QRectF(15, 15,
                                  std::max(text.width() * 1.2, std::min(200.0, labelWidth - 30)),
                                  std::min(labelHeight - 30, text.height() * 2.5));
                },
                0);
        }
    }

    initializePageSetup(false);
    removeLayoutSheetController();
    const QVariantMap& applied = doc->dimensionInfo();
    if (addReturnAddress && Info::isLabelSheetType(Info::integer(applied, Info::labelType)))
        setLabelRepeatCount(Info::integer(applied, Info::numRows)
                            * Info::integer(applied, Info::numColumns));
    // Entering design mode fits the page; a window already there fits it now.
    const bool wasInDesign = mode() == DesignMode;
    _zoomToFitOnModeChange = true;
    switchToDesignMode(this);
    if (wasInDesign)
        zoomToFitNewLayout();
    doc->setFileType(isEnvelopeFile                      ? LBDocument::EnvelopeDocumentType
                     : Info::isLetterheadType(labelType) ? LBDocument::PageDocumentType
                                                         : LBDocument::LabelDocumentType);
    doc->undoManager()->removeAllActions();
}

// ==== Page size, orientation and the quarter turn ========================================

void LBWindowController::setPageSizeAndOrientationForLayout(const QVariantMap& layout,
                                                            QVariantMap& newDimensionInfo,
                                                            qint64 cardType, bool isEnvelope,
                                                            bool swapPageDimensions,
                                                            bool swapVerticalDimensions)
{
    const bool isLetterhead = Info::isLetterheadType(cardType);
    const bool isDiscLabel = Info::isDiscLabelType(cardType);
    LBDocument* doc = document();
    QVariantMap& info = newDimensionInfo;
    const auto oneItem = [&] {
        info.insert(Info::numRows, qint64(1));
        info.insert(Info::numColumns, qint64(1));
        for (const QString& key : {Info::leftMargin, Info::topMargin, Info::hLabelSpace,
                                   Info::vLabelSpace, Info::cornerRadius})
            info.insert(key, 0.0);
    };

    double shortSide = 0, longSide = 0;
    if (isEnvelope || isLetterhead) {
        // The page is the item.
        oneItem();
        double width = Info::real(info, Info::labelWidth);
        double height = Info::real(info, Info::labelHeight);
        if (swapPageDimensions)
            std::swap(width, height);
        info.insert(Info::pageWidth, width);
        info.insert(Info::pageHeight, height);
    } else if (isDiscLabel) {
        // One disc sheet the size of the layout's paper.
        oneItem();
        QSizeF paper = pixelDimensionsForPaper(layout);
        if (swapPageDimensions)
            paper.transpose();
        info.insert(Info::pageWidth, paper.width());
        info.insert(Info::labelWidth, paper.width());
        info.insert(Info::pageHeight, paper.height());
        info.insert(Info::labelHeight, paper.height());
        info.insert(Info::rotateLabels,
                    swapPageDimensions ? QStringLiteral("YES") : QStringLiteral("NO"));
    } else {
        const QSizeF paper = pixelDimensionsForPaper(layout);
        shortSide = std::min(paper.width(), paper.height());
        longSide = std::max(paper.width(), paper.height());
    }

    using Orientation = platform::PrintInfo::Orientation;
    const bool across = Info::printsAcross(cardType, isEnvelope);
    if (doc)
        setOrientation(*doc, across ? Orientation::Landscape : Orientation::Portrait);
    // A sheet's page lies as it prints; an item's page is the item, a disc's the paper.
    if (!isEnvelope && !isLetterhead && !isDiscLabel) {
        info.insert(Info::pageWidth, across ? longSide : shortSide);
        info.insert(Info::pageHeight, across ? shortSide : longSide);
    }
    // The dictionary may not carry its card type yet: turn it as the card it becomes.
    if (Info::isVerticalType(cardType) && swapVerticalDimensions && !isDiscLabel)
        LBPaperSizeController::rotatePaperDict(info, true, cardType,
                                               LBPaperSizeController::PageKeys::Keep);
}

void LBWindowController::swapDimensionsInDict(QVariantMap& dict, bool toLandscapeOrientation)
{
    // The page keys are the caller's: it sets the page for the new orientation itself.
    LBPaperSizeController::rotatePaperDict(dict, toLandscapeOrientation,
                                           Info::integer(dict, Info::labelType),
                                           LBPaperSizeController::PageKeys::Keep);
}

void LBWindowController::offsetGraphicsByDelta(const QPointF& delta)
{
    LBDocument* doc = document();
    if (!doc)
        return;
    for (LBDocument::Page& page : doc->documentGraphics()) {
        for (LBDocument::Layer& layer : page) {
            for (const LBGraphicPtr& graphic : std::as_const(layer))
                graphic->setBoundsNoOtherChanges(graphic->bounds().translated(delta));
        }
    }
}

// ==== What the window answers without chooser, views or merge support ====================

void LBWindowController::setLabelRepeatCount(qint64 count)
{
    if (LBDocument* doc = document())
        doc->setLabelRepeatCount(count);
    setupForDocument();
}
