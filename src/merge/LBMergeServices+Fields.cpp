// Merge-field values: the field lists, new field dictionaries and one resolver per kind.

#include "merge/LBMergeServices.h"

#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/text/AttributedString.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

using platform::ContactMultiValue;
using platform::ContactPersonPtr;

namespace {

using List = LBProcessState::FieldsList;

// A function-local static holding an optional override for the current time, created on first use
// and shared by every caller. When it is empty, the real clock is used. setCurrentDateForTesting
// is the only code here that writes it.
std::optional<QDateTime>& fixedNow()
{
    static std::optional<QDateTime> now;
    return now;
}

// Every current-date and current-time field reads the clock through here, so fixing the override
// makes their output repeatable. Local time is used; timeStamp reads its own UTC clock and ignores
// the override.
QDateTime now()
{
    return fixedNow() ? *fixedNow() : QDateTime::currentDateTime();
}

// A missing key, or a value with no numeric reading, gives 0. For example, a definition without
// "selectionType" is treated as selection 0.
qint64 integer(const QVariantMap& map, const QString& key)
{
    return map.value(key).toLongLong();
}

QString timeStamp()
{
    // Seconds since 1 January 2001, as "%f".
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // Strictly increasing, so that two runs made in one instant never read as one.
    // Counted in whole microseconds: steps of a millionth of a second in floating point
    // round back onto the same text.
    static qint64 last = 0;
    // The clock gives milliseconds, so a fresh reading always ends in three zero digits. The bump
    // step can only add one microsecond past the previous value. Example: two calls in the same
    // millisecond, 5000 ms after the reference, give 5000000 and then 5000001 microseconds.
    qint64 micros = reference.msecsTo(QDateTime::currentDateTimeUtc()) * 1000;
    if (micros <= last)
        micros = last + 1;
    last = micros;
    // Whole seconds, then the remainder padded to six digits. For example, 12345678 microseconds
    // gives "12.345678".
    return QString::asprintf("%lld.%06lld", static_cast<long long>(micros / 1000000),
                             static_cast<long long>(micros % 1000000));
}

QString nameText(const platform::ContactPerson& p, const QString& property)
{
    // An absent property yields an invalid QVariant, whose text is empty, so callers see an empty
    // name rather than a failure.
    return p.value(property).toString();
}

// The present parts joined by single spaces.
QString joinNames(const QStringList& parts)
{
    // Skipping empty parts keeps a missing middle name or title from leaving a double space. When
    // all the parts are empty, the result is empty.
    QStringList present;
    for (const QString& part : parts)
        if (!part.isEmpty())
            present.append(part);
    return present.join(QLatin1Char(' '));
}

// The name in the order the card writes it: first name first, or the family name first
// ("山田 太郎", "Nagy János") for a card that writes it so.
QString firstLast(const platform::ContactPerson& p)
{
    const QString first = nameText(p, platform::ContactFirstNameProperty);
    const QString last = nameText(p, platform::ContactLastNameProperty);
    return p.lastNameFirst() ? joinNames({last, first}) : joinNames({first, last});
}

QString fullName(const platform::ContactPerson& p)
{
    // In both orders the title leads and the suffix ends. Only the first, middle and last names
    // trade places; the middle name always stays right after the first name.
    const QString title = nameText(p, platform::ContactTitleProperty);
    const QString first = nameText(p, platform::ContactFirstNameProperty);
    const QString middle = nameText(p, platform::ContactMiddleNameProperty);
    const QString last = nameText(p, platform::ContactLastNameProperty);
    const QString suffix = nameText(p, platform::ContactSuffixProperty);
    return p.lastNameFirst() ? joinNames({title, last, first, middle, suffix})
                             : joinNames({title, first, middle, last, suffix});
}

QString initial(const platform::ContactPerson& p, const QString& property, bool upper)
{
    // The first character of the property's text is cased as requested. An empty name gives an
    // empty string.
    const QString name = nameText(p, property);
    if (name.isEmpty())
        return {};
    const QString first = name.left(1);
    return upper ? first.toUpper() : first.toLower();
}

// The index of the multi-value entry a definition chooses (-1 when none): 0/4 primary,
// 1/5 "indexNum" (1-based), 2 by label (raw, then as shown).
qsizetype chosenIndex(const ContactMultiValue& values, const QVariantMap& field,
                      bool localizedLabels)
{
    // Selections 4 and 5 choose the same entry as 0 and 1. They differ only later, in
    // stringForStandardField, which prints the entry's label for them.
    switch (integer(field, QStringLiteral("selectionType"))) {
    case 0:
    case 4: return values.primaryIndex();
    case 1:
    case 5: {
        // "indexNum" is 1-based. Example: indexNum 3 on a value with 2 entries gives n = 2, which
        // is not below the count, so the result is -1. An indexNum of 0 or absent also gives -1.
        const qint64 n = integer(field, QStringLiteral("indexNum")) - 1;
        return n >= 0 && n < values.count() ? n : -1;
    }
    case 2: {
        const QString label = field.value(QStringLiteral("labelName")).toString();
        for (qsizetype i = 0; i < values.count(); ++i)
            if (values.entries.at(i).label == label)
                return i;
        // The shown-label pass runs only when the raw labels had no match, and only if the caller
        // asks for it. In both passes the first matching entry wins.
        if (localizedLabels)
            for (qsizetype i = 0; i < values.count(); ++i)
                if (platform::ContactStore::localizedPropertyOrLabel(values.entries.at(i).label)
                    == label)
                    return i;
        return -1;
    }
    // Any other selection type chooses nothing, and callers then produce no value.
    default: return -1;
    }
}

// These are declared ahead because their definitions sit in the later anonymous block, while
// stringForCustomField uses them first.
QString dateText(const QDateTime& date, qint64 formatIndex);
QString timeText(const QDateTime& date, qint64 formatIndex);

QString describe(const QVariant& value)
{
    // Dates come out as ISO text, for example "2024-03-05". For types that QVariant cannot turn
    // into text, toString gives an empty string.
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
    // Maps, lists and raw bytes give an empty string, so a field never prints a container's
    // internals.
    case QMetaType::QByteArray: return QString(); // no useful text
    default: return value.toString();
    }
}

} // namespace

void LBMergeServices::setCurrentDateForTesting(const std::optional<QDateTime>& date)
{
    // Passing std::nullopt returns now() to the real clock.
    fixedNow() = date;
}

// ==== Lookup ============================================================================

std::optional<QVariantMap> LBMergeServices::fieldForFieldName(const QString& name,
                                                              const QVariantList& searchArray)
{
    // The search array is two levels deep: groups, each with a "childArray" of field definitions.
    // The first child whose "fieldName" matches, ignoring case, is returned, in array order. When
    // nothing matches, the result is std::nullopt.
    for (const QVariant& group : searchArray) {
        const QVariantList children = group.toMap().value(QStringLiteral("childArray")).toList();
        for (const QVariant& child : children) {
            const QVariantMap field = child.toMap();
            if (field.value(QStringLiteral("fieldName"))
                    .toString()
                    .compare(name, Qt::CaseInsensitive)
                == 0)
                return field;
        }
    }
    return std::nullopt;
}

std::optional<QVariantMap> LBMergeServices::fieldForFieldName(const QString& name, bool* isMyField)
{
    // Every name of the four lists, first list first, by its case-folded text; made again
    // whenever a list changed (the copies kept here share the lists' data until then).
    struct Index
    {
        // These copies share their data with the process-wide lists. Any later change to a list
        // therefore detaches it and gives it a new data pointer, which the staleness check below
        // notices. Holding the copies also keeps the old buffers from being reused.
        QVariantList lists[4];
        // Maps the case-folded name to the definition and to the flag reported through isMyField.
        QHash<QString, std::pair<QVariantMap, bool>> byName;
        // The names asked for as they were written (a merge asks for the same few on
        // every label), spared their case folding.
        QHash<QString, std::optional<std::pair<QVariantMap, bool>>> asked;
    };
    static Index index;
    // The lookup order is Standard, My, Misc, Custom. The bool is the isMyField answer: true only
    // for the My and Misc lists.
    const std::pair<List, bool> order[] = {
        {List::Standard, false}, {List::My, true}, {List::Misc, true}, {List::Custom, false}};
    bool stale = false;
    for (int i = 0; i < 4; ++i) {
        const QVariantList& list = LBProcessState::fieldsList(order[i].first);
        // A list counts as changed when its data pointer or its size differs from the copy kept
        // here. If any list changed, all four are rebuilt.
        stale = stale || list.constData() != index.lists[i].constData()
                || list.size() != index.lists[i].size();
    }
    if (stale) {
        index.byName.clear();
        // The asked cache is dropped along with the index, so a cached answer never refers to
        // replaced lists.
        index.asked.clear();
        for (int i = 0; i < 4; ++i) {
            index.lists[i] = LBProcessState::fieldsList(order[i].first);
            for (const QVariant& group : std::as_const(index.lists[i]))
                for (const QVariant& child :
                     group.toMap().value(QStringLiteral("childArray")).toList()) {
                    const QVariantMap field = child.toMap();
                    const QString key =
                        field.value(QStringLiteral("fieldName")).toString().toCaseFolded();
                    // The first definition of a name is kept. A name defined in several places
                    // therefore resolves to the earliest list in the order above, and within a
                    // list to its earliest group.
                    if (!index.byName.contains(key))
                        index.byName.insert(key, {field, order[i].second});
                }
        }
    }
    // Keyed by the exact spelling asked for. Misses are cached too, as std::nullopt, so a repeated
    // unknown name is not folded again.
    auto asked = index.asked.constFind(name);
    if (asked == index.asked.cend()) {
        const auto found = index.byName.constFind(name.toCaseFolded());
        // Once 1024 spellings are cached, the whole cache is cleared rather than evicting one
        // entry. The new answer is then inserted, so the cache is never empty after this step.
        if (index.asked.size() >= 1024)
            index.asked.clear();
        asked = index.asked.insert(name, found == index.byName.cend()
                                             ? std::nullopt
                                             : std::optional<std::pair<QVariantMap, bool>>(*found));
    }
    // An unknown name reports isMyField as false as well as returning nothing.
    if (!*asked) {
        if (isMyField)
            *isMyField = false;
        return std::nullopt;
    }
    if (isMyField)
        *isMyField = (*asked)->second;
    return (*asked)->first;
}

QString LBMergeServices::propertyNameForFieldStr(const QString& name)
{
    const std::optional<QVariantMap> field = fieldForFieldName(name, nullptr);
    // An unknown name, or a definition without "propertyName", gives a null string.
    return field ? field->value(QStringLiteral("propertyName")).toString() : QString();
}

QVariantMap LBMergeServices::fieldAttributeForFieldString(const QString& name)
{
    // Each call stamps a fresh, strictly increasing time. An unknown name still gets this
    // timestamp-only attribute.
    QVariantMap attribute{{QStringLiteral("LBFieldTimeStamp"), timeStamp()}};
    const std::optional<QVariantMap> field = fieldForFieldName(name, nullptr);
    if (!field)
        return attribute;
    const QString property = field->value(QStringLiteral("propertyName")).toString();
    // The definition's "propertyType" decides which format settings are seeded. 3 and 16 get a
    // date format, 13 a time format, 14 a phone format, 8 an identity entry index, and 10 counter
    // settings. Every index starts at 0.
    switch (integer(*field, QStringLiteral("propertyType"))) {
    case 3:
    case 16:
        attribute.insert(QStringLiteral("LBPropertyName"), property);
        attribute.insert(QStringLiteral("LBDateFormatIndex"), 0);
        break;
    case 13:
        attribute.insert(QStringLiteral("LBPropertyName"), property);
        attribute.insert(QStringLiteral("LBTimeFormatIndex"), 0);
        break;
    case 14:
        attribute.insert(QStringLiteral("LBPropertyName"), property);
        attribute.insert(QStringLiteral("LBPhoneFormatIndex"), 0);
        break;
    case 8:
        attribute.insert(QStringLiteral("LBPropertyName"), property);
        attribute.insert(QStringLiteral("LBIdentityFieldIndex"), 0);
        // Only the two identity phone properties also carry a phone format, which
        // fieldStringForIdentityField later overwrites with the caller's choice.
        if (property == QLatin1String("kLBQIdentityPhoneProperty")
            || property == QLatin1String("kLBQIdentityFaxPhoneProperty"))
            attribute.insert(QStringLiteral("LBPhoneFormatIndex"), 0);
        break;
    case 10:
        attribute.insert(QStringLiteral("LBPropertyName"), property);
        // The total count gets no start or increment. stringForCounterField does not use them for
        // that property, and if read they would be 0.
        if (property != QLatin1String("kLBTotalCountField")) {
            attribute.insert(QStringLiteral("StartNumber"), 1);
            attribute.insert(QStringLiteral("Increment"), 1);
        }
        // Leading zeros are on only for the serial number. Every counter is given six digits.
        attribute.insert(QStringLiteral("IncludeZeros"),
                         property == QLatin1String("kLBSerialNumberField"));
        attribute.insert(QStringLiteral("NumDigits"), 6);
        break;
    default: break;
    }
    return attribute;
}

std::optional<platform::AttributedString>
LBMergeServices::fieldStringAtIndex(qint64 index, const QString& inGroup,
                                    const QVariantList& inArray)
{
    // Groups are matched by exact, case-sensitive "fieldName", and only the first matching group
    // is used. An out-of-range index there returns nothing, even if a later group has the same
    // name.
    for (const QVariant& g : inArray) {
        const QVariantMap group = g.toMap();
        if (group.value(QStringLiteral("fieldName")).toString() != inGroup)
            continue;
        const QVariantList children = group.value(QStringLiteral("childArray")).toList();
        if (index < 0 || index >= children.size())
            return std::nullopt;
        const QString name =
            children.at(index).toMap().value(QStringLiteral("fieldName")).toString();
        // The child's field name becomes the run's text. The run carries an attribute holding only
        // a fresh timestamp over its whole length.
        const QVariantMap attribute{{QStringLiteral("LBFieldTimeStamp"), timeStamp()}};
        return platform::AttributedString(name, {{LBQFieldAttributeName, attribute}});
    }
    return std::nullopt;
}

// ==== Standard values ===================================================================

std::optional<QVariant> LBMergeServices::standardValue(const QVariantMap& field, qint64 fromContact,
                                                       QString* label)
{
    const ContactPersonPtr person = contactAtIndex(fromContact);
    // A contact index with no contact gives no value.
    if (!person)
        return std::nullopt;
    QString property = field.value(QStringLiteral("propertyName")).toString();
    bool multiple = integer(field, QStringLiteral("isMultiple")) != 0;
    // The home page reads the URL list, as a multi-value.
    if (property == platform::ContactHomePageProperty
        && person->multiValue(platform::ContactURLsProperty)) {
        property = platform::ContactURLsProperty;
        multiple = true;
    }
    if (!multiple) {
        const QVariant value = person->value(property);
        // Only an invalid QVariant counts as absent. A stored empty string is still returned as a
        // value.
        return value.isValid() ? std::optional<QVariant>(value) : std::nullopt;
    }
    const std::optional<ContactMultiValue> values = person->multiValue(property);
    if (!values)
        return std::nullopt;
    // Labels may match either raw or as shown to the user.
    const qsizetype i = chosenIndex(*values, field, true);
    if (i < 0)
        return std::nullopt;
    // The label is written only on the multi-value path. For single values the caller's string is
    // left untouched.
    if (label)
        *label = values->entries.at(i).label;
    return values->entries.at(i).value;
}

QString LBMergeServices::stringForStandardField(const QVariantMap& field, qint64 fromContact)
{
    QString label;
    const std::optional<QVariant> found = standardValue(field, fromContact, &label);
    if (!found)
        return {};
    const qint64 selection = integer(field, QStringLiteral("selectionType"));
    const qint64 kind = integer(field, QStringLiteral("propertyType"));
    // Selections 4 and 5 print the chosen entry's label instead of its value. Kinds 4 and 5 are
    // excluded because they need the value itself to index into. The test reads the definition's
    // own "isMultiple", so a home page read through the URL list still prints the URL.
    const bool wantsLabel = (selection == 4 || selection == 5) && kind != 4 && kind != 5
                            && integer(field, QStringLiteral("isMultiple")) != 0;
    const QVariant value = wantsLabel ? QVariant(label) : *found;
    QString text;
    switch (kind) {
    case 0:
    case 14: text = describe(value); break;
    // Kind 1 is printed as a whole number. Kind 2 always has six decimals, for example 2.5 becomes
    // "2.500000".
    case 1: text = QString::number(value.toLongLong()); break;
    case 2: text = QString::asprintf("%f", value.toDouble()); break;
    case 4: {
        const QVariantList array = value.toList();
        // "arrayIndexNum" is 0-based, unlike "indexNum". An index outside the array gives an empty
        // string.
        const qint64 n = integer(field, QStringLiteral("arrayIndexNum"));
        if (n < 0 || n >= array.size())
            return {};
        text = describe(array.at(n));
        break;
    }
    case 5: {
        // The map entry is named by "propertyKey". A missing key gives an empty string.
        const QVariant entry =
            value.toMap().value(field.value(QStringLiteral("propertyKey")).toString());
        if (!entry.isValid())
            return {};
        text = describe(entry);
        break;
    }
    default: text = describe(value); break;
    }
    // With selections 4 or 5, the final text is passed through label localization, including the
    // element text of kinds 4 and 5.
    if (selection == 4 || selection == 5)
        text = platform::ContactStore::localizedPropertyOrLabel(text);
    return text;
}

// ==== Custom fields ======================================================================

QString LBMergeServices::stringForCustomField(const QVariantMap& field, qint64 fromContact)
{
    const QString id = field.value(QStringLiteral("propertyName")).toString();
    // Only ids with this prefix are custom fields. Any other id gives an empty string.
    if (!id.startsWith(QLatin1String("kLBQ")))
        return {};
    // Markers and dates need no contact.
    if (id == QLatin1String("kLBQLeftBracketProperty")
        || id == QLatin1String("kLBQRightBracketProperty")
        || id == QLatin1String("kLBQRepeatStartProperty")
        || id == QLatin1String("kLBQRepeatStopProperty"))
        return id;
    if (id == QLatin1String("kLBQCurrentDateProperty")) {
        // An explicit "dateType" wins. Otherwise "shortDate" true gives style 3, else style 0.
        // Example: shortDate true gives style 3, which maps to format 1 and the locale's short
        // style.
        qint64 style = field.contains(QStringLiteral("dateType"))
                           ? integer(field, QStringLiteral("dateType"))
                           : (field.value(QStringLiteral("shortDate")).toBool() ? 3 : 0);
        // full 0, long 24, medium 26, short 1 of the date formats.
        static const qint64 formats[] = {0, 24, 26, 1};
        // A style outside 0–3 gives an empty string instead of reading past the table.
        if (style < 0 || style > 3)
            return {};
        return dateText(now(), formats[style]);
    }
    if (id == QLatin1String("kLBQCurrentTimeProperty"))
        return timeText(now(), 0);
    if (id == QLatin1String("kLBQFullAddressProperty"))
        return fullAddressStringForField(field, fromContact);
    if (id == QLatin1String("kLBQFullSingleAddressProperty")) {
        QString address = fullAddressStringForField(field, fromContact);
        // A null address is passed through unchanged, so "no address" stays distinguishable from
        // an empty one.
        if (address.isNull())
            return address;
        address.replace(QLatin1Char('\r'), QLatin1Char(' '));
        // Each CR and each LF becomes one space, so a CRLF line end becomes two spaces.
        address.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return address;
    }
    // Everything after this point needs a contact.
    const ContactPersonPtr person = contactAtIndex(fromContact);
    if (!person)
        return {};
    const platform::ContactPerson& p = *person;
    // On a company card, the "NameOrCompany" ids give the organization. The "CompanyOrName" ids
    // give the person's name there, and the organization on any other card.
    const bool company = isCompanyCard(p);
    const QString organization = nameText(p, platform::ContactOrganizationProperty);
    if (id == QLatin1String("kLBQFirstAndLastNameProperty"))
        return firstLast(p);
    if (id == QLatin1String("kLBQNameOrCompanyProperty"))
        return company ? organization : firstLast(p);
    if (id == QLatin1String("kLBQFullNameOrCompanyProperty"))
        return company ? organization : fullName(p);
    if (id == QLatin1String("kLBQCompanyOrNameProperty"))
        return company ? firstLast(p) : organization;
    if (id == QLatin1String("kLBQCompanyOrFullNameProperty"))
        return company ? fullName(p) : organization;
    // Maps each initial id to the name property it reads and whether it is upper-cased.
    static const QHash<QString, std::pair<QString, bool>> initials = {
        {QStringLiteral("kLBQFirstInitialUProperty"), {platform::ContactFirstNameProperty, true}},
        {QStringLiteral("kLBQMiddleInitialUProperty"), {platform::ContactMiddleNameProperty, true}},
        {QStringLiteral("kLBQLastInitialUProperty"), {platform::ContactLastNameProperty, true}},
        {QStringLiteral("kLBQCompanyInitialUProperty"),
         {platform::ContactOrganizationProperty, true}},
        {QStringLiteral("kLBQFirstInitialLProperty"), {platform::ContactFirstNameProperty, false}},
        {QStringLiteral("kLBQMiddleInitialLProperty"),
         {platform::ContactMiddleNameProperty, false}},
        {QStringLiteral("kLBQLastInitialLProperty"), {platform::ContactLastNameProperty, false}},
        {QStringLiteral("kLBQCompanyInitialLProperty"),
         {platform::ContactOrganizationProperty, false}},
    };
    if (const auto it = initials.constFind(id); it != initials.cend())
        return initial(p, it->first, it->second);
    // Unrecognized ids with the prefix give an empty string.
    return {};
}

// ==== Dates, times and telephone numbers =================================================

namespace {

QString dateText(const QDateTime& date, qint64 formatIndex)
{
    // The table has 29 entries, indices 0–28. A null entry means the locale's formatter is used
    // instead of a fixed pattern.
    static const char* const patterns[] = {
        nullptr,     nullptr,     "%A, %B %d, %Y", "%A, %d %B, %Y", "%B %d, %Y",
        "%d %B, %Y", "%b %d, %Y", "%d %b, %Y",     "%m/%d/%y",      "%d/%m/%y",
        "%Y/%m/%d",  "%Y/%d/%m",  "%m-%d-%Y",      "%d-%m-%Y",      "%m-%d-%y",
        "%d-%m-%y",  "%m.%d.%Y",  "%d.%m.%Y",      "%Y-%m-%d",      "%Y-%d-%m",
        "%d-%b-%Y",  "%j",        "%j/%y",         nullptr,         nullptr,
        nullptr,     nullptr,     nullptr,         nullptr};
    using Style = platform::DateFormatter::Style;
    // The system styles: full, short, then 23-28.
    static const std::pair<Style, bool> styles[] = {
        {Style::FullStyle, false},  {Style::ShortStyle, false}, {Style::FullStyle, true},
        {Style::LongStyle, false},  {Style::LongStyle, true},   {Style::MediumStyle, false},
        {Style::MediumStyle, true}, {Style::ShortStyle, true}};
    // The cast turns a negative index into a huge value, so it fails the range check too. Out of
    // range gives an empty but non-null string, which callers testing isNull treat as present.
    const auto index = quint64(formatIndex);
    if (index > 28)
        return QString(QLatin1String(""));
    if (patterns[index])
        return platform::DateFormatter::stringFromStrftimePattern(date,
                                                                  QLatin1String(patterns[index]));
    // Only indices 0, 1 and 23–28 reach this step. They map onto the eight styles: 0→0, 1→1, 23→2
    // through 28→7. Example: 26 gives styles[5], the medium style with false.
    const std::pair<Style, bool>& style = styles[index < 2 ? index : index - 21];
    // One formatter per entry and locale, kept.
    static QHash<QString, platform::DateFormatter> formatters;
    const QLocale locale;
    const QString key = QStringLiteral("%1/%2").arg(index).arg(locale.name());
    auto it = formatters.find(key);
    if (it == formatters.end())
        it = formatters.insert(key, platform::DateFormatter(style.first,
                                                            platform::DateFormatter::NoStyle,
                                                            locale, style.second));
    return it->stringFromDate(date);
}

QString timeText(const QDateTime& date, qint64 formatIndex)
{
    // Index 0 uses the locale. Indices 1–4 are fixed 12-hour or 24-hour patterns, with or without
    // seconds.
    static const char* const patterns[] = {nullptr, "%I:%M %p", "%I:%M:%S %p", "%H:%M", "%H:%M:%S"};
    const auto index = quint64(formatIndex);
    // Negative indices wrap to huge values and also give the empty, non-null string.
    if (index > 4)
        return QString(QLatin1String(""));
    if (patterns[index])
        return platform::DateFormatter::stringFromStrftimePattern(date,
                                                                  QLatin1String(patterns[index]));
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Seconds are stripped from the locale's short format, for example "HH:mm:ss" becomes "HH:mm".
    format.remove(QLatin1String(":ss"));
    format.remove(QLatin1String(".ss"));
    return locale.toString(date.time(), format);
}

QString phonePattern(qint64 index)
{
    // Entry 0 is a description rather than a pattern. stringForPhoneField never formats with it,
    // because it keeps the raw text for indices below 1.
    static const char* const keys[] = {"Original phone format", "(###) ###-####", "###.###.####",
                                       "### ### ####",          "### ###-####",   "### ###.####",
                                       "###-###-####",          "(###) ###.####", "(###) ### ####",
                                       "(###)-###-####",        "[###] ###.####", "###>###>####",
                                       "### | ###-####",        "###/###-####"};
    // Outside 0–13 the result is a null string, which callers read as "no pattern".
    if (index < 0 || index > 13)
        return {};
    return platform::LocalizedString(QLatin1String(keys[index]), QStringLiteral("Phone Formats"));
}

} // namespace

QString LBMergeServices::dateStringForDate(const QDateTime& date, qint64 formatIndex) const
{
    return dateText(date, formatIndex);
}

QString LBMergeServices::timeStringForDate(const QDateTime& date, qint64 formatIndex) const
{
    return timeText(date, formatIndex);
}

QString LBMergeServices::phoneFormatStringAtIndex(qint64 index) const
{
    return phonePattern(index);
}

QString LBMergeServices::formatPhoneNumber(const QString& raw, const QString& pattern)
{
    // Only ASCII digits count. Spaces, brackets, plus signs and other characters are dropped
    // before the length check.
    QString digits;
    for (const QChar c : raw)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    const qsizetype count = digits.size();
    // Only 7 digits, 10 digits, or 11 digits beginning with 1 are reformatted. Any other count
    // returns the input exactly as given.
    if (!(count == 7 || count == 10 || (count == 11 && digits.at(0) == QLatin1Char('1'))))
        return raw;
    // For 11 digits the leading 1 is set aside and rejoined with a space at the end.
    QString body = count == 11 ? digits.mid(1) : digits;
    QString used = pattern;
    if (count == 7) {
        // Only the part of the pattern from its seventh "#" from the end.
        qsizetype seen = 0;
        // Walking from the end, the seventh "#" marks where the local part starts. Example: "(###)
        // ###-####" gives "###-####", so 5551234 becomes "555-1234". A pattern with fewer than
        // seven "#" is used whole.
        for (qsizetype i = pattern.size() - 1; i >= 0; --i)
            if (pattern.at(i) == QLatin1Char('#') && ++seen == 7) {
                used = pattern.mid(i);
                break;
            }
    }
    // Filled from the end; once the digits are used up, the pattern's leading characters
    // are still copied up to its first "#" left unfilled.
    QString out;
    qsizetype d = body.size() - 1;
    // Digits are placed right to left. A pattern with fewer "#" than digits drops the leading
    // extra digits. Example: 2125551234 with "(###) ###-####" gives "(212) 555-1234", and
    // 12125551234 gives "1 (212) 555-1234".
    for (qsizetype i = used.size() - 1; i >= 0; --i) {
        const QChar c = used.at(i);
        if (c == QLatin1Char('#')) {
            if (d < 0)
                break;
            out.prepend(body.at(d--));
        } else {
            out.prepend(c);
        }
    }
    return count == 11 ? digits.left(1) + QLatin1Char(' ') + out : out;
}

QString LBMergeServices::stringForDateField(const QVariantMap& field,
                                            const QVariantMap& fieldAttribute, qint64 fromContact)
{
    const qint64 format = integer(fieldAttribute, QStringLiteral("LBDateFormatIndex"));
    const QString property = fieldAttribute.value(QStringLiteral("LBPropertyName")).toString();
    // The current date is chosen by either the attribute's property or the field's own, and it
    // needs no contact.
    if (property == QLatin1String("kLBQCurrentDateProperty")
        || field.value(QStringLiteral("propertyName")).toString()
               == QLatin1String("kLBQCurrentDateProperty"))
        return dateStringForDate(now(), format);
    const ContactPersonPtr person = contactAtIndex(fromContact);
    if (!person)
        return {};
    // The attribute's property name takes precedence; the field's own is used only when the
    // attribute has none.
    const QVariant value = person->value(
        property.isEmpty() ? field.value(QStringLiteral("propertyName")).toString() : property);
    // A property holding anything but a date gives an empty string.
    if (value.typeId() != QMetaType::QDate)
        return {};
    // The date is given a time of 12:00, so any shift of up to twelve hours either way still lands
    // on the same calendar day.
    return dateStringForDate(QDateTime(value.toDate(), QTime(12, 0)), format);
}

QString LBMergeServices::stringForMultiDateField(const QVariantMap& field,
                                                 const QVariantMap& fieldAttribute,
                                                 qint64 fromContact)
{
    const ContactPersonPtr person = contactAtIndex(fromContact);
    if (!person)
        return {};
    const std::optional<ContactMultiValue> dates =
        person->multiValue(platform::ContactOtherDatesProperty);
    // Only selections 0–2 are served here. The label-printing selections 4 and 5, and any higher
    // ones, give an empty string.
    if (!dates || integer(field, QStringLiteral("selectionType")) > 2)
        return {};
    // Labels of other dates are matched raw only, not as shown to the user.
    const qsizetype i = chosenIndex(*dates, field, false);
    if (i < 0)
        return {};
    return dateStringForDate(QDateTime(dates->entries.at(i).value.toDate(), QTime(12, 0)),
                             integer(fieldAttribute, QStringLiteral("LBDateFormatIndex")));
}

QString LBMergeServices::stringForTimeField(const QVariantMap&, const QVariantMap& fieldAttribute,
                                            qint64)
{
    // The field and the contact are ignored; the current time is always used.
    return timeStringForDate(now(), integer(fieldAttribute, QStringLiteral("LBTimeFormatIndex")));
}

QString LBMergeServices::stringForPhoneField(const QVariantMap& field,
                                             const QVariantMap& fieldAttribute, qint64 fromContact)
{
    const qint64 n = integer(fieldAttribute, QStringLiteral("LBPhoneFormatIndex"));
    const QString raw = stringForStandardField(field, fromContact);
    // Format index 0 ("original") or below keeps the contact's text as is, and so does a missing
    // value.
    if (n < 1 || raw.isNull())
        return raw;
    const QString pattern = phoneFormatStringAtIndex(n);
    // An index past the last pattern gives a null pattern, and the raw text is kept.
    if (pattern.isNull())
        return raw;
    return formatPhoneNumber(raw, pattern);
}

// ==== Counters and imported columns ======================================================

QString LBMergeServices::stringForCounterField(const QVariantMap& field,
                                               const QVariantMap& fieldAttribute,
                                               qint64 currentIndex, qint64 totalCount)
{
    const qint64 s = integer(fieldAttribute, QStringLiteral("StartNumber"));
    const qint64 i = integer(fieldAttribute, QStringLiteral("Increment"));
    // The setting is accepted either as the number 1 or as a boolean true.
    const bool zeros = integer(fieldAttribute, QStringLiteral("IncludeZeros")) == 1
                       || fieldAttribute.value(QStringLiteral("IncludeZeros")).toBool();
    // A missing "NumDigits" reads as 0. Any value is capped at maximumCounterDigits.
    const qint64 d =
        std::min(integer(fieldAttribute, QStringLiteral("NumDigits")), maximumCounterDigits);
    // Without leading zeros, or with a negative width, the number is printed plainly. Otherwise it
    // is left-padded with zeros, or cut to its last d digits. Example: d = 6 makes 42 "000042" and
    // 1234567 "234567". A width of 0 with zeros on gives an empty string.
    const auto fit = [&](qint64 number) {
        QString text = QString::number(number);
        if (!zeros || d < 0)
            return text;
        if (text.size() < d)
            return QString(d - text.size(), QLatin1Char('0')) + text;
        return text.right(d);
    };
    const QString property = field.value(QStringLiteral("propertyName")).toString();
    if (property == QLatin1String("kLBTotalCountField"))
        return fit(totalCount);
    if (property == QLatin1String("kCountOfTotalField")) {
        // The last label's own number, so that the last label reads "n of n".
        const qint64 last = s + i * (totalCount - 1);
        return fit(s + i * currentIndex)
               + platform::LocalizedString(QStringLiteral(" of "), QStringLiteral("Miscellaneous"))
               + fit(last);
    }
    // currentIndex is 0-based, so the first label shows the start number.
    return fit(s + i * currentIndex);
}

QString LBMergeServices::stringForImportField(const QVariantMap& field, qint64 recordIndex)
{
    return stringForImportColumn(importColumnForField(field), recordIndex);
}

qint64 LBMergeServices::importColumnForField(const QVariantMap& field)
{
    // A property with no import column maps to column 0.
    return LBDocument::importColumnOfProperty(
               field.value(QStringLiteral("propertyName")).toString())
        .value_or(0);
}

QString LBMergeServices::stringForImportColumn(qint64 column, qint64 recordIndex)
{
    const LBDocument* doc = document();
    if (!doc || recordIndex < 0)
        return {};
    qint64 columns = 0;
    const QStringList records = doc->importTextArrayAndColumnCount(&columns);
    // No document data, no columns, or a column past the last one gives an empty string.
    if (records.isEmpty() || columns <= 0 || column >= columns)
        return {};
    // Records are stored flat, row after row. Example: 3 columns, record 2, column 1 gives index
    // 7. An index past the end gives a null string.
    const qint64 index = recordIndex * columns + column;
    return index < records.size() ? records.at(index) : QString();
}

// ==== Identity fields and pictures =======================================================

std::optional<platform::AttributedString>
LBMergeServices::fieldStringForIdentityField(const QVariantMap& field,
                                             const QVariantMap& fieldAttribute, qint64 fromContact,
                                             qint64 addressIndexOverride)
{
    // An override of -1 means "none", so the attribute's stored index is used.
    const qint64 k = addressIndexOverride != -1
                         ? addressIndexOverride
                         : integer(fieldAttribute, QStringLiteral("LBIdentityFieldIndex"));
    const QString property = field.value(QStringLiteral("propertyName")).toString();
    QString group;
    qint64 child = k;
    const bool fax = property == QLatin1String("kLBQIdentityFaxPhoneProperty");
    const bool phone = fax || property == QLatin1String("kLBQIdentityPhoneProperty");
    // Each identity property names a group in the field lists. The entry index k picks its child
    // directly, email shifts it by one, and fax uses child 14 when k is 2 and child 13 otherwise.
    if (property == QLatin1String("kLBQIdentityAddressProperty")) {
        group = QStringLiteral("Address (complete)");
    } else if (property == QLatin1String("kLBQIdentitySingleAddressProperty")) {
        group = QStringLiteral("Address (1-line)");
    } else if (property == QLatin1String("kLBQIdentityEmailProperty")) {
        group = QStringLiteral("Internet");
        child = k + 1;
    } else if (phone) {
        group = QStringLiteral("Phone");
        if (fax)
            child = k == 2 ? 14 : 13;
    } else {
        return std::nullopt;
    }
    // Without a contact (-1), the My list is searched; otherwise the Standard list is searched.
    // The Custom list is the fallback for both.
    const QVariantList& list =
        LBProcessState::fieldsList(fromContact != -1 ? List::Standard : List::My);
    const QVariantList& custom = LBProcessState::fieldsList(List::Custom);
    const auto find = [&](qint64 index) {
        std::optional<platform::AttributedString> run = fieldStringAtIndex(index, group, list);
        if (!run)
            run = fieldStringAtIndex(index, group, custom);
        return run;
    };
    std::optional<platform::AttributedString> run = find(child);
    // For k 0, the first fax entry is resolved against this contact. When its value is empty,
    // child 14 is taken instead, even if that entry is missing.
    if (fax && k == 0 && run) {
        // The first fax entry when it has a number, else the second.
        const std::optional<QVariantMap> definition = fieldForFieldName(run->string(), list);
        const QString value =
            definition ? stringForStandardField(*definition, fromContact) : QString();
        if (value.isEmpty())
            run = find(14);
    }
    if (!run)
        return std::nullopt;
    // Phone runs get an attribute rebuilt from the chosen field's name, with a fresh timestamp and
    // type defaults. The caller's phone format index is then copied in and applied over the whole
    // run.
    if (phone) {
        QVariantMap attribute = fieldAttributeForFieldString(run->string());
        attribute.insert(QStringLiteral("LBPhoneFormatIndex"),
                         integer(fieldAttribute, QStringLiteral("LBPhoneFormatIndex")));
        run->addAttribute(LBQFieldAttributeName, attribute, platform::Range(0, run->length()));
    }
    return run;
}

std::shared_ptr<platform::Image> LBMergeServices::imageForField(const QVariantMap& field,
                                                                qint64 fromContact)
{
    // Only the picture reads the contact. The logo and signature come from user defaults, and any
    // other property gets no image data.
    const QString property = field.value(QStringLiteral("propertyName")).toString();
    QByteArray data;
    if (property == QLatin1String("kLBQPictureProperty")) {
        const ContactPersonPtr person = contactAtIndex(fromContact);
        if (person)
            data = person->imageData();
    } else if (property == QLatin1String("kLBQIdentityLogoProperty")) {
        data = platform::UserDefaults::standardUserDefaults().dataForKey(QStringLiteral("My Logo"));
    } else if (property == QLatin1String("kLBQIdentitySignatureProperty")) {
        data = platform::UserDefaults::standardUserDefaults().dataForKey(
            QStringLiteral("My Signature"));
    }
    // Empty or missing data gives nullptr without attempting to decode anything.
    return data.isEmpty() ? nullptr : platform::Image::fromData(data);
}
