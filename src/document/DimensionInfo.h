#pragma once

// The layout dictionary (a document's dimensionInfo): the sheet a design is printed on,
// in points. Its keys, the defaults of a new document, and the readers every user of it
// goes through: a value may be a number or a text holding one (a layout read from a file
// or the catalogue), so each reader takes the leading number of a text, and a missing key
// reads as 0 or an empty text.

#include <QSizeF>
#include <QString>
#include <QVariantMap>

class DimensionInfo
{
public:
    DimensionInfo() = delete;

    // --- Keys ---
    static inline const QString documentType = QStringLiteral("documentType");
    static inline const QString category = QStringLiteral("category");
    static inline const QString paperManufacturer = QStringLiteral("paperManufacturer");
    static inline const QString paperCode = QStringLiteral("paperCode");
    static inline const QString description = QStringLiteral("description");
    static inline const QString paperSize = QStringLiteral("paperSize");
    static inline const QString pageWidth = QStringLiteral("pageWidth");
    static inline const QString pageHeight = QStringLiteral("pageHeight");
    static inline const QString labelType = QStringLiteral("labelType");
    static inline const QString models = QStringLiteral("models");
    static inline const QString startLabel = QStringLiteral("startLabel");
    static inline const QString labelDirection = QStringLiteral("labelDirection");
    static inline const QString labelWidth = QStringLiteral("labelWidth");
    static inline const QString labelHeight = QStringLiteral("labelHeight");
    static inline const QString numRows = QStringLiteral("numRows");
    static inline const QString numColumns = QStringLiteral("numColumns");
    static inline const QString topMargin = QStringLiteral("topMargin");
    static inline const QString leftMargin = QStringLiteral("leftMargin");
    static inline const QString hLabelSpace = QStringLiteral("hLabelSpace");
    static inline const QString vLabelSpace = QStringLiteral("vLabelSpace");
    static inline const QString cornerRadius = QStringLiteral("cornerRadius");
    static inline const QString innerDiameter = QStringLiteral("innerDiameter");
    static inline const QString outerDiameter = QStringLiteral("outerDiameter");
    static inline const QString isPageSpread = QStringLiteral("isPageSpread");
    static inline const QString rotateLabels = QStringLiteral("rotateLabels");
    static inline const QString orientation = QStringLiteral("orientation");
    static inline const QString printableWidth = QStringLiteral("printableWidth");
    static inline const QString printableHeight = QStringLiteral("printableHeight");
    static inline const QString labels = QStringLiteral("labels");

    // `documentType`: what the design is, as stored. On a label sheet the design is one label,
    // drawn in each cell of the grid; a page without margins is printed as a sheet is, from
    // its edges (no page margins, its start label read), but the design fills it. Any other
    // value makes the design the whole page, printed within the page margins.
    enum DocumentType : qint64 {
        LabelSheetDocument = 1,
        MarginlessPageDocument = 2,
    };
    // Printed from the page's edges, with a start label: the two kinds above.
    static constexpr bool isSheetDocumentType(qint64 documentType)
    {
        return documentType == LabelSheetDocument || documentType == MarginlessPageDocument;
    }

    // `labelDirection` value that fills the cells column by column; any other value fills
    // them row by row.
    static constexpr qint64 ColumnByColumn = 2;

    // `labelType`: the kind of label or item the layout holds, as stored. Kinds come in
    // pairs: the odd code is the horizontal variant, the even code the vertical one.
    enum LabelType : qint64 {
        NoLabelType = 0,
        HorizontalLabel = 1,
        VerticalLabel = 2,
        HorizontalRoundedLabel = 3,
        VerticalRoundedLabel = 4,
        // Single items fed one at a time: envelopes, roll-printer labels, round items.
        HorizontalEnvelope = 5,
        VerticalEnvelope = 6,
        // Letterhead and other full-page items.
        HorizontalLetterhead = 7,
        VerticalLetterhead = 8,
        // Further kinds the catalogue assigns.
        HorizontalOtherLabel = 9,
        VerticalOtherLabel = 10,
        HorizontalOtherRoundedLabel = 11,
        VerticalOtherRoundedLabel = 12,
        HorizontalOtherItem = 13,
        VerticalOtherItem = 14,
        HorizontalDiscLabel = 17,
        VerticalDiscLabel = 18,
        // Never stored: what a layout for a roll label printer counts as, by its
        // `paperManufacturer`.
        BrotherRollLabel = 97,
        SeikoRollLabel = 98,
        DymoRollLabel = 99,
    };

    // Whether labels of that `labelType` have rounded corners: only these kinds keep a
    // `cornerRadius`; a sheet of any other kind has square corners (radius 0).
    static constexpr bool hasRoundedCorners(qint64 labelType)
    {
        return labelType == HorizontalRoundedLabel || labelType == VerticalRoundedLabel
               || labelType == HorizontalOtherRoundedLabel
               || labelType == VerticalOtherRoundedLabel;
    }
    // The horizontal and the vertical variant of a stored kind (odd and even codes); no type
    // and the roll labels are neither.
    static constexpr bool isStoredKind(qint64 labelType)
    {
        return (labelType >= HorizontalLabel && labelType <= VerticalOtherItem)
               || labelType == HorizontalDiscLabel || labelType == VerticalDiscLabel;
    }
    static constexpr bool isHorizontalType(qint64 labelType)
    {
        return isStoredKind(labelType) && labelType % 2 == 1;
    }
    static constexpr bool isVerticalType(qint64 labelType)
    {
        return isStoredKind(labelType) && labelType % 2 == 0;
    }
    // The variant of a stored kind's pair that is vertical, or horizontal, as asked; a code
    // that is no stored kind stays as it is.
    static constexpr qint64 typeVariant(qint64 labelType, bool vertical)
    {
        if (!isStoredKind(labelType))
            return labelType;
        const qint64 horizontal = isVerticalType(labelType) ? labelType - 1 : labelType;
        return vertical ? horizontal + 1 : horizontal;
    }
    static constexpr bool isEnvelopeType(qint64 labelType)
    {
        return labelType == HorizontalEnvelope || labelType == VerticalEnvelope;
    }
    static constexpr bool isLetterheadType(qint64 labelType)
    {
        return labelType == HorizontalLetterhead || labelType == VerticalLetterhead;
    }
    static constexpr bool isDiscLabelType(qint64 labelType)
    {
        return labelType == HorizontalDiscLabel || labelType == VerticalDiscLabel;
    }
    static constexpr bool isRollLabelType(qint64 labelType)
    {
        return labelType >= BrotherRollLabel && labelType <= DymoRollLabel;
    }
    // Sheets of labels in a grid, as opposed to single items, pages and discs.
    static constexpr bool isLabelSheetType(qint64 labelType)
    {
        return labelType < HorizontalEnvelope || isRollLabelType(labelType);
    }

    // --- Orientation: which way a layout lies, and when it turns ---
    // Whether the paper of a stored kind stands upright (portrait) as the layout panes show
    // it: a label sheet or letterhead in its horizontal variant (its labels or its page run
    // across an upright sheet), an envelope or a disc sheet in its vertical one. Every other
    // variant, and a code that is no stored kind, lies across (landscape).
    static constexpr bool isUprightType(qint64 labelType)
    {
        return isEnvelopeType(labelType) || isDiscLabelType(labelType)
                   ? isVerticalType(labelType)
                   : isHorizontalType(labelType);
    }
    // Whether a change of kind turns the layout a quarter: the paper comes to lie the other
    // way. Disc sheets keep their layout whichever way they lie, and codes that are no stored
    // kind have no way to turn from.
    static constexpr bool turnsBetween(qint64 oldLabelType, qint64 newLabelType)
    {
        const auto turning = [](qint64 type) {
            return isStoredKind(type) && !isDiscLabelType(type);
        };
        return turning(oldLabelType) && turning(newLabelType)
               && isUprightType(oldLabelType) != isUprightType(newLabelType);
    }
    // Whether a layout applied to a document prints across (landscape): an item fed one at a
    // time (an envelope, a roll label) in its horizontal variant, anything else in its
    // vertical one.
    static constexpr bool printsAcross(qint64 labelType, bool fedAsItem)
    {
        return fedAsItem ? !isVerticalType(labelType) : isVerticalType(labelType);
    }
    // The kind a ready-made design's layout stands for: letterhead designs numbered #011 to
    // #015 are of the horizontal kind (an upright page) whatever their layout says.
    static qint64 designLabelType(qint64 labelType, const QString& designName);

    // --- Bounds ---
    // The most rows or columns a sheet may have, its longest side in points (200 inches),
    // and the most times a record may repeat (a full sheet of the most labels). A layout
    // or repeat count past these, read from a document or a catalogue, is refused: a sheet
    // of 10^9 x 10^9 labels is no sheet, and its counts would overflow.
    static constexpr qint64 MaxRowsOrColumns = 1000;
    static constexpr double MaxPageSide = 14400.0;
    static constexpr qint64 MaxRepeatCount = MaxRowsOrColumns * MaxRowsOrColumns;
    // Which value of the layout is past the bounds ("numRows is above 1000"); empty when
    // none is.
    static QString faultOfBounds(const QVariantMap& info);

    // --- Readers ---
    // The whole-number value under the key (a real is cut toward zero); 0 when missing.
    static qint64 integer(const QVariantMap& info, const QString& key);
    // The value under the key in single precision, widened; 0 when missing.
    static double real(const QVariantMap& info, const QString& key);
    // The text under the key (a number as its text); empty when missing.
    static QString text(const QVariantMap& info, const QString& key);

    // The 20 keys of a new document's layout: a sheet of 5 x 2 labels of 3.5 by 2 inches
    // on paper of the given size.
    static QVariantMap defaults(const QSizeF& pageSize);

    // Where a label of the sheet lies in the grid, rows and columns counted from 0.
    struct Cell
    {
        qint64 row = 0;
        qint64 column = 0;
        bool operator==(const Cell&) const = default;
    };
    // The cell of label `labelNumber` (counted from 1, as `startLabel` is) in the fill
    // order of `labelDirection`: down each of the `numRows` rows of a column, then on to
    // the next column, or along each of the `numColumns` columns of a row, then down. A
    // grid without rows or columns puts every label in the first cell.
    static Cell cellOfLabel(const QVariantMap& info, qint64 labelNumber);
};
