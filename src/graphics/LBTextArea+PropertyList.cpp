// The text area's keys of the graphic property list.

#include "graphics/LBTextArea.h"

#include "graphics/GraphicDictionary.h"
#include "platform/core/Archive.h"

using platform::AttributedString;

namespace {

// The prefix of the text gradient's geometry keys ("TextGradientAngle", ...).
const QString textGradientPrefix = QStringLiteral("Text");

// Same entries, same order, as the list type the writer takes.
QVariantList variantList(const LBTextArea::EntryArray& entries)
{
    QVariantList list;
    for (const QVariantMap& entry : entries)
        list.append(entry);
    return list;
}

// The entries of a stored per-label or per-contact array; entries that are not
// dictionaries are passed over.
std::optional<LBTextArea::EntryArray> entryArray(const GraphicDictionaryReader& reader,
                                                 const QString& key)
{
    // No array under the key gives nullopt, and the caller keeps its current array.
    const std::optional<QVariantList> list = reader.archivedArray(key);
    if (!list)
        return std::nullopt;
    LBTextArea::EntryArray entries;
    for (qsizetype i = 0; i < list->size(); ++i) {
        // Only QVariantMap entries are kept, so a hash is skipped too and the entries after a
        // skipped one move down by one position.
        if (list->at(i).typeId() == QMetaType::QVariantMap)
            entries.append(list->at(i).toMap());
        else
            reader.logSkipped(key, QStringLiteral("entry %1 is not a dictionary").arg(i));
    }
    return entries;
}

} // namespace

// A non-empty cache is returned without looking at _contents. _contents must exist here;
// writePropertyList checks it first.
QByteArray LBTextArea::textArchive() const
{
    if (!_textArchive.isEmpty())
        return _textArchive;
    QByteArray archive =
        platform::Archive::archivedDataWithAttributedString(_contents->attributedString());
    // Only a text whose every edit is heard of can be known to be unchanged later.
    if (_contentsObserved)
        _textArchive = archive;
    return archive;
}

void LBTextArea::writePropertyList(GraphicDictionaryWriter& w) const
{
    // The base graphic's keys are written first.
    LBGraphic::writePropertyList(w);
    // An empty text is written too: a shape holding one still carries text.
    if (_contents)
        w.setArchivedAttributedString(QStringLiteral("Text"), textArchive());
    w.setInteger(QStringLiteral("TextResizeMask"), qint64(_textResizeMask));
    w.setInteger(QStringLiteral("HorizontalAlignment"), _horizontalAlignment);
    w.setInteger(QStringLiteral("VerticalAlignment"), _verticalAlignment);
    w.setInteger(QStringLiteral("TextBoxType"), _textBoxType);
    // An array that exists but is empty is still written as an empty list; a missing one is left
    // out.
    if (_editedTextArray)
        w.setArchivedArray(QStringLiteral("EditedTextArray"), variantList(*_editedTextArray));
    if (_addressIndexArray)
        w.setArchivedArray(QStringLiteral("AddressIndexArray"), variantList(*_addressIndexArray));
    w.setBool(QStringLiteral("TextIsCurved"), _isCurved);
    w.setBool(QStringLiteral("TextIsSpiral"), _isSpiral);
    w.setBool(QStringLiteral("TextDrawsOnInsideOfCurve"), _drawsOnInsideOfCurve);
    w.setInteger(QStringLiteral("TextCurveStartingAngle"), _curveStartingAngle);
    w.setReal6(QStringLiteral("TextSpiralRate"), _spiralRate);
    w.setInteger(QStringLiteral("TextGradientType"), _textGradientType);
    w.setColor(QStringLiteral("TextGradientColor1"), _textGradientColor1);
    w.setColor(QStringLiteral("TextGradientColor2"), _textGradientColor2);
    w.setGradientGeometry(textGradientPrefix, _textGradientAngle, _textGradientCenter,
                          textGradientCenterSize());
}

void LBTextArea::loadPropertyListRepresentation(const GraphicDictionary& dictionary,
                                                PictureReading pictures)
{
    // The base loads first, so the fill type, fill colours and gradient fields that the older-box
    // conversion below reads are already set.
    LBGraphic::loadPropertyListRepresentation(dictionary, pictures);
    const GraphicDictionaryReader r(dictionary, graphicType());

    // Each key changes the box only when the reader yields a value, so absent keys keep the
    // current state. A stored 0 is applied, since only the optional's presence is tested.
    if (const auto text = r.attributedString(QStringLiteral("Text")))
        setContents(*text);
    if (const auto mask = r.intValue(QStringLiteral("TextResizeMask")))
        setTextResizeMask(quint64(*mask));
    if (const auto alignment = r.intValue(QStringLiteral("HorizontalAlignment")))
        _horizontalAlignment = *alignment;
    if (const auto alignment = r.intValue(QStringLiteral("VerticalAlignment")))
        _verticalAlignment = *alignment;
    if (const auto type = r.intValue(QStringLiteral("TextBoxType")))
        setTextBoxType(*type);
    if (auto entries = entryArray(r, QStringLiteral("EditedTextArray")))
        _editedTextArray = std::move(entries);
    if (auto entries = entryArray(r, QStringLiteral("AddressIndexArray")))
        _addressIndexArray = std::move(entries);
    if (const auto curved = r.boolValue(QStringLiteral("TextIsCurved")))
        setIsCurved(*curved);
    if (const auto spiral = r.boolValue(QStringLiteral("TextIsSpiral")))
        setIsSpiral(*spiral);
    if (const auto inside = r.boolValue(QStringLiteral("TextDrawsOnInsideOfCurve")))
        setDrawsOnInsideOfCurve(*inside);
    if (const auto angle = r.intValue(QStringLiteral("TextCurveStartingAngle")))
        _curveStartingAngle = *angle;
    if (const auto rate = r.floatValue(QStringLiteral("TextSpiralRate")))
        _spiralRate = *rate;

    // The gradient's other values count only when its type is stored.
    if (const auto type = r.integerValue(QStringLiteral("TextGradientType"))) {
        setTextGradientType(*type);
        if (const auto color = r.color(QStringLiteral("TextGradientColor1")))
            setTextGradientColor1(*color);
        if (const auto color = r.color(QStringLiteral("TextGradientColor2")))
            setTextGradientColor2(*color);
        const GradientGeometry gradient = r.gradientGeometry(textGradientPrefix);
        if (gradient.center)
            setTextGradientCenter(*gradient.center);
        if (gradient.centerSize)
            setTextGradientCenterSize(*gradient.centerSize);
        if (gradient.angle)
            setTextGradientAngle(*gradient.angle);
        // A stored gradient type means the older-box conversion below does not apply.
        return;
    }
    // Only text boxes are converted.
    if (!isTextBox())
        return;

    // A text box from before text gradients: its gradient fill was its text's gradient,
    // and its background colour its fill.
    const qint64 type = fillType();
    // The gradient moves to the text: fill colour becomes the first colour and _fillColor1 the
    // second. The box's own fill is switched off through the flags directly rather than through
    // setFillType.
    if (isGradientFill(type)) {
        setTextGradientType(type);
        setTextGradientAngle(_gradientAngle);
        setTextGradientCenter(_gradientCenter);
        setTextGradientCenterSize(_gradientCenterSize);
        setTextGradientColor1(_fillColor);
        setTextGradientColor2(_fillColor1);
        _gFlags.fillType = NoFill;
    }
    // The old background colour becomes the fill colour. The fill type becomes a colour fill only
    // when DrawsBackgroundColor is stored as true, so a converted gradient box without it keeps no
    // fill.
    if (const auto background = r.color(QStringLiteral("TextBackgroundColor")))
        setFillColor(*background);
    if (r.boolValue(QStringLiteral("DrawsBackgroundColor")).value_or(false))
        setFillType(ColorFill);
}
