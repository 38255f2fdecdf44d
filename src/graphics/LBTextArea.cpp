// The text box: its text and how it is replaced, copying, colours, alignment, scaling of
// fonts and kerning, and the setters of its own attributes.

#include "graphics/LBTextArea.h"

#include "graphics/LBGradientFill.h"
#include "platform/text/ParagraphStyle.h"

#include <QFont>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

using platform::AttributedString;
using platform::ParagraphStyle;
using platform::Range;
using platform::TextStorage;

namespace {

// One attribute change: the value for a run (a null value removes the attribute).
struct AttributeChange
{
    // The run of characters the value covers, as reported by enumerateAttribute; the value is a
    // QFont, a kern number or a QColor, depending on the attribute being changed.
    Range range;
    QVariant value;
};

// Applies changes of one attribute to attributed text or a text storage.
template <typename Text>
void applyChanges(Text& text, const QString& name, const QList<AttributeChange>& changes)
{
    // Used for AttributedString. For a TextStorage, the plain overload below wins, because
    // overload resolution prefers a non-template with an exact match.
    for (const AttributeChange& change : changes)
        text.addAttribute(name, change.value, change.range);
}

// Changes are collected from a snapshot first and applied here afterwards, so no enumeration ever
// runs over text that is being edited. With no changes, nothing is begun, so the storage sees no
// empty editing pass.
void applyChanges(TextStorage& text, const QString& name, const QList<AttributeChange>& changes)
{
    if (changes.isEmpty())
        return;
    text.beginEditing();
    for (const AttributeChange& change : changes)
        text.addAttribute(name, change.value, change.range);
    text.endEditing();
}

// Rejects NaN, both infinities, zero and negatives. A factor of 0, for example, would otherwise
// set every font to 0 points.
bool usableFactor(double factor)
{
    return std::isfinite(factor) && factor > 0.0;
}

// Each font run, and each run without a font, gets a font at size × factor. For example, a
// 10-point font with factor 1.5 becomes 15 points. A run without a font gets the default font at
// 12 × 1.5 = 18 points. A font with no family keeps the default family but keeps its own size. A
// font given as 16 pixels is read as 16 points.
QList<AttributeChange> scaledFonts(const AttributedString& text, double factor)
{
    QList<AttributeChange> changes;
    if (text.isEmpty() || !usableFactor(factor))
        return changes;
    text.enumerateAttribute(platform::FontAttributeName, Range(0, text.length()),
                            [&](const QVariant& value, const Range& range, bool&) {
                                QFont font = AttributedString::defaultFont();
                                qreal size = 12.0;
                                if (value.metaType() == QMetaType::fromType<QFont>()) {
                                    const QFont stored = value.value<QFont>();
                                    if (!stored.family().isEmpty())
                                        font = stored;
                                    if (stored.pointSizeF() > 0)
                                        size = stored.pointSizeF();
                                    else if (stored.pixelSize() > 0)
                                        size = stored.pixelSize();
                                }
                                font.setPointSizeF(size * factor);
                                changes.append({range, font});
                            });
    return changes;
}

// Unlike font scaling, this only requires the factor to be finite, so zero and negative factors
// still scale kerning. For example, kern 2 with factor 1.5 becomes 3.
QList<AttributeChange> scaledKerning(const AttributedString& text, double factor,
                                     bool ignoreStandardKerning)
{
    QList<AttributeChange> changes;
    if (text.isEmpty() || !std::isfinite(factor))
        return changes;
    text.enumerateAttribute(platform::KernAttributeName, Range(0, text.length()),
                            [&](const QVariant& value, const Range& range, bool&) {
                                // A null value means the run has no kern attribute.
                                if (value.isNull()) {
                                    // Standard kerning: the font's own pair kerning.
                                    if (!ignoreStandardKerning)
                                        changes.append({range, factor});
                                    return;
                                }
                                // A kern of 0 turns pair kerning off; scaled, it must stay off, or scaling
                                // there and back would leave the text changed.
                                const double kern = value.toDouble();
                                if (kern != 0.0)
                                    changes.append({range, kern * factor});
                            });
    return changes;
}

// Any value that is not a ParagraphStyle counts as 0, including the null value of a run without a
// style. Natural alignment is 1 in right-to-left paragraphs and 0 otherwise. Every other alignment
// gives its enum value.
qint64 alignmentNumber(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<ParagraphStyle>())
        return 0;
    const auto style = value.value<ParagraphStyle>();
    if (style.alignment == ParagraphStyle::Alignment::Natural)
        return style.baseWritingDirection == ParagraphStyle::WritingDirection::RightToLeft ? 1 : 0;
    return qint64(style.alignment);
}

} // namespace

// The deadline is one second (1000 ms) from construction; contentsChanged() ignores edits until it
// expires or enableAutoResizeTimer() is called.
LBTextArea::LBTextArea()
    : _autoResizeEnablingDeadline(1000),
      _textGradientColor1(Qt::black),
      _textGradientColor2(Qt::white)
{
    // A new text box has no outline, and its reflection shows the whole box.
    _gFlags.drawsStroke = 0;
    _reflectionHeight = 1.0;
}

LBTextArea::~LBTextArea() = default;

// The static_cast treats the base class's copy as an LBTextArea, and then fills in the text box's
// own fields.
std::shared_ptr<LBGraphic> LBTextArea::copy() const
{
    std::shared_ptr<LBGraphic> graphic = LBGraphic::copy();
    copyTextAreaFields(static_cast<LBTextArea&>(*graphic));
    return graphic;
}

void LBTextArea::copyTextAreaFields(LBTextArea& copy) const
{
    // A copy never shares this box's storage. A different storage makes setContents copy the
    // attributed text into the copy's own storage, and no storage drops the copy's text.
    copy.setContents(_contents);
    copy.setTextResizeMask(_textResizeMask);
    copy.setTextBlockHorizontalAlignment(_horizontalAlignment);
    copy.setTextBlockVerticalAlignment(_verticalAlignment);
    copy.setPostnetBarcodeWidth(_postnetBarcodeWidth);
    copy.setTextBoxType(_textBoxType);
    copy.setLabelIndexForNewTextEditor(_labelIndexForNewTextEditor);
    copy.setEditedTextArray(_editedTextArray);
    copy.setTextIsLocked(_textIsLocked);
    copy.setAddressIndexArray(_addressIndexArray);
    copy.setDrawAddressPopup(_drawAddressPopup);
    copy.setIsCurved(_isCurved);
    copy.setIsSpiral(_isSpiral);
    copy.setDrawsOnInsideOfCurve(_drawsOnInsideOfCurve);
    copy.setCurveStartingAngle(_curveStartingAngle);
    copy.setSpiralRate(_spiralRate);
    // The gradient type is set before its colours and geometry. Each of those setters only updates
    // a gradient fill that already exists.
    copy.setTextGradientType(_textGradientType);
    copy.setTextGradientColor1(_textGradientColor1);
    copy.setTextGradientColor2(_textGradientColor2);
    copy.setTextGradientCenter(_textGradientCenter);
    copy.setTextGradientCenterSize(_textGradientCenterSize);
    copy.setTextGradientAngle(_textGradientAngle);
}

// --- The text ---

void LBTextArea::setContents(std::nullptr_t)
{
    // The old text is captured by value, so undo restores the text itself, not a storage that may
    // have been edited since.
    std::optional<AttributedString> old;
    if (_contents)
        old = _contents->attributedString();
    registerUndo([old](LBGraphic& g) {
        auto& box = static_cast<LBTextArea&>(g);
        if (old)
            box.setContents(*old);
        else
            box.setContents(nullptr);
    });
    // The observation, whose callback points at this box, is dropped before the storage itself.
    // The archive is cleared because an empty archive means there is none.
    _contentsObservation.reset();
    _contentsObserved = false;
    _contents.reset();
    _textArchive.clear();
    didChange();
}

void LBTextArea::setContents(const TextStoragePtr& storage)
{
    // Passing the box's own storage does nothing. Another storage is never adopted; only its
    // current text is copied in.
    if (!storage)
        setContents(nullptr);
    else if (storage != _contents)
        setContents(storage->attributedString());
}

void LBTextArea::setContents(const QString& text)
{
    // A null string drops the text. An empty but non-null string leaves an existing, empty storage
    // instead.
    if (text.isNull()) {
        setContents(nullptr);
        return;
    }
    prepareContentsReplacement();
    // Plain text takes the attributes the storage gives replaced text.
    _contents->replaceCharactersInRange(Range(0, _contents->length()), text);
    didChange();
}

void LBTextArea::setContents(const AttributedString& text)
{
    prepareContentsReplacement();
    _contents->replaceCharactersInRange(Range(0, _contents->length()), text);
    didChange();
}

void LBTextArea::setContentsForDrawing(const AttributedString& text)
{
    // The observation is dropped first, so the replaced storage's later edits no longer reach this
    // box. The new storage is never observed.
    _contentsObservation.reset();
    _contentsObserved = false;
    _contents = std::make_shared<TextStorage>(text);
    _textArchive.clear();
    clearCachedImage();
}

// Keeping the existing storage lets an attached editor, which shares it, see the new text in
// place.
void LBTextArea::prepareContentsReplacement()
{
    // The first text of a box undoes to empty text, not to none.
    AttributedString undoValue;
    if (_contents) {
        undoValue = _contents->attributedString();
    } else {
        // Only a storage made here gets the observation, which routes every later edit to
        // contentsChanged().
        _contents = std::make_shared<TextStorage>();
        _contentsObservation = _contents->observeEditing(
            [this](TextStorage&, const TextStorage::Edit&) { contentsChanged(); });
        _contentsObserved = true;
        _textArchive.clear();
    }
    // The undo action calls setContents again, which registers its own undo, so the replacement
    // can be redone.
    registerUndo([undoValue](LBGraphic& g) { static_cast<LBTextArea&>(g).setContents(undoValue); });
}

QVariant LBTextArea::coerceValueForContents(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString
        || value.metaType() == QMetaType::fromType<AttributedString>())
        return value;
    // For example, the number 3 becomes the attributed text "3" with no attributes. A null value
    // and a value that cannot be read as text both give a null QVariant.
    if (value.canConvert<QString>() && !value.isNull())
        return QVariant::fromValue(AttributedString(value.toString()));
    return QVariant();
}

void LBTextArea::contentsChanged()
{
    _textArchive.clear();
    didChange();
    // Once set, _enableAutoResizeTimer stays true, so after the first allowed edit the one-second
    // deadline is never checked again.
    if (!_autoResizeTextBox)
        return;
    // Typing right after a box was made (pasting, placing a text) must not resize it.
    if (!_enableAutoResizeTimer && !_autoResizeEnablingDeadline.hasExpired())
        return;
    _enableAutoResizeTimer = true;
    // A burst of edits resizes once, a moment after the last of them.
    if (!_autoResizeBoundsTimer) {
        // The timer is owned by the box and is the connection's context. Destroying the box
        // destroys the timer, which stops any pending timeout and drops the connection, so the
        // captured this is never called on a destroyed box.
        _autoResizeBoundsTimer = std::make_unique<QTimer>();
        _autoResizeBoundsTimer->setSingleShot(true);
        _autoResizeBoundsTimer->setInterval(100);
        QObject::connect(_autoResizeBoundsTimer.get(), &QTimer::timeout,
                         _autoResizeBoundsTimer.get(), [this] { autoResizeBounds(); });
    }
    // start() restarts a single-shot timer that is already running. Edits 50 ms apart therefore
    // keep pushing the resize back until 100 ms pass with no edit.
    _autoResizeBoundsTimer->start();
}

QColor LBTextArea::firstCharacterColor() const
{
    if (!hasText())
        return Qt::black;
    const QVariant value =
        _contents->attributedString().attribute(platform::ForegroundColorAttributeName, 0);
    if (value.typeId() != QMetaType::QColor || !value.value<QColor>().isValid())
        return Qt::black;
    QColor color = value.value<QColor>();
    // Text given the graphic's alpha shows its own colour at full strength. Colours keep
    // alpha in 16 bits, so "equal" allows for that rounding.
    if (color.alphaF() < 1.0f && std::abs(color.alphaF() - _graphicAlpha) < 1.0 / 65535)
        color.setAlphaF(1.0f);
    return color;
}

qint64 LBTextArea::textAlignment() const
{
    if (!hasText())
        return 0;
    const AttributedString& text = _contents->attributedString();
    std::optional<qint64> common;
    // The first run sets the common value. Any later run that differs ends the scan with -2. For
    // example, a left run followed by a centred run gives -2, and text whose runs are all
    // left-aligned gives 0.
    text.enumerateAttribute(platform::ParagraphStyleAttributeName, Range(0, text.length()),
                            [&](const QVariant& value, const Range&, bool& stop) {
                                const qint64 alignment = alignmentNumber(value);
                                if (!common) {
                                    common = alignment;
                                } else if (*common != alignment) {
                                    common = -2;
                                    stop = true;
                                }
                            });
    return common.value_or(0);
}

void LBTextArea::setGraphicAlpha(double alpha)
{
    // The text's colours take the opacity too; undoing puts the text back as it was (runs
    // without a colour of their own stay without one), after the opacity's own undo.
    if (hasText()) {
        // The undo action is registered before the base setter registers its own, so undo runs the
        // base's action first and this one last.
        const AttributedString old = _contents->attributedString();
        registerUndo([old](LBGraphic& g) { static_cast<LBTextArea&>(g).setContents(old); });
    }
    LBGraphic::setGraphicAlpha(alpha);
    // The text's colours take the new alpha directly. updateTextGradientFillColors() scales by
    // _graphicAlpha, so it runs after the base setter.
    applyAlphaToText(alpha);
    if (_textGradientFill)
        updateTextGradientFillColors();
    didChange();
}

void LBTextArea::applyAlphaToText(double alpha)
{
    if (!hasText())
        return;
    QList<AttributeChange> changes;
    // The text is copied before it is enumerated, and the changes are applied to the storage
    // afterwards.
    const AttributedString text = _contents->attributedString();
    text.enumerateAttribute(platform::ForegroundColorAttributeName, Range(0, text.length()),
                            [&](const QVariant& value, const Range& range, bool&) {
                                QColor color = value.typeId() == QMetaType::QColor
                                                       && value.value<QColor>().isValid()
                                                   ? value.value<QColor>()
                                                   : QColor(Qt::black);
                                // The alpha is replaced, not multiplied. With an alpha of 0.4, a
                                // red run stays red at 0.4, and a run without a colour becomes
                                // black at 0.4.
                                color.setAlphaF(float(alpha));
                                changes.append({range, color});
                            });
    applyChanges(*_contents, platform::ForegroundColorAttributeName, changes);
}

void LBTextArea::scaleOtherSettingsByFactor(double factor)
{
    if (!hasText() || !usableFactor(factor))
        return;
    // The inverse puts the text back exactly; scaling back by 1 / factor would leave
    // rounding in the font sizes.
    const AttributedString old = _contents->attributedString();
    registerUndo([old](LBGraphic& g) { static_cast<LBTextArea&>(g).setContents(old); });
    // Fonts and kerning change in one editing pass. ignoreStandardKerning keeps runs without a
    // kern as they are, so a resize never adds kerning that was not there.
    _contents->beginEditing();
    adjustFontSizeInString(*_contents, factor);
    adjustKerningInString(*_contents, factor, true);
    _contents->endEditing();
}

void LBTextArea::adjustFontSizeInString(AttributedString& string, double factor)
{
    applyChanges(string, platform::FontAttributeName, scaledFonts(string, factor));
}

void LBTextArea::adjustFontSizeInString(TextStorage& string, double factor)
{
    // The changes are computed from a snapshot of the storage's text and then applied to the
    // storage itself, in one editing pass.
    applyChanges(string, platform::FontAttributeName,
                 scaledFonts(string.attributedString(), factor));
}

void LBTextArea::adjustKerningInString(AttributedString& string, double factor,
                                       bool ignoreStandardKerning)
{
    applyChanges(string, platform::KernAttributeName,
                 scaledKerning(string, factor, ignoreStandardKerning));
}

void LBTextArea::adjustKerningInString(TextStorage& string, double factor,
                                       bool ignoreStandardKerning)
{
    applyChanges(string, platform::KernAttributeName,
                 scaledKerning(string.attributedString(), factor, ignoreStandardKerning));
}

// --- Size ---

void LBTextArea::setBounds(const QRectF& newBounds)
{
    QRectF rect = newBounds;
    // A width or height below 1 point, including a negative one, becomes 1 point. The rollover
    // entries are dropped because their field rectangles depend on the box's size.
    rect.setWidth(std::max(rect.width(), minSize().width()));
    rect.setHeight(std::max(rect.height(), minSize().height()));
    LBGraphic::setBounds(rect);
    resetFieldRolloverArray();
}

void LBTextArea::setZoomFactor(double zoomFactor)
{
    LBGraphic::setZoomFactor(zoomFactor);
    // Dropped for the same reason: the rollover entries hold rectangles that change with the
    // view's zoom.
    resetFieldRolloverArray();
}

void LBTextArea::makeNaturalSize()
{
    // Only shown text has a size of its own; a box or shape without text is squared as any
    // other graphic, rather than shrunk to the few points an empty text needs.
    if (!hasText()) {
        LBGraphic::makeNaturalSize();
        return;
    }
    const QRectF b = bounds();
    // The width limit is maxSize()'s 1,000,000 points, so lines break only where the text breaks
    // them. The top-left corner stays where it is, and setBounds applies the minimum size.
    setBounds(QRectF(b.topLeft(), requiredSize(maxSize().width())));
}

qint64 LBTextArea::knobMask() const
{
    // 255 has all eight low bits set.
    return _autoResizeTextBox ? 0 : 255;
}

// --- Fitting ---

void LBTextArea::setTextResizeMask(quint64 mask)
{
    // An unchanged mask returns early, so no redraw is requested.
    if (!changeValue(_textResizeMask, mask, &LBTextArea::setTextResizeMask))
        return;
    didChange();
}

void LBTextArea::removeMultipliers()
{
    // This is not undoable and does not redraw; records without an entry are measured again.
    _shrinkMultipliers.clear();
    _expandMultipliers.clear();
}

// --- Block alignment ---

void LBTextArea::setTextBlockHorizontalAlignment(qint64 alignment)
{
    // The value is recorded and the box redrawn even when the new value equals the old one.
    recordValue(_horizontalAlignment, alignment, &LBTextArea::setTextBlockHorizontalAlignment);
    didChange();
}

void LBTextArea::setTextBlockVerticalAlignment(qint64 alignment)
{
    recordValue(_verticalAlignment, alignment, &LBTextArea::setTextBlockVerticalAlignment);
    didChange();
}

QSizeF LBTextArea::blockAlignmentDelta() const
{
    // While both alignments are 0, a delta kept from an earlier drawing with other alignments is
    // ignored and never moves the text.
    if (_horizontalAlignment == 0 && _verticalAlignment == 0)
        return QSizeF(0.0, 0.0);
    return _blockAlignmentDelta;
}

// --- Paths ---

std::optional<platform::BezierPath> LBTextArea::shapeBezierPath() const
{
    const double width = strokeLineWidth();
    // The stroke is centred on the path, so half its width inside keeps it within the bounds. For
    // example, a 4-point stroke on a 100 × 50 box uses a 96 × 46 rectangle, and the stroke reaches
    // exactly to the bounds' edges.
    const double inset = width / 2.0;
    platform::BezierPath path =
        platform::BezierPath::withRect(bounds().adjusted(inset, inset, -inset, -inset));
    path.setLineWidth(width);
    applyDrawingDash(path);
    return path;
}

// --- Text gradient ---

double LBTextArea::textGradientCenterSize() const
{
    // The field starts at 0.0, so a box that never set a size reads as 0.01.
    return std::max(_textGradientCenterSize, 0.01);
}

void LBTextArea::setTextGradientType(qint64 type)
{
    if (!changeValue(_textGradientType, type, &LBTextArea::setTextGradientType))
        return;
    // NoTextGradient drops the gradient painter. Any other type only reshapes a painter that
    // already exists, using the current centre, size and angle.
    if (type == NoTextGradient)
        _textGradientFill.reset();
    else if (_textGradientFill)
        _textGradientFill->setGradientType(type, _textGradientCenter, textGradientCenterSize(),
                                           _textGradientAngle);
    didChange();
}

void LBTextArea::setTextGradientColor1(const QColor& color)
{
    if (!changeValue(_textGradientColor1, color, &LBTextArea::setTextGradientColor1))
        return;
    if (_textGradientFill)
        updateTextGradientFillColors();
    didChange();
}

void LBTextArea::setTextGradientColor2(const QColor& color)
{
    if (!changeValue(_textGradientColor2, color, &LBTextArea::setTextGradientColor2))
        return;
    // updateTextGradientFillColors() itself returns when there is no gradient painter.
    if (color.isValid())
        updateTextGradientFillColors();
    didChange();
}

void LBTextArea::setTextGradientCenter(double center)
{
    if (!changeValue(_textGradientCenter, center, &LBTextArea::setTextGradientCenter))
        return;
    if (_textGradientFill)
        _textGradientFill->setGradientType(_textGradientType, _textGradientCenter,
                                           textGradientCenterSize(), _textGradientAngle);
    didChange();
}

void LBTextArea::setTextGradientCenterSize(double size)
{
    // The size is clamped before it is compared. Setting 0 and then 0.005 therefore stores 0.01
    // once, and the second call changes nothing.
    size = std::max(size, 0.01);
    if (!changeValue(_textGradientCenterSize, size, &LBTextArea::setTextGradientCenterSize))
        return;
    if (_textGradientFill)
        _textGradientFill->setGradientType(_textGradientType, _textGradientCenter,
                                           textGradientCenterSize(), _textGradientAngle);
    didChange();
}

void LBTextArea::setTextGradientAngle(double angle)
{
    if (!changeValue(_textGradientAngle, angle, &LBTextArea::setTextGradientAngle))
        return;
    if (_textGradientFill)
        _textGradientFill->setGradientType(_textGradientType, _textGradientCenter,
                                           textGradientCenterSize(), _textGradientAngle);
    didChange();
}

void LBTextArea::updateTextGradientFillColors()
{
    if (!_textGradientFill)
        return;
    // The colour's own alpha is multiplied by the graphic's alpha. For example, 0.8 × 0.5 gives
    // 0.4. Invalid colours pass through unchanged.
    const auto withAlpha = [this](QColor color) {
        if (color.isValid())
            color.setAlphaF(float(color.alphaF() * _graphicAlpha));
        return color;
    };
    _textGradientFill->setStartColor(withAlpha(_textGradientColor1),
                                     withAlpha(_textGradientColor2));
}

// --- Curved and spiral text ---

void LBTextArea::setIsCurved(bool curved)
{
    // Like the other curve setters, this records the value for undo and redraws even when the
    // value is unchanged.
    recordValue(_isCurved, curved, &LBTextArea::setIsCurved);
    didChange();
}

void LBTextArea::setIsSpiral(bool spiral)
{
    recordValue(_isSpiral, spiral, &LBTextArea::setIsSpiral);
    didChange();
}

void LBTextArea::setDrawsOnInsideOfCurve(bool inside)
{
    recordValue(_drawsOnInsideOfCurve, inside, &LBTextArea::setDrawsOnInsideOfCurve);
    didChange();
}

void LBTextArea::setCurveStartingAngle(qint64 degrees)
{
    recordValue(_curveStartingAngle, degrees, &LBTextArea::setCurveStartingAngle);
    didChange();
}

void LBTextArea::setSpiralRate(double rate)
{
    recordValue(_spiralRate, rate, &LBTextArea::setSpiralRate);
    didChange();
}
