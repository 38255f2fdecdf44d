#pragma once

// Label designs filled from a merge, the way a user's first designs are: one text box with a
// merge field, what the journeys through preview and export start from, and one barcode
// made from each record, what the barcodes' checks before Print… and Export… start from.

#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "merge/LBMergeServices.h"
#include "platform/core/UndoManager.h"
#include "platform/text/AttributedString.h"
#include "shapes/LBBarcodeImage.h"

#include <QFont>
#include <QVariantMap>

#include <memory>

// The box at (12, 12), 200 × 40, shows `shown` in DejaVu Sans 12 and merges `field`.
inline std::unique_ptr<LBDocument> designWithFieldBox(const QString& field, const QString& shown)
{
    auto design = std::make_unique<LBDocument>();
    platform::AttributedString text(
        shown, {{platform::FontAttributeName, QFont(QStringLiteral("DejaVu Sans"), 12)}});
    text.addAttribute(LBQFieldAttributeName, LBMergeServices::fieldAttributeForFieldString(field),
                      platform::Range(0, text.length()));
    auto box = std::make_shared<LBTextArea>();
    box->setContents(text);
    box->setBounds(QRectF(12, 12, 200, 40));
    design->undoManager()->beginUndoGrouping();
    design->insertGraphic(box, 0, 1);
    design->undoManager()->endUndoGrouping();
    return design;
}

// A barcode of that type made from the first imported column, its frame at (4, 2) at the
// barcode's own size, on labels of `layout` (DimensionInfo's values; the others as a new
// design has them). The design has no records yet.
inline std::unique_ptr<LBDocument> designWithRecordsBarcode(LBBarcodeType type,
                                                            const QVariantMap& layout)
{
    auto design = std::make_unique<LBDocument>();
    design->dimensionInfo().insert(layout);
    auto barcode = LBBarcodeImage::withBarcodeType(type);
    barcode->setBarcodeDataSource(LBBarcodeImage::ImportField);
    barcode->setImportFieldIndex(0);
    barcode->setBoundsNoOtherChanges(QRectF(QPointF(4, 2), barcode->barcodeImageSize()));
    design->undoManager()->beginUndoGrouping();
    design->insertGraphic(barcode, 0, 1);
    design->undoManager()->endUndoGrouping();
    return design;
}
