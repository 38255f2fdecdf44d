/*
 * Default answers for the host's non-pure methods. Each returns an empty string or std::nullopt,
 * so a host that does not override them gives empty format titles and no address block, treats the
 * page as the label, and shows no record pictures in barcodes.
 */
#include "canvas/CanvasHost.h"

#include "platform/text/AttributedString.h"

QString CanvasHost::dateStringForDate(const QDateTime&, qint64) const
{
    return QString();
}

QString CanvasHost::timeStringForDate(const QDateTime&, qint64) const
{
    return QString();
}

QString CanvasHost::phoneFormatStringAtIndex(qint64) const
{
    return QString();
}

std::optional<QRectF> CanvasHost::firstLabelRectForViewBounds(const QRectF&) const
{
    return std::nullopt;
}

std::optional<platform::AttributedString>
CanvasHost::preformattedAddressStringForFieldStr(const QString&, bool)
{
    return std::nullopt;
}

std::optional<LBBarcodeImage::RecordPictures>
CanvasHost::recordPicturesOfBarcode(const LBBarcodeImage&)
{
    return std::nullopt;
}
