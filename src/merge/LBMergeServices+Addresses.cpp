// Postal addresses laid out by country, and the pre-formatted address blocks.

#include "merge/LBMergeServices.h"

#include "canvas/LBFieldRanges.h"

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FontManager.h"
#include "window/LBWindowController.h"

#include <QFontMetricsF>
#include <QHash>
#include <QStringList>

#include <cmath>
#include <iterator>

using platform::ContactPersonPtr;

namespace {

// Layouts by country: S street, C city, T state, Z ZIP, N country, "\r" a line break;
// the second form prints the country.
struct AddressLayout
{
    // Letters of the layout: lines split on "\r", the parts of a line on single spaces, each part
    // being one letter.
    const char* withoutCountry;
    const char* withCountry;
};

const AddressLayout* layoutForCountry(const QString& code)
{
    // "S\rC T Z" with no state gives "1 Main St\rSpringfield 12345": the empty state is dropped
    // along with its space.
    static const AddressLayout us{"S\rC T Z", "S\rC T Z\rN"};
    static const AddressLayout europe{"S\rZ C", "S\rZ C\rN"};
    static const AddressLayout au{"S\rC\rT Z", "S\rC\rT Z\rN"};
    // With the country printed, these East Asian layouts put it on the first line rather than the
    // last.
    static const AddressLayout cn{"T C Z\rS", "N\rT C Z\rS"};
    static const AddressLayout dk{"S\rZ C\rT", "S\rZ C\rT\rN"};
    static const AddressLayout south{"S\rZ C T", "S\rZ C T\rN"};
    static const AddressLayout ja{"Z\rT C\rS", "N\rZ\rT C\rS"};
    static const AddressLayout kr{"T C S\rZ", "N\rT C S\rZ"};
    static const AddressLayout nz{"S\rT\rC Z", "S\rT\rC Z\rN"};
    static const AddressLayout sg{"S\rC Z", "S\rC Z\rN"};
    static const AddressLayout uk{"S\rC\rT\rZ", "S\rC\rT\rZ\rN"};
    // Unlike the UK row, the country shares the ZIP's line rather than taking its own.
    static const AddressLayout za{"S\rC\rT\rZ", "S\rC\rT\rZ N"};
    // Built once, on the first call, and shared by every later call as a function-local static.
    static const QHash<QString, const AddressLayout*> table = [] {
        QHash<QString, const AddressLayout*> t;
        // Several codes may share one layout, so the table holds pointers to the static rows
        // rather than copies.
        for (const char* c : {"us", "ca", "ie", "tr", "tw"})
            t.insert(QLatin1String(c), &us);
        for (const char* c :
             {"at", "be", "ch", "de", "fi", "fr", "gl", "il", "is", "lu", "nl", "no", "pl", "se"})
            t.insert(QLatin1String(c), &europe);
        for (const char* c : {"au", "id"})
            t.insert(QLatin1String(c), &au);
        t.insert(QStringLiteral("cn"), &cn);
        t.insert(QStringLiteral("dk"), &dk);
        for (const char* c : {"es", "mx", "pt", "it"})
            t.insert(QLatin1String(c), &south);
        // The codes people's cards carry for Japan and the United Kingdom.
        t.insert(QStringLiteral("ja"), &ja);
        t.insert(QStringLiteral("jp"), &ja);
        t.insert(QStringLiteral("kr"), &kr);
        t.insert(QStringLiteral("nz"), &nz);
        t.insert(QStringLiteral("sg"), &sg);
        t.insert(QStringLiteral("uk"), &uk);
        t.insert(QStringLiteral("gb"), &uk);
        t.insert(QStringLiteral("za"), &za);
        return t;
    }();
    // Any other country takes the first row rather than losing the address.
    return table.value(code, &us);
}

} // namespace

// printCountry 0 never prints the country; 2 prints it only when the address's code differs from
// the default; any other nonzero value always prints it.
QString LBMergeServices::addressStringByTable(const platform::ContactAddress& address,
                                              qint64 printCountry,
                                              const QString& defaultCountryCode)
{
    // Lowercased to match the table's keys; an address with no code is laid out as one from the
    // default country.
    QString code = address.countryCode.toLower();
    if (code.isEmpty())
        code = defaultCountryCode;
    // Example: default "us", address "DE" becomes "de", which differs, so 2 stays 2 and the
    // country prints; a "US" address gives 0.
    if (printCountry == 2)
        printCountry = code != defaultCountryCode ? 2 : 0;
    const AddressLayout* layout = layoutForCountry(code);
    const QString pattern =
        QLatin1String(printCountry != 0 ? layout->withCountry : layout->withoutCountry);
    // Returns references into the address, so no part is copied; 'N' and any unknown letter fall
    // through to the country.
    const auto part = [&address](QChar letter) -> const QString& {
        switch (letter.unicode()) {
        case 'S': return address.street;
        case 'C': return address.city;
        case 'T': return address.state;
        case 'Z': return address.zip;
        default: return address.country;
        }
    };
    // The parts of a line are joined by single spaces; a part the address lacks (a state, a
    // prefecture) takes its space with it, so that no line starts, ends or runs on with one.
    QStringList lines;
    for (const QString& line : pattern.split(QLatin1Char('\r'))) {
        QStringList parts;
        for (const QString& letter : line.split(QLatin1Char(' '))) {
            // Each segment of a pattern is a single letter, so front() never sees an empty string.
            const QString& value = part(letter.front());
            // A part holding only whitespace counts as missing, but a kept part is appended
            // untrimmed.
            if (!value.trimmed().isEmpty())
                parts.append(value);
        }
        lines.append(parts.join(QLatin1Char(' ')));
    }
    // Line breaks inside the parts are handled only after joining, so they never reach the
    // per-part tests above.
    QString out = lines.join(QLatin1Char('\r'));
    // A street of several lines breaks as the others do.
    out.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    // Example: "1 Main St\r\nApt 2" and "1 Main St\nApt 2" both become "1 Main St\rApt 2".
    out.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    // A part the address lacks (a county, a city) leaves no blank line in the middle of it.
    lines = out.split(QLatin1Char('\r'));
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    // An address with every part empty gives an empty string rather than a lone break.
    if (lines.isEmpty())
        return {};
    return lines.join(QLatin1Char('\r'));
}

// fromPerson indexes the merge's contacts; any failure on the way returns an empty string.
QString LBMergeServices::fullAddressStringForField(const QVariantMap& field, qint64 fromPerson)
{
    const ContactPersonPtr person = contactAtIndex(fromPerson);
    if (!person)
        return {};
    const std::optional<platform::ContactMultiValue> addresses =
        person->multiValue(platform::ContactAddressProperty);
    if (!addresses || addresses->count() == 0)
        return {};
    // Stays -1, and so gives an empty result, for an unknown selectionType or a label no entry
    // carries.
    qsizetype i = -1;
    switch (field.value(QStringLiteral("selectionType")).toLongLong()) {
    case 0: i = addresses->primaryIndex(); break;
    // indexNum counts from 1: an indexNum of 2 picks the entry at index 1, and 0 becomes -1, which
    // is rejected below.
    case 1: i = field.value(QStringLiteral("indexNum")).toLongLong() - 1; break;
    case 2: {
        const QString label = field.value(QStringLiteral("labelName")).toString();
        // When several entries share the label, the first one wins.
        for (qsizetype n = 0; n < addresses->count(); ++n)
            if (addresses->entries.at(n).label == label) {
                i = n;
                break;
            }
        break;
    }
    default: break;
    }
    if (i < 0 || i >= addresses->count())
        return {};
    const qint64 printCountry = platform::UserDefaults::standardUserDefaults().integerForKey(
        QStringLiteral("Print Country"));
    // The process-wide code comes first; the contact store's code is used only when it is empty.
    QString defaultCode = LBProcessState::defaultCountryCode();
    if (defaultCode.isEmpty())
        defaultCode = platform::ContactStore::defaultCountryCode();
    const platform::ContactAddress* address =
        platform::contactAddressIn(addresses->entries.at(i).value);
    // An entry whose value holds no address gives an empty string.
    return address ? addressStringByTable(*address, printCountry, defaultCode) : QString();
}

QVariantMap LBMergeServices::fieldForAddressChoice(const QVariantMap& field, qint64 addressIndex)
{
    const QString property = field.value(QStringLiteral("propertyName")).toString();
    // Only the two full-address properties, or the address property when it is marked as multiple,
    // are rewritten; any other field comes back unchanged.
    const bool address = property == QLatin1String("kLBQFullAddressProperty")
                         || property == QLatin1String("kLBQFullSingleAddressProperty")
                         || (property == platform::ContactAddressProperty
                             && field.value(QStringLiteral("isMultiple")).toLongLong() != 0);
    // addressIndex must index the five rows of selections; out-of-range indexes return the field
    // untouched.
    if (!address || addressIndex < 0 || addressIndex > 4)
        return field;
    // The selections of the fields "Address", "Address 1", "Address 2", "Home Address" and
    // "Work Address".
    struct Selection
    {
        qint64 type;
        qint64 number;
        // Null when the selection does not match by label.
        const QString* label;
    };
    // Each row holds the keys that fullAddressStringForField reads; for example, row 2 asks for
    // the second address by number.
    static const Selection selections[] = {{0, 0, nullptr},
                                           {1, 1, nullptr},
                                           {1, 2, nullptr},
                                           {2, 0, &platform::ContactHomeLabel},
                                           {2, 0, &platform::ContactWorkLabel}};
    const Selection& chosen = selections[addressIndex];
    QVariantMap result = field;
    result.insert(QStringLiteral("selectionType"), chosen.type);
    // Stale keys from an earlier choice are removed first, so a label choice cannot keep an old
    // indexNum.
    result.remove(QStringLiteral("indexNum"));
    result.remove(QStringLiteral("labelName"));
    if (chosen.number > 0)
        result.insert(QStringLiteral("indexNum"), chosen.number);
    if (chosen.label)
        result.insert(QStringLiteral("labelName"), *chosen.label);
    return result;
}

// ==== Pre-formatted address blocks =======================================================

namespace {

QString blockString(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("PreformattedAddressFields"));
}

} // namespace

// Matches fieldStr against each kind's localized name, in both plain and "My" forms, and returns
// the first kind that matches; 0 means no match.
qint64 LBMergeServices::preformattedBlockKind(const QString& fieldStr)
{
    // Kind 0 (the plain name) is not a pre-formatted block here.
    for (qint64 kind = 1; kind < qint64(std::size(LBPreformattedAddressBlockKeys)); ++kind) {
        const QString key = QLatin1String(LBPreformattedAddressBlockKeys[kind]);
        if (fieldStr == blockString(key) || fieldStr == blockString(QStringLiteral("My") + key))
            return kind;
    }
    return 0;
}

// Always returns a block; the default branch covers kind 0 and any kind not listed below.
std::optional<platform::AttributedString>
LBMergeServices::preformattedAddressStringForFieldStr(const QString& fieldStr, bool isMyField)
{
    platform::AttributedString block;
    // Inserts the localized field name, tagged with its field attribute, so the merge can replace
    // it later.
    const auto field = [&](const char* key) {
        const QString name =
            blockString((isMyField ? QStringLiteral("My") : QString()) + QLatin1String(key));
        block.appendAttributedString(platform::AttributedString(
            name, {{LBQFieldAttributeName, fieldAttributeForFieldString(name)}}));
    };
    // Brackets are tagged like fields, though their text is not localized.
    const auto marker = [&](const char* bracket) {
        const QString text = QLatin1String(bracket);
        block.appendAttributedString(platform::AttributedString(
            text, {{LBQFieldAttributeName, fieldAttributeForFieldString(text)}}));
    };
    // Localized words that stay as plain text and are not replaced in the merge.
    const auto text = [&](const char* key) {
        block.appendAttributedString(platform::AttributedString(blockString(QLatin1String(key))));
    };
    // Untranslated literals such as a space or a line break.
    const auto plain = [&](const char* literal) {
        block.appendAttributedString(platform::AttributedString(QLatin1String(literal)));
    };
    const auto name = [&] { field("First+Last"); };
    const auto address = [&] { field("Address"); };
    const auto line = [&] { plain("\r"); };
    switch (preformattedBlockKind(fieldStr)) {
    case 1:
        // The prefix and the space after it both sit between the bracket markers.
        marker("[");
        field("Prefix");
        plain(" ");
        marker("]");
        name();
        break;
    case 2: field("Company"); break;
    case 3:
        name();
        line();
        field("Company");
        break;
    case 4:
        field("Company");
        line();
        text("Attention: ");
        name();
        break;
    case 5:
        name();
        line();
        field("JobTitle");
        line();
        field("Company");
        break;
    case 6:
        name();
        line();
        field("Department");
        line();
        field("Company");
        break;
    case 7:
        name();
        line();
        field("JobTitle");
        line();
        field("Department");
        line();
        field("Company");
        break;
    case 8:
        field("First");
        plain(" ");
        marker("[");
        text("and ");
        field("Spouse");
        plain(" ");
        marker("]");
        field("Last");
        break;
    case 9:
        text("The ");
        field("Last");
        text(" Family");
        break;
    case 10:
        text("Mr. and Mrs. ");
        name();
        break;
    default: name(); break;
    }
    // Every kind ends with a line break and the address field.
    line();
    address();
    return block;
}

std::shared_ptr<LBTextArea> LBMergeServices::textObjForPreformattedFieldStr(const QString& fieldStr)
{
    // Any field string that begins with the localized "My" is treated as the return-address form.
    const bool isMyField = fieldStr.startsWith(blockString(QStringLiteral("My")));
    std::optional<platform::AttributedString> block =
        preformattedAddressStringForFieldStr(fieldStr, isMyField);
    const std::optional<QFont> selected = platform::FontManager::sharedFontManager().selectedFont();
    QFont font = selected.value_or(platform::AttributedString::defaultFont());
    // Applies only a font the user selected; otherwise the block keeps the attributes it was built
    // with until the loop below shrinks it.
    const auto applyFont = [&] {
        if (selected)
            block->addAttribute(platform::FontAttributeName, font,
                                platform::Range(0, block->length()));
    };
    applyFont();
    const auto height = [&] {
        // Leaves room for two extra lines of the current font above the text's own height.
        return 2.0 * QFontMetricsF(font).lineSpacing() + block->size().height();
    };
    // With no document, the layout is empty, so the limit becomes -10 and the loop below shrinks
    // the font to 2 points.
    const QVariantMap layout = document() ? document()->dimensionInfo() : QVariantMap();
    const double limit = layout.value(DimensionInfo::labelHeight).toDouble() - 10.0;
    double h = height();
    double size = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
    // Smaller by a tenth until the block fits the label, down to 2 points.
    while (h > limit && size > 2.0) {
        // Example: from 12 points the sizes go 10, 9, 8, 7, 6, 5, 4, 3, and then floor(2.7) = 2,
        // where the loop stops.
        size = std::floor(size * 0.9);
        if (size < 3.0)
            size = 2.0;
        font.setPointSizeF(size);
        // Both branches set the shrunken font on the whole block; the selected case does it
        // through applyFont.
        if (!selected)
            block->addAttribute(platform::FontAttributeName, font,
                                platform::Range(0, block->length()));
        else
            applyFont();
        h = height();
    }
    // Label width less 20, kept between 1 and 200; with no document this gives 1.
    const double width =
        std::max(1.0, std::min(200.0, layout.value(DimensionInfo::labelWidth).toDouble() - 20.0));
    auto box = std::make_shared<LBTextArea>();
    box->setBoundsNoOtherChanges(QRectF(0, 0, width, h));
    box->setZoomFactor(_window.zoomFactor());
    box->setContents(*block);
    // The return-address form gets the return-address box; every other block gets the
    // delivery-address box.
    box->setTextBoxType(isMyField ? LBTextArea::ReturnAddressBox : LBTextArea::DeliveryAddressBox);
    return box;
}
