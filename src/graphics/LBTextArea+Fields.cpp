// Merge fields and their rollovers, text-box types with the address tab, per-label and
// per-contact edited text, and the address choice per contact.

#include "graphics/LBTextArea.h"

#include "graphics/LBFieldKeys.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/text/LayoutManager.h"
#include "platform/ui/Beep.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <limits>

using platform::AttributedString;
using platform::Range;

namespace {

// Keys of the entries in the per-label, per-contact and address arrays. An edited-text entry holds
// its text under EditedText and either a contact UID or a label index. An address entry holds an
// index and a contact UID. EditedTextArrayIndex names an entry's position in the payload of the
// saved-text notification.
const QString EditedTextKey = QStringLiteral("EditedText");
const QString EditedTextLabelIndexKey = QStringLiteral("EditedTextLabelIndex");
const QString EditedTextContactUIDKey = QStringLiteral("EditedTextContactUID");
const QString EditedTextArrayIndexKey = QStringLiteral("EditedTextArrayIndex");
const QString AddressIndexKey = QStringLiteral("AddressIndex");

// The field options that get a rollover on the canvas.
const QStringList FieldOptionKeys{
    LBFieldIdentityIndexKey,   LBCounterIncludeZerosKey,   LBFieldDateFormatIndexKey,
    LBFieldTimeFormatIndexKey, LBFieldPhoneFormatIndexKey,
};

// True only for a map or hash (a hash goes through toMap) that holds at least one of the rollover
// option keys; a null or any other value gives false.
bool hasFieldOptions(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap && value.typeId() != QMetaType::QVariantHash)
        return false;
    const QVariantMap options = value.toMap();
    return std::any_of(FieldOptionKeys.cbegin(), FieldOptionKeys.cend(),
                       [&](const QString& key) { return options.contains(key); });
}

} // namespace

// --- Merge fields ---

bool LBTextArea::containsFields() const
{
    if (!hasText())
        return false;
    const AttributedString& text = _contents->attributedString();
    // The enumeration stops at the first run whose field attribute is not null, so the answer is
    // true as soon as one character carries a field.
    bool found = false;
    text.enumerateAttribute(LBQFieldAttributeName, Range(0, text.length()),
                            [&](const QVariant& value, const Range&, bool& stop) {
                                if (!value.isNull())
                                    found = stop = true;
                            });
    return found;
}

QList<Range> LBTextArea::fieldsOverlappingRange(const Range& range) const
{
    return _contents ? fieldsOverlappingRange(_contents->attributedString(), range)
                     : QList<Range>();
}

// Each run is the attribute's full effective range within the whole text, so a field may start
// before range.location or end after range.end(). A negative location or length, or a location at
// or past the end of the text, gives an empty list.
QList<Range> LBTextArea::fieldsOverlappingRange(const AttributedString& text, const Range& range)
{
    QList<Range> fields;
    if (range.location < 0 || range.location >= text.length() || range.length < 0)
        return fields;
    const Range whole(0, text.length());
    const qsizetype end = range.end();
    qsizetype i = range.location;
    // A do-while, so a zero-length range still looks at the run under it. With a field at (5,6),
    // the range (7,0) finds (5,6), while (5,0) breaks at once and finds nothing.
    do {
        Range run;
        const QVariant value = text.attribute(LBQFieldAttributeName, i, &run, whole);
        // A range that ends where a field starts does not reach into it.
        if (run.location == end)
            break;
        if (!value.isNull())
            fields.append(run);
        // Jumps to the next run; the loop ends once past the range or the text.
        i = run.end();
    } while (i < end && i < text.length());
    return fields;
}

// The list is mutable and is kept between calls until resetFieldRolloverArray clears it. With no
// contents the answer is nullopt.
std::optional<QList<QVariantMap>> LBTextArea::fieldRolloverArray() const
{
    if (!_contents)
        return std::nullopt;
    // Only a non-empty list is reused, so a box whose fields carry no options measures again on
    // every call.
    if (_fieldRolloverArray && !_fieldRolloverArray->isEmpty())
        return _fieldRolloverArray;

    const QList<Range> fields = fieldsOverlappingRange(Range(0, _contents->length()));
    _fieldRolloverArray = QList<QVariantMap>();
    _fieldRolloverArray->reserve(fields.size());
    if (fields.isEmpty())
        return _fieldRolloverArray;

    // Laid out at the box's width with no height limit, so the rects cover every line of the
    // stored text.
    const SharedLayout layout(*_contents,
                              QSizeF(bounds().width(), std::numeric_limits<float>::max()));
    const AttributedString& text = _contents->attributedString();
    for (const Range& field : fields) {
        const QVariant options =
            text.attribute(LBQFieldAttributeName, field.location, nullptr, Range(0, text.length()));
        // Fields without any option key get no entry, so there can be fewer entries than fields.
        if (!hasFieldOptions(options))
            continue;
        QStringList rects;
        for (const QRectF& rect :
             layout.layoutManager().rectArrayForCharacterRange(field, layout.container()))
            rects.append(platform::stringFromRect(rect));
        _fieldRolloverArray->append({{LBRolloverFieldDictionaryKey, options.toMap()},
                                     {LBRolloverRectArrayKey, rects},
                                     {LBRolloverFieldRangeKey, platform::stringFromRange(field)}});
    }
    return _fieldRolloverArray;
}

// Starts from the stored-text entries and swaps only their rect arrays for rects in the text as
// the view shows it. When the view gives no shown text, the stored-text rects are returned
// unchanged.
std::optional<QList<QVariantMap>> LBTextArea::fieldRolloverArray(const CanvasView& view) const
{
    std::optional<QList<QVariantMap>> entries = fieldRolloverArray();
    if (!entries || entries->isEmpty())
        return entries;
    QList<std::pair<Range, qsizetype>> renamed;
    const std::unique_ptr<platform::TextStorage> shown = textAsShownIn(view, &renamed);
    if (!shown)
        return entries;
    const SharedLayout layout(*shown, QSizeF(bounds().width(), std::numeric_limits<float>::max()));
    for (QVariantMap& entry : *entries) {
        const Range field =
            platform::rangeFromString(entry.value(LBRolloverFieldRangeKey).toString());
        // Where the field lies in the shown text: moved by the names shown before it.
        qsizetype location = field.location;
        // Each renamed pair is a range of the stored text and the length shown for it. Only ranges
        // ending at or before the field's start move it. With a field at 20 and (5,6) shown as 10
        // characters, the field is looked for at 24, with its stored length.
        for (const auto& [range, length] : renamed) {
            if (range.end() <= field.location)
                location += length - range.length;
        }
        QStringList rects;
        for (const QRectF& rect : layout.layoutManager().rectArrayForCharacterRange(
                 Range(location, field.length), layout.container()))
            rects.append(platform::stringFromRect(rect));
        entry.insert(LBRolloverRectArrayKey, rects);
    }
    return entries;
}

void LBTextArea::resetFieldRolloverArray()
{
    // The next call to fieldRolloverArray builds the list again.
    _fieldRolloverArray.reset();
}

// --- Text-box type and address tab ---

void LBTextArea::setTextBoxType(qint64 type)
{
    // A positive type gets a localized caption: "Return Addr" for ReturnAddressBox, "Delivery
    // Addr" for any other positive type. Zero or below clears the caption.
    _textBoxType = type;
    _addressTabStr = type > 0 ? platform::LocalizedString(type == ReturnAddressBox
                                                              ? QStringLiteral("Return Addr")
                                                              : QStringLiteral("Delivery Addr"),
                                                          QStringLiteral("Miscellaneous"))
                              : QString();
}

AttributedString LBTextArea::tabCaption() const
{
    // The application font at 9 points, in a grey a third of full intensity.
    QFont font = QGuiApplication::font();
    font.setPointSizeF(9.0);
    return AttributedString(_addressTabStr, {{platform::FontAttributeName, font},
                                             {platform::ForegroundColorAttributeName,
                                              QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3)}});
}

QRectF LBTextArea::textTabBounds() const
{
    // Boxes without a type have no tab and give an empty rect.
    if (_textBoxType <= 0)
        return QRectF();
    const QRectF b = bounds();
    const QSizeF size = tabCaption().size();
    // The tab's bottom sits on the box's top edge, 4 in from its left, and it is 20 wider than the
    // caption. A 60×12 caption on a box at (100,200) gives (104,188,80,12).
    return QRectF(b.x() + 4.0, b.y() - size.height(), size.width() + 20.0, size.height());
}

QRectF LBTextArea::shadowDrawingBoundsWithHandles(bool withHandles) const
{
    QRectF rect = LBGraphic::shadowDrawingBoundsWithHandles(withHandles);
    // Only the bounds with handles grow upward by the tab's height to take in the tab.
    if (withHandles && _textBoxType > 0)
        rect.adjust(0.0, -textTabBounds().height(), 0.0, 0.0);
    return rect;
}

double LBTextArea::recipientTextHeight() const
{
    // Only delivery boxes report the stored recipient height; every other type gives 0.
    return _textBoxType == DeliveryAddressBox ? _recipientTextHeight : 0.0;
}

// --- Per-label and per-contact text ---

void LBTextArea::setEditedText(const std::optional<AttributedString>& text,
                               const QString& contactUID)
{
    // With a text, a new entry is always appended, even when one for the same label or contact
    // exists. It is keyed by the contact UID when that is not null, else by
    // _labelIndexForNewTextEditor, and position is its index. Without a text, the first existing
    // entry is looked up instead.
    std::optional<AttributedString> edited = text;
    qint64 position = -1;
    if (text) {
        QVariantMap entry{{EditedTextKey, QVariant::fromValue(*text)}};
        if (!contactUID.isNull())
            entry.insert(EditedTextContactUIDKey, contactUID);
        else
            entry.insert(EditedTextLabelIndexKey, _labelIndexForNewTextEditor);
        if (!_editedTextArray)
            _editedTextArray = EntryArray();
        _editedTextArray->append(entry);
        position = _editedTextArray->size() - 1;
    } else {
        edited = editedTextForLabelIndex(_labelIndexForNewTextEditor, contactUID, &position);
    }
    // The label index serves one call only.
    _labelIndexForNewTextEditor = -1;
    // Without a text there is nothing to edit: an announcement without one would make the
    // preview's editor write its result over some other label's entry.
    if (!edited)
        return;
    platform::NotificationCenter::defaultCenter().post(
        LBEditedTextSavedNotification, this,
        {{EditedTextKey, QVariant::fromValue(*edited)}, {EditedTextArrayIndexKey, position}});
}

void LBTextArea::updateEditedText(const AttributedString& text, qint64 atArrayIndex)
{
    // Without an array, or with an index out of range, nothing changes.
    if (!_editedTextArray || atArrayIndex < 0 || atArrayIndex >= _editedTextArray->size())
        return;
    QVariantMap entry = _editedTextArray->at(atArrayIndex);
    // An entry without a text beeps but is still given the new text.
    if (!entry.contains(EditedTextKey))
        platform::beep();
    entry.insert(EditedTextKey, QVariant::fromValue(text));
    (*_editedTextArray)[atArrayIndex] = entry;
}

// Returns the first matching entry: by contact UID when one is given, otherwise by label index.
// arrayIndex gets the match's position even when its value is not an AttributedString and nullopt
// is returned; it stays -1 when nothing matches.
std::optional<AttributedString> LBTextArea::editedTextForLabelIndex(qint64 labelIndex,
                                                                    const QString& contactUID,
                                                                    qint64* arrayIndex) const
{
    if (arrayIndex)
        *arrayIndex = -1;
    if (!_editedTextArray)
        return std::nullopt;
    for (qsizetype k = 0; k < _editedTextArray->size(); ++k) {
        const QVariantMap& entry = _editedTextArray->at(k);
        const bool matches =
            !contactUID.isNull()
                ? entry.contains(EditedTextContactUIDKey)
                      && entry.value(EditedTextContactUIDKey).toString() == contactUID
                : entry.contains(EditedTextLabelIndexKey)
                      && platform::intValue(entry.value(EditedTextLabelIndexKey)) == labelIndex;
        if (!matches)
            continue;
        if (arrayIndex)
            *arrayIndex = k;
        const QVariant value = entry.value(EditedTextKey);
        if (value.metaType() != QMetaType::fromType<AttributedString>())
            return std::nullopt;
        return value.value<AttributedString>();
    }
    return std::nullopt;
}

void LBTextArea::setAddressIndex(qint64 addressIndex, const QString& contactUID)
{
    // Replaces the first entry with the same contact UID, else appends. Calls through here keep at
    // most one entry per UID.
    const QVariantMap entry{{AddressIndexKey, addressIndex}, {EditedTextContactUIDKey, contactUID}};
    if (!_addressIndexArray)
        _addressIndexArray = EntryArray();
    for (QVariantMap& existing : *_addressIndexArray) {
        if (existing.value(EditedTextContactUIDKey).toString() == contactUID
            && existing.contains(EditedTextContactUIDKey)) {
            existing = entry;
            return;
        }
    }
    _addressIndexArray->append(entry);
}

// The address index of the first entry with this UID, or -1 with arrayIndex -1 when there is none.
qint64 LBTextArea::addressIndexForContactUID(const QString& contactUID, qint64* arrayIndex) const
{
    if (arrayIndex)
        *arrayIndex = -1;
    if (!_addressIndexArray)
        return -1;
    for (qsizetype k = 0; k < _addressIndexArray->size(); ++k) {
        const QVariantMap& entry = _addressIndexArray->at(k);
        if (!entry.contains(EditedTextContactUIDKey)
            || entry.value(EditedTextContactUIDKey).toString() != contactUID)
            continue;
        if (arrayIndex)
            *arrayIndex = k;
        return platform::intValue(entry.value(AddressIndexKey));
    }
    return -1;
}
