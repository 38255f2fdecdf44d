/*
 * Implements the layout dictionary's readers, the defaults of a new layout, the grid cell a label
 * number falls in, and the bounds check. The cell and bounds computations read values only through
 * integer() and real(), so missing or textual values are handled in one place.
 */
#include "document/DimensionInfo.h"

#include "platform/core/TextForms.h"

#include <cmath>

qint64 DimensionInfo::integer(const QVariantMap& info, const QString& key)
{
    return platform::integerValue(info.value(key));
}

double DimensionInfo::real(const QVariantMap& info, const QString& key)
{
    return platform::floatValue(info.value(key));
}

QString DimensionInfo::text(const QVariantMap& info, const QString& key)
{
    const QVariant value = info.value(key);
    // Only texts and numbers become text; any other stored type, such as a list, reads as empty.
    if (value.typeId() == QMetaType::QString || platform::isNumberType(value.typeId()))
        return value.toString();
    return QStringLiteral("");
}

QVariantMap DimensionInfo::defaults(const QSizeF& pageSize)
{
    return {
        {documentType, qint64(LabelSheetDocument)},
        {paperManufacturer, QStringLiteral("Quarn")},
        {paperCode, QStringLiteral("0")},
        {paperSize, QStringLiteral("Letter")},
        {pageWidth, pageSize.width()},
        {pageHeight, pageSize.height()},
        {labelType, HorizontalLabel},
        {startLabel, qint64(1)},
        {labelDirection, qint64(1)},
        {labelWidth, 252.0},
        {labelHeight, 144.0},
        {numRows, qint64(5)},
        {numColumns, qint64(2)},
        {topMargin, 36.0},
        {leftMargin, 54.0},
        {hLabelSpace, 0.0},
        {vLabelSpace, 0.0},
        {cornerRadius, 0.0},
        {innerDiameter, 0.0},
        {outerDiameter, 0.0},
    };
}

DimensionInfo::Cell DimensionInfo::cellOfLabel(const QVariantMap& info, qint64 labelNumber)
{
    // Label numbers count from 1, and 0 or a negative number lands in the first cell. Example:
    // label 7 on a 5 x 2 sheet filled column by column is index 6, giving row 6 % 5 = 1 and column
    // 6 / 5 = 1.
    const qint64 index = qMax<qint64>(0, labelNumber - 1);
    if (integer(info, labelDirection) == ColumnByColumn) {
        const qint64 rows = integer(info, numRows);
        // A count of 0 or less would divide by zero, so the first cell is returned instead.
        return rows > 0 ? Cell{index % rows, index / rows} : Cell{};
    }
    const qint64 columns = integer(info, numColumns);
    // Row by row, index 6 with 2 columns gives row 3, column 0.
    return columns > 0 ? Cell{index / columns, index % columns} : Cell{};
}

qint64 DimensionInfo::designLabelType(qint64 labelType, const QString& designName)
{
    if (labelType != VerticalLetterhead)
        return labelType;
    // Only the end of the name is compared, case-sensitively.
    for (const char* number : {"#011", "#012", "#013", "#014", "#015"}) {
        if (designName.endsWith(QLatin1String(number)))
            return HorizontalLetterhead;
    }
    return labelType;
}

QString DimensionInfo::faultOfBounds(const QVariantMap& info)
{
    // Rows are checked before columns, then width before height; only the first fault found is
    // reported.
    for (const QString& key : {numRows, numColumns}) {
        if (integer(info, key) > MaxRowsOrColumns)
            return QStringLiteral("%1 is above %2").arg(key).arg(MaxRowsOrColumns);
    }
    for (const QString& key : {pageWidth, pageHeight}) {
        // (Not a number is past every bound too.)
        if (!(std::abs(real(info, key)) <= MaxPageSide))
            return QStringLiteral("%1 is not within %2 points").arg(key).arg(MaxPageSide);
    }
    return QString();
}
