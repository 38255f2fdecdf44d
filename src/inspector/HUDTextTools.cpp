/*
 * Reads and changes the font, colour, paragraph and kerning attributes of attributed text, and
 * converts letter case. Most setters run their edit through changeAttributes. It snapshots the
 * range's attributes, performs the edit inside one editing batch, and registers an undo that puts
 * the snapshot back only if something changed. Because that undo goes through changeAttributes
 * again, it registers its own redo. Readers such as fontFamilyName, alignmentForText and
 * getParagraphValuesForText walk attribute runs and report either the common value or a mixed
 * marker. Paragraph edits first widen the range to whole paragraphs, then give each
 * paragraph-style run its own edited copy of its style.
 */
#include "inspector/HUDTextTools.h"

#include "platform/core/UndoManager.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FontManager.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/TextView.h"

#include <QPointer>
#include <cmath>

#include <memory>

using platform::AttributedString;
using platform::ParagraphStyle;
using platform::Range;
using platform::TextStorage;

namespace {

platform::FontManager& fontManager()
{
    return platform::FontManager::sharedFontManager();
}

// A missing attribute or a value of another type reads as the default font.
QFont fontOf(const QVariant& value)
{
    return HUDTextTools::fontFromAttribute(value);
}

double pointSize(const QFont& font)
{
    return platform::FontManager::pointSizeOfFont(font);
}

QString familyOf(const QFont& font)
{
    return platform::FontManager::familyOfFont(font);
}

ParagraphStyle styleOf(const QVariant& value)
{
    // A run with no paragraph style, or a value of another type, reads as the default paragraph
    // style.
    return value.metaType() == QMetaType::fromType<ParagraphStyle>()
               ? value.value<ParagraphStyle>()
               : ParagraphStyle::defaultParagraphStyle();
}

// Puts the attributes of `saved` back over the range it was taken from, recording the
// attributes replaced for redo.
void restoreAttributes(const std::weak_ptr<const void>& lifetime, TextStorage* text,
                       qsizetype location, const AttributedString& saved,
                       platform::UndoManager* undoManager)
{
    // The token expires when the storage is destroyed; the undo then does nothing instead of
    // touching freed text.
    if (lifetime.expired())
        return;
    const Range range(location, saved.length());
    if (range.end() > text->length())
        return; // the characters changed since: nothing to put back onto
    // Going back through changeAttributes records the attributes being replaced, so the undo
    // becomes redoable. If the manager is gone, the pointer passed in is null and no redo is
    // registered.
    HUDTextTools::changeAttributes(*text, range, undoManager, [&] {
        // setAttributes replaces a run's whole attribute set, so attributes added since the
        // snapshot are dropped rather than merged.
        saved.enumerateAttributesInRange(
            Range(0, saved.length()), [&](const QVariantMap& attributes, const Range& run, bool&) {
                text->setAttributes(attributes, Range(location + run.location, run.length));
            });
    });
}

} // namespace

std::optional<QFont> HUDTextTools::fontFamilyName(QString* family, QString* faceName, double* size,
                                                  const AttributedString& forText)
{
    // The strings start null and are only turned into empty ones at the end, so text with no runs
    // reports an empty family and face, size 0 and no font.
    QString f, face;
    double s = 0;
    std::optional<QFont> font;
    bool first = true;
    forText.enumerateAttribute(platform::FontAttributeName, Range(0, forText.length()),
                               [&](const QVariant& value, const Range&, bool& stop) {
                                   const QFont runFont = fontOf(value);
                                   const QString runFamily = familyOf(runFont);
                                   const QString runFace = fontManager().faceNameForFont(runFont);
                                   const double runSize = pointSize(runFont);
                                   // The first run sets the candidates that every later run is
                                   // compared against.
                                   if (first) {
                                       f = runFamily;
                                       face = runFace;
                                       s = runSize;
                                       font = runFont;
                                       first = false;
                                       return;
                                   }
                                   // A differing family or face becomes an empty string and a
                                   // differing size becomes 0. For example, Helvetica 12 followed
                                   // by Helvetica 14 reports the family Helvetica, size 0 and no
                                   // font.
                                   if (runFamily != f)
                                       f = QStringLiteral("");
                                   if (runFace != face)
                                       face = QStringLiteral("");
                                   if (runSize != s)
                                       s = 0;
                                   // A font is returned only when every run seen so far has
                                   // exactly the first run's font.
                                   if (font && runFont != *font)
                                       font.reset();
                                   // Once the family, face and size are all mixed, no later run
                                   // can change them, so the walk stops.
                                   if (f.isEmpty() && face.isEmpty() && s == 0)
                                       stop = true;
                               });
    if (family)
        *family = f.isNull() ? QStringLiteral("") : f;
    if (faceName)
        *faceName = face.isNull() ? QStringLiteral("") : face;
    if (size)
        *size = s;
    return font;
}

qint64 HUDTextTools::alignmentForText(const AttributedString& text, const Range& selectedRange)
{
    const qsizetype length = text.length();
    if (length == 0)
        return Mixed;
    // A caret at or past the end reads the last character instead: with length 10 and a selection
    // at (10, 0), the index is 9.
    qsizetype index = selectedRange.location >= length ? length - 1 : selectedRange.location;
    index = std::max<qsizetype>(index, 0);
    const qsizetype end = selectedRange.end();
    qint64 common = Mixed;
    bool first = true;
    // The character at the selection's end is included when it exists, so a caret still reads the
    // style of the paragraph it sits in.
    while (index <= end && index < length) {
        Range run;
        const ParagraphStyle style =
            styleOf(text.attribute(platform::ParagraphStyleAttributeName, index, &run));
        qint64 alignment = qint64(style.alignment);
        // A natural alignment is resolved by writing direction to Right or Left, so it compares
        // equal to the same explicit alignment.
        if (style.alignment == ParagraphStyle::Alignment::Natural)
            alignment = style.baseWritingDirection == ParagraphStyle::WritingDirection::RightToLeft
                            ? Right
                            : Left;
        if (first) {
            common = alignment;
            first = false;
        } else if (alignment != common) {
            return Mixed;
        }
        // The walk jumps to the end of the run but always moves forward by at least one character.
        index = std::max(run.end(), index + 1);
    }
    return common;
}

void HUDTextTools::changeAttributes(TextStorage& text, const Range& range,
                                    platform::UndoManager* undoManager,
                                    const std::function<void()>& change)
{
    // Clamping keeps the snapshot and the later comparison inside the text.
    const Range clipped = range.clampedTo(text.length());
    const AttributedString saved = text.attributedString().attributedSubstringFromRange(clipped);
    // The edit happens in one batch, so observers of the storage see a single change.
    text.beginEditing();
    change();
    text.endEditing();
    // Only a real change is recorded: a step that changes nothing would be a dead undo.
    if (!undoManager || !undoManager->isUndoRegistrationEnabled()
        || text.attributedString().attributedSubstringFromRange(clipped) == saved)
        return;
    // Only a weak token and a raw pointer are kept. restoreAttributes checks the token before it
    // uses the pointer.
    const std::weak_ptr<const void> lifetime = text.lifetime();
    TextStorage* storage = &text;
    const qsizetype location = clipped.location;
    // The QPointer turns null if the manager is destroyed before the undo runs, and then the
    // restore registers no redo.
    QPointer<platform::UndoManager> manager(undoManager);
    undoManager->registerUndo(storage, [lifetime, storage, location, saved, manager] {
        restoreAttributes(lifetime, storage, location, saved, manager);
    });
}

QFont HUDTextTools::fontFromAttribute(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QFont>() ? value.value<QFont>()
                                                            : AttributedString::defaultFont();
}

QFont HUDTextTools::fontAtIndex(const AttributedString& text, qsizetype index)
{
    return fontOf(text.attribute(platform::FontAttributeName, index));
}

void HUDTextTools::setFontForText(TextStorage& text, const Range& inRange,
                                  const std::optional<QFont>& toFont,
                                  platform::UndoManager* undoManager)
{
    // An empty font removes the attribute, so the text reads as the default font through
    // fontFromAttribute.
    changeAttributes(text, inRange, undoManager, [&] {
        if (toFont)
            text.addAttribute(platform::FontAttributeName, QVariant::fromValue(*toFont), inRange);
        else
            text.removeAttribute(platform::FontAttributeName, inRange);
    });
}

QFont HUDTextTools::convertFont(const QFont& font, const QString& toFamily, const QString& toFace,
                                double toSize)
{
    QFont converted = font;
    // An empty family or face and a size of 0 mean "keep", which matches the mixed values
    // fontFamilyName reports. A field left mixed therefore keeps each run's own value.
    if (!toFamily.isEmpty())
        converted = fontManager().convertFontToFamily(converted, toFamily);
    if (!toFace.isEmpty())
        converted = fontManager().convertFontToFace(converted, toFace);
    if (toSize != 0)
        converted = fontManager().convertFontToSize(converted, toSize);
    return converted;
}

QFont HUDTextTools::convertFontsInText(TextStorage& text, const Range& inRange,
                                       const std::function<QFont(const QFont&)>& convert,
                                       platform::UndoManager* undoManager)
{
    const Range range = inRange.clampedTo(text.length());
    changeAttributes(text, range, undoManager, [&] {
        // Runs first, then the changes: a change joins neighbouring runs.
        QList<QPair<Range, QFont>> runs;
        text.attributedString().enumerateAttribute(
            platform::FontAttributeName, range,
            [&](const QVariant& value, const Range& run, bool&) {
                runs.append({run, fontOf(value)});
            });
        for (const auto& [run, font] : runs)
            text.addAttribute(platform::FontAttributeName, QVariant::fromValue(convert(font)), run);
    });
    // Returns the font now at the start of the range, which shows the converted result of the
    // first run.
    return fontAtIndex(text.attributedString(), range.location);
}

void HUDTextTools::setColorForText(TextStorage& text, const Range& inRange, const QColor& toColor,
                                   bool setBackgroundColor, platform::UndoManager* undoManager)
{
    // Background colour uses this literal attribute name; foreground colour uses the platform's
    // constant.
    const QString name = setBackgroundColor ? QStringLiteral("BackgroundColor")
                                            : platform::ForegroundColorAttributeName;
    changeAttributes(text, inRange, undoManager, [&] {
        // An invalid QColor removes the colour, so the text falls back to its default.
        if (toColor.isValid())
            text.addAttribute(name, toColor, inRange);
        else
            text.removeAttribute(name, inRange);
    });
}

Range HUDTextTools::paragraphRangeForRange(const AttributedString& text, const Range& range)
{
    // Empty text gives the empty range at 0, which setAlignmentForText takes as nothing to do.
    if (text.length() == 0)
        return Range(0, 0);
    const Range first = text.paragraphRange(std::min(range.location, text.length() - 1));
    const qsizetype lastIndex =
        range.isEmpty() ? range.location : std::min(range.end() - 1, text.length() - 1);
    const Range last = text.paragraphRange(std::max<qsizetype>(lastIndex, 0));
    return Range::unionRange(first, last);
}

namespace {

// Each paragraph-style run of the range gets its own style, changed by `edit`.
void editParagraphStyles(TextStorage& text, const Range& range,
                         const std::function<void(ParagraphStyle&)>& edit)
{
    // Runs are collected first and changed afterwards, since a change can join neighbouring runs.
    // Each run edits its own copy, so the style properties `edit` leaves alone stay as they were
    // per run.
    QList<QPair<Range, ParagraphStyle>> runs;
    text.attributedString().enumerateAttribute(platform::ParagraphStyleAttributeName, range,
                                               [&](const QVariant& value, const Range& run, bool&) {
                                                   runs.append({run, styleOf(value)});
                                               });
    for (auto& [run, style] : runs) {
        edit(style);
        text.addAttribute(platform::ParagraphStyleAttributeName, QVariant::fromValue(style), run);
    }
}

} // namespace

void HUDTextTools::setAlignmentForText(TextStorage& text, const Range& range, qint64 alignment,
                                       platform::UndoManager* undoManager)
{
    const Range paragraphs = paragraphRangeForRange(text.attributedString(), range);
    if (paragraphs.isEmpty())
        return;
    changeAttributes(text, paragraphs, undoManager, [&] {
        editParagraphStyles(text, paragraphs, [alignment](ParagraphStyle& style) {
            // The number is cast straight to the enum; callers pass one of the alignment values.
            style.alignment = ParagraphStyle::Alignment(alignment);
        });
    });
}

void HUDTextTools::adjustKerning(int direction, TextStorage& forText, const Range& range)
{
    // An empty or out-of-text range changes nothing.
    const Range clipped = range.clampedTo(forText.length());
    if (clipped.isEmpty())
        return;
    QList<QPair<Range, double>> changes;
    forText.attributedString().enumerateAttribute(
        platform::KernAttributeName, clipped, [&](const QVariant& value, const Range& run, bool&) {
            // The step is the point size of the font at the run's start divided by 72, so a
            // 12-point run moves by 1/6 point for each call.
            double step = pointSize(fontAtIndex(forText.attributedString(), run.location)) / 72.0;
            if (direction < 0)
                step = -step;
            const double old = value.isValid() ? value.toDouble() : 0.0;
            const double kern = old + step;
            // A run with no kern attribute is always recorded, so it gets an explicit value even
            // when the step is 0.
            if (kern != old || !value.isValid())
                changes.append({run, kern});
        });
    // All kern changes go into one editing batch; this function registers no undo step itself.
    forText.beginEditing();
    for (const auto& [run, kern] : changes)
        forText.addAttribute(platform::KernAttributeName, kern, run);
    forText.endEditing();
}

HUDTextTools::ParagraphValues HUDTextTools::getParagraphValuesForText(const AttributedString& text,
                                                                      const Range& selectedRange)
{
    ParagraphValues result;
    const Range range = selectedRange.clampedTo(text.length());
    // An empty or out-of-text selection returns the default-constructed values.
    if (range.isEmpty())
        return result;
    bool first = true;
    text.enumerateAttribute(
        platform::ParagraphStyleAttributeName, range,
        [&](const QVariant& value, const Range&, bool&) {
            // A run with no paragraph style counts as line multiple 1 and 0 for the other four
            // values.
            std::array<double, 5> values{1.0, 0.0, 0.0, 0.0, 0.0};
            if (value.metaType() == QMetaType::fromType<ParagraphStyle>()) {
                const auto style = value.value<ParagraphStyle>();
                // A line-height multiple of 0 is reported as 1.
                values = {style.lineHeightMultiple == 0 ? 1.0 : double(style.lineHeightMultiple),
                          double(style.lineSpacing), double(style.paragraphSpacing),
                          double(style.firstLineHeadIndent), double(style.headIndent)};
            }
            if (first) {
                result.values = values;
                first = false;
                return;
            }
            // Each value that differs from the first run's is flagged mixed, while result.values
            // keeps the first run's numbers.
            for (size_t i = 0; i < values.size(); ++i)
                if (values[i] != result.values[i])
                    result.mixed[i] = true;
        });
    return result;
}

void HUDTextTools::typoFieldActionForText(TextStorage& text, const Range& range,
                                          ParagraphField field, double value,
                                          platform::UndoManager* undoManager)
{
    // The emptiness test uses the clamped range; the paragraphs are then taken from the range as
    // given.
    if (range.clampedTo(text.length()).isEmpty())
        return;
    const Range paragraphs = paragraphRangeForRange(text.attributedString(), range);
    changeAttributes(text, paragraphs, undoManager, [&] {
        editParagraphStyles(text, paragraphs, [field, value](ParagraphStyle& style) {
            switch (field) {
            // Each call sets exactly one of the five style values, the one the edited field stands
            // for, on every paragraph run.
            case LineMultiple: style.lineHeightMultiple = value; break;
            case LineSpacing: style.lineSpacing = value; break;
            case SpaceAfter: style.paragraphSpacing = value; break;
            case Indent1: style.firstLineHeadIndent = value; break;
            case Indent2: style.headIndent = value; break;
            }
        });
    });
}

QString HUDTextTools::convertCase(const QString& string, int toCase)
{
    // -1 makes the text lower case and 1 upper case; any other value gives title case.
    if (toCase == -1)
        return string.toLower();
    if (toCase == 1)
        return string.toUpper();
    QString result;
    result.reserve(string.size());
    bool inWord = false;
    for (qsizetype i = 0; i < string.size(); ++i) {
        const QChar c = string.at(i);
        // A letter after an apostrophe inside a word ("don't") stays in the word.
        const bool wordCharacter =
            c.isLetterOrNumber() || (inWord && (c == QLatin1Char('\'') || c == QChar(0x2019)));
        if (c.isLetter())
            result += inWord ? QString(c).toLower() : QString(c).toUpper();
        else
            result += c;
        inWord = wordCharacter;
    }
    return result;
}

void HUDTextTools::forceCaseInText(TextStorage& text, platform::TextView* textView,
                                   const Range& selectedRange, int toCase)
{
    const Range range = selectedRange.clampedTo(text.length());
    if (range.isEmpty())
        return;
    // The snapshot keeps the runs, so the converted text can be given the same attributes run by
    // run.
    const AttributedString original = text.attributedString().attributedSubstringFromRange(range);
    const QString converted = convertCase(original.string(), toCase);
    AttributedString result;
    original.enumerateAttributesInRange(
        Range(0, original.length()), [&](const QVariantMap& attributes, const Range& run, bool&) {
            // Whole-string conversion keeps the runs' places unless it changed the length
            // (a letter that turns into two); then each run is converted by itself.
            const QString piece =
                converted.size() == original.length()
                    ? converted.mid(run.location, run.length)
                    : convertCase(original.string().mid(run.location, run.length), toCase);
            result.appendAttributedString(AttributedString(piece, attributes));
        });
    // When conversion changes nothing, no edit is made, so no undo step and no change are
    // recorded.
    if (result == original)
        return;
    if (textView) {
        // The replacement goes through the view as a user edit. The selection is reset to the new
        // text's length only if the view accepted it.
        if (textView->replaceCharactersAsUser(range, result))
            textView->setSelectedRange(Range(range.location, result.length()));
        return;
    }
    // Without a view, the storage is changed directly, and this function registers no undo.
    text.replaceCharactersInRange(range, result);
}

quint64 HUDTextTools::contactFieldRule(ContactSwitches& s, int sender)
{
    // The enum's order is the index into both `s` and contactFieldBits.
    enum { LeftSide, RightSide, TopSide, BottomSide, ReduceFont, IncreaseFont, IncreaseSpacing };
    constexpr int on = 1, off = 0;
    // A sender outside the switches changes nothing and gives the empty mask.
    if (sender < 0 || sender >= int(s.size()))
        return 0;
    // A -1 in the sender's slot is taken as on.
    if (s[sender] == -1)
        s[sender] = on;
    const bool senderOn = s[sender] == on;
    // Turning a side on turns all three font and spacing switches off.
    if (senderOn && (sender == LeftSide || sender == RightSide)) {
        s[ReduceFont] = s[IncreaseFont] = s[IncreaseSpacing] = off;
    } else if (senderOn
               && (sender == ReduceFont || sender == IncreaseFont || sender == IncreaseSpacing)) {
        // Turning a font or spacing switch on turns both sides off. IncreaseFont and
        // IncreaseSpacing exclude each other, and IncreaseFont turns Bottom on when Top is off.
        s[LeftSide] = s[RightSide] = off;
        if (sender == IncreaseFont) {
            s[IncreaseSpacing] = off;
            if (s[TopSide] == off)
                s[BottomSide] = on;
        } else if (sender == IncreaseSpacing) {
            s[IncreaseFont] = off;
        }
    } else if (s[IncreaseFont] == on && s[TopSide] == off && s[BottomSide] == off) {
        s[IncreaseFont] = off;
    }
    quint64 mask = 0;
    // The mask is the sum of the bits of every switch that is on. For example, with only LeftSide
    // and TopSide on, it is contactFieldBits[0] + contactFieldBits[2].
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == on)
            mask += contactFieldBits[i];
    return mask;
}
