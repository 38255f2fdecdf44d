#include "platform/core/ContactStore.h"

#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FolderWatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Strings.h"
#include "platform/core/VCardReader.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/DocumentController.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QLocale>
#include <QPromise>
#include <QSet>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace platform {

namespace {

// A contacts file by its name: .vcf or .vcard, in any case. Compared as text: a wildcard
// name filter would compile a regular expression, and its engine, at the program's start.
bool isContactFileName(const QString& name)
{
    return name.endsWith(QLatin1String(".vcf"), Qt::CaseInsensitive)
           || name.endsWith(QLatin1String(".vcard"), Qt::CaseInsensitive);
}

} // namespace

// ---- ContactAddress ------------------------------------------------------------------

namespace {

template <typename T>
const T& ref(const QVariant& value)
{
    return *static_cast<const T*>(value.constData());
}

// Any code asking a QVariant for a dictionary gets one of an address too.
const bool addressConverts = QMetaType::registerConverter<ContactAddress, QVariantMap>(
    [](const ContactAddress& address) { return address.toMap(); });

// The keys and their texts, in the keys' sorted order (the order of the dictionary).
template <typename Address>
auto addressFields(Address& a)
{
    return std::array<std::pair<const QString*, decltype(&a.city)>, 6>{{
        {&ContactAddressCityKey, &a.city},
        {&ContactAddressCountryKey, &a.country},
        {&ContactAddressCountryCodeKey, &a.countryCode},
        {&ContactAddressStateKey, &a.state},
        {&ContactAddressStreetKey, &a.street},
        {&ContactAddressZIPKey, &a.zip},
    }};
}

} // namespace

QString ContactAddress::value(const QString& key) const
{
    for (const auto& [name, text] : addressFields(*this))
        if (*name == key)
            return *text;
    return {};
}

QVariantMap ContactAddress::toMap() const
{
    QVariantMap map;
    for (const auto& [name, text] : addressFields(*this))
        if (!text->isEmpty())
            map.insert(*name, *text);
    return map;
}

ContactAddress ContactAddress::fromMap(const QVariantMap& map)
{
    ContactAddress address;
    for (const auto& [name, text] : addressFields(address))
        *text = map.value(*name).toString();
    return address;
}

const ContactAddress* contactAddressIn(const QVariant& value)
{
    Q_UNUSED(addressConverts);
    return value.metaType() == QMetaType::fromType<ContactAddress>()
               ? static_cast<const ContactAddress*>(value.constData())
               : nullptr;
}

// ---- ContactMultiValue ---------------------------------------------------------------

qsizetype ContactMultiValue::primaryIndex() const
{
    if (entries.isEmpty())
        return -1;
    return primary >= 0 && primary < entries.size() ? primary : 0;
}

// ---- ContactPerson -------------------------------------------------------------------

namespace {

// The properties whose values slots can hold; a slot names one by its place here.
const QString* const SlotProperties[] = {
    &ContactFirstNameProperty,    &ContactLastNameProperty,   &ContactMiddleNameProperty,
    &ContactTitleProperty,        &ContactSuffixProperty,     &ContactNicknameProperty,
    &ContactOrganizationProperty, &ContactDepartmentProperty, &ContactJobTitleProperty,
    &ContactAddressProperty,      &ContactPhoneProperty,      &ContactEmailProperty,
    &ContactHomePageProperty,     &ContactURLsProperty,       &ContactInstantMessageProperty,
    &ContactBirthdayProperty,     &ContactOtherDatesProperty, &ContactRelatedNamesProperty,
    &ContactNoteProperty,         &ContactUIDProperty,
};
constexpr qsizetype SlotPropertyCount = qsizetype(std::size(SlotProperties));

// -1 for a property no slot can name.
qsizetype slotProperty(const QString& property)
{
    // Most callers name a property by its constant: the same characters, found by where
    // they lie, in a table ordered by that place.
    using Place = std::pair<quintptr, qsizetype>;
    static const auto places = [] {
        std::array<Place, SlotPropertyCount> table;
        for (qsizetype i = 0; i < SlotPropertyCount; ++i)
            table[size_t(i)] = {quintptr(SlotProperties[i]->constData()), i};
        std::sort(table.begin(), table.end());
        return table;
    }();
    const auto data = quintptr(property.constData());
    const auto at = std::lower_bound(places.cbegin(), places.cend(), data,
                                     [](const Place& p, quintptr d) { return p.first < d; });
    if (at != places.cend() && at->first == data)
        return at->second;
    for (qsizetype i = 0; i < SlotPropertyCount; ++i)
        if (*SlotProperties[i] == property)
            return i;
    return -1;
}

// The labels of entries a slot names by number; 0 is no label, CustomLabel one kept as
// the text of a label slot just before the entry.
const QString* const SlotLabels[] = {
    nullptr,
    &ContactHomeLabel,
    &ContactWorkLabel,
    &ContactMobileLabel,
    &ContactMainLabel,
    &ContactFaxLabel,
    &ContactWorkFaxLabel,
    &ContactOtherLabel,
    &ContactSpouseLabel,
    &ContactAnniversaryLabel,
};
constexpr quint8 CustomLabel = 0xFF;

quint8 slotLabel(QStringView label)
{
    if (label.isEmpty())
        return 0;
    // A reader names a label by its constant: found by where its characters lie.
    for (qsizetype i = 1; i < qsizetype(std::size(SlotLabels)); ++i)
        if (SlotLabels[i]->constData() == label.data() && SlotLabels[i]->size() == label.size())
            return quint8(i);
    for (qsizetype i = 1; i < qsizetype(std::size(SlotLabels)); ++i)
        if (*SlotLabels[i] == label)
            return quint8(i);
    return CustomLabel;
}

// What a slot holds. An address is six slots: its street, then its city, state, ZIP,
// country and country code.
enum SlotKind : quint8 { TextSlot, DateSlot, StreetSlot, AddressPartSlot, LabelSlot };
// WideSlot: the text is in UTF-16, not in Latin-1 (copied out, never read in place: it
// may lie at an odd address).
enum SlotFlag : quint8 { MultiSlot = 1, PrimarySlot = 2, WideSlot = 4 };
constexpr qsizetype AddressSlots = 6;

// Qt's own test, which looks at many characters at a time: every text of every person read
// passes through it.
bool isLatin1(QStringView text)
{
    return QtPrivate::isLatin1(text);
}

// A date a slot can hold: its Julian day as a 32-bit count.
bool slotDate(const QVariant& value, quint32* day)
{
    if (value.typeId() != QMetaType::QDate)
        return false;
    const qint64 jd = ref<QDate>(value).toJulianDay();
    if (jd < 0 || jd > qint64(std::numeric_limits<quint32>::max()))
        return false;
    *day = quint32(jd);
    return true;
}

bool slotValue(const QVariant& value)
{
    quint32 day = 0;
    return value.typeId() == QMetaType::QString || slotDate(value, &day);
}

bool slotEntryValue(const QVariant& value)
{
    return slotValue(value) || contactAddressIn(value);
}

bool slotMultiValue(const ContactMultiValue& values)
{
    return !values.entries.isEmpty() && values.primary >= -1
           && values.primary < values.entries.size()
           && std::all_of(
               values.entries.cbegin(), values.entries.cend(),
               [](const ContactMultiValue::Entry& e) { return slotEntryValue(e.value); });
}

// Addresses given as dictionaries are kept as the store keeps every address.
ContactMultiValue withAddresses(const QString& property, const ContactMultiValue& value)
{
    ContactMultiValue kept = value;
    if (property == ContactAddressProperty)
        for (ContactMultiValue::Entry& entry : kept.entries)
            if (entry.value.typeId() == QMetaType::QVariantMap)
                entry.value =
                    QVariant::fromValue(ContactAddress::fromMap(ref<QVariantMap>(entry.value)));
    return kept;
}

template <typename Value>
void put(QList<std::pair<QString, Value>>& list, const QString& property, const Value& value,
         bool remove)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).first == property) {
            if (remove)
                list.removeAt(i);
            else
                list[i].second = value;
            return;
        }
    if (!remove)
        list.append({property, value});
}

} // namespace

QString ContactPerson::text(const Slot& slot) const
{
    const char* const at = _texts.constData() + slot.offset;
    if (!(slot.flags & WideSlot))
        return QString::fromLatin1(at, qsizetype(slot.length));
    QString text(qsizetype(slot.length), Qt::Uninitialized);
    std::memcpy(text.data(), at, size_t(slot.length) * sizeof(QChar));
    return text;
}

const ContactPerson::Slot* ContactPerson::singleSlot(qsizetype property) const
{
    for (const Slot& slot : _slots)
        if (slot.property == property && !(slot.flags & MultiSlot))
            return &slot;
    return nullptr;
}

QVariant ContactPerson::value(const QString& property) const
{
    if (const qsizetype index = slotProperty(property); index >= 0)
        if (const Slot* slot = singleSlot(index))
            return slot->kind == DateSlot ? QVariant(QDate::fromJulianDay(slot->offset))
                                          : QVariant(text(*slot));
    for (const auto& [name, value] : _values)
        if (name == property)
            return value;
    return {};
}

std::optional<ContactMultiValue> ContactPerson::multiValue(const QString& property) const
{
    for (const auto& entry : _multiValues)
        if (entry.first == property)
            return entry.second;
    const qsizetype index = slotProperty(property);
    if (index < 0)
        return std::nullopt;
    ContactMultiValue values;
    QString customLabel;
    for (qsizetype i = 0; i < _slots.size(); ++i) {
        const Slot& slot = _slots.at(i);
        if (slot.property != index || !(slot.flags & MultiSlot))
            continue;
        QVariant value;
        switch (slot.kind) {
        case LabelSlot: customLabel = text(slot); continue;
        case TextSlot: value = text(slot); break;
        case DateSlot: value = QDate::fromJulianDay(slot.offset); break;
        case StreetSlot: {
            ContactAddress address;
            QString* const parts[AddressSlots] = {&address.street,  &address.city,
                                                  &address.state,   &address.zip,
                                                  &address.country, &address.countryCode};
            for (qsizetype p = 0; p < AddressSlots && i + p < _slots.size(); ++p)
                *parts[p] = text(_slots.at(i + p));
            value = QVariant::fromValue(std::move(address));
            i += AddressSlots - 1;
            break;
        }
        default: continue;
        }
        if (slot.flags & PrimarySlot)
            values.primary = values.entries.size();
        values.entries.append({slot.label == CustomLabel ? std::exchange(customLabel, {})
                               : slot.label == 0         ? QString()
                                                         : *SlotLabels[slot.label],
                               std::move(value)});
    }
    if (values.entries.isEmpty())
        return std::nullopt;
    return values;
}

QList<std::pair<QString, QVariant>> ContactPerson::allValues() const
{
    QList<std::pair<QString, QVariant>> all;
    for (const Slot& slot : _slots)
        if (!(slot.flags & MultiSlot))
            all.append({*SlotProperties[slot.property], value(*SlotProperties[slot.property])});
    all.append(_values);
    return all;
}

QList<std::pair<QString, ContactMultiValue>> ContactPerson::allMultiValues() const
{
    QList<std::pair<QString, ContactMultiValue>> all;
    qsizetype last = -1;
    for (const Slot& slot : _slots)
        if ((slot.flags & MultiSlot) && slot.property != last) {
            last = slot.property;
            all.append({*SlotProperties[last], *multiValue(*SlotProperties[last])});
        }
    all.append(_multiValues);
    return all;
}

void ContactPerson::setValue(const QString& property, const QVariant& value)
{
    auto values = allValues();
    put(values, property, value, !value.isValid());
    setValues(values, allMultiValues());
}

void ContactPerson::setMultiValue(const QString& property, const ContactMultiValue& value)
{
    auto multiValues = allMultiValues();
    put(multiValues, property, value, false);
    setValues(allValues(), multiValues);
}

void ContactPerson::setValues(const QList<std::pair<QString, QVariant>>& givenValues,
                              const QList<std::pair<QString, ContactMultiValue>>& givenMulti)
{
    // Each property once: in the place it was first given, with its last value.
    QList<std::pair<QString, QVariant>> values;
    values.reserve(givenValues.size());
    for (const auto& [property, value] : givenValues)
        put(values, property, value, !value.isValid());
    QList<std::pair<QString, ContactMultiValue>> multi;
    multi.reserve(givenMulti.size());
    for (const auto& [property, value] : givenMulti)
        put(multi, property, withAddresses(property, value), false);

    // The slots gathered first with views of their texts, so that the texts and the slots
    // take their room once.
    QVarLengthArray<std::pair<Slot, QStringView>, 32> gathered;
    const auto addText = [&](QStringView t, quint8 property, quint8 kind, quint8 label,
                             quint8 flags) {
        gathered.append({{0, quint32(t.size()), property, label, kind, flags}, t});
    };
    _values.clear();
    for (const auto& [property, value] : values) {
        const qsizetype index = slotProperty(property);
        quint32 day = 0;
        if (index >= 0 && value.typeId() == QMetaType::QString)
            addText(ref<QString>(value), quint8(index), TextSlot, 0, 0);
        else if (index >= 0 && slotDate(value, &day))
            gathered.append({{day, 0, quint8(index), 0, DateSlot, 0}, {}});
        else
            _values.append({property, value});
    }
    _multiValues.clear();
    for (const auto& [property, value] : multi) {
        const qsizetype index = slotProperty(property);
        if (index < 0 || !slotMultiValue(value)) {
            _multiValues.append({property, value});
            continue;
        }
        const auto p = quint8(index);
        for (qsizetype i = 0; i < value.entries.size(); ++i) {
            const ContactMultiValue::Entry& e = value.entries.at(i);
            const quint8 label = slotLabel(e.label);
            if (label == CustomLabel)
                addText(e.label, p, LabelSlot, 0, MultiSlot);
            const quint8 flags = MultiSlot | (i == value.primary ? PrimarySlot : 0);
            quint32 day = 0;
            if (const ContactAddress* a = contactAddressIn(e.value)) {
                addText(a->street, p, StreetSlot, label, flags);
                for (const QString* part :
                     {&a->city, &a->state, &a->zip, &a->country, &a->countryCode})
                    addText(*part, p, AddressPartSlot, label, flags);
            } else if (slotDate(e.value, &day)) {
                gathered.append({{day, 0, p, label, DateSlot, flags}, {}});
            } else {
                addText(ref<QString>(e.value), p, TextSlot, label, flags);
            }
        }
    }
    setSlots(gathered);
    _values.squeeze();
    _multiValues.squeeze();
}

namespace {

// Copies the text a byte a character; false when a character is beyond Latin-1 (what was
// written is then of no use).
bool narrowed(QStringView text, char* out)
{
    // Counted by locals: a byte written may be any object for the compiler, and the loop is
    // made vector instructions only when nothing it reads can change.
    auto* __restrict o = reinterpret_cast<uchar*>(out);
    const char16_t* __restrict in = text.utf16();
    const qsizetype n = text.size();
    char16_t all = 0;
    for (qsizetype i = 0; i < n; ++i) {
        all |= in[i];
        o[i] = uchar(in[i]);
    }
    return all <= 0xFF;
}

} // namespace

void ContactPerson::setSlots(GatheredSlots& gathered)
{
    // Nearly always every text is Latin-1: laid out a byte a character and narrowed as it is
    // copied, in one pass. Should one turn out wider, they are laid out again, each as it
    // needs.
    for (const bool assumeNarrow : {true, false}) {
        qsizetype size = 0;
        for (auto& [slot, t] : gathered) {
            if (slot.kind == DateSlot)
                continue;
            slot.offset = quint32(size);
            if (!assumeNarrow && !isLatin1(t))
                slot.flags |= WideSlot;
            size += t.size() * ((slot.flags & WideSlot) ? qsizetype(sizeof(QChar)) : 1);
        }
        QByteArray texts(size, Qt::Uninitialized);
        bool laidOut = true;
        for (const auto& [slot, t] : gathered) {
            if (slot.kind == DateSlot)
                continue;
            char* const out = texts.data() + slot.offset;
            if (slot.flags & WideSlot) {
                std::memcpy(out, t.data(), size_t(t.size()) * sizeof(QChar));
            } else if (!narrowed(t, out)) {
                laidOut = false;
                break;
            }
        }
        if (!laidOut)
            continue;
        QList<Slot> slots;
        slots.reserve(gathered.size());
        for (const auto& [slot, t] : gathered)
            slots.append(slot);
        _texts = std::move(texts);
        _slots = std::move(slots);
        return;
    }
}

// ---- ContactPerson::Values -----------------------------------------------------------

void ContactPerson::Values::set(const QString& property, QStringView text)
{
    const qsizetype index = slotProperty(property);
    if (index < 0) {
        put(_others, property, QVariant(text.toString()), false);
        return;
    }
    for (Single& single : _singles)
        if (single.property == index) {
            single.kind = TextKind;
            single.text = text;
            return;
        }
    _singles.push_back({quint8(index), TextKind, 0, text});
}

void ContactPerson::Values::set(const QString& property, const QDate& date)
{
    const qsizetype index = slotProperty(property);
    quint32 day = 0;
    if (index < 0 || !slotDate(QVariant(date), &day)) {
        set(property, QVariant(date));
        return;
    }
    for (Single& single : _singles)
        if (single.property == index) {
            single.kind = DateKind;
            single.day = day;
            single.text = {};
            return;
        }
    _singles.push_back({quint8(index), DateKind, day, {}});
}

void ContactPerson::Values::set(const QString& property, const QVariant& value)
{
    // A text or a date of a slot's property is kept in the slot.
    if (const qsizetype index = slotProperty(property); index >= 0) {
        if (value.typeId() == QMetaType::QString) {
            _held.push_back(ref<QString>(value));
            set(property, QStringView(_held.back()));
            return;
        }
        if (quint32 day = 0; slotDate(value, &day)) {
            set(property, ref<QDate>(value));
            return;
        }
        std::erase_if(_singles, [&](const Single& single) { return single.property == index; });
    }
    put(_others, property, value, !value.isValid());
}

std::optional<QStringView> ContactPerson::Values::text(const QString& property) const
{
    if (const qsizetype index = slotProperty(property); index >= 0) {
        for (const Single& single : _singles)
            if (single.property == index)
                return single.kind == TextKind ? std::optional(single.text) : std::nullopt;
        return std::nullopt;
    }
    for (const auto& [name, value] : _others)
        if (name == property)
            return value.typeId() == QMetaType::QString
                       ? std::optional(QStringView(ref<QString>(value)))
                       : std::nullopt;
    return std::nullopt;
}

bool ContactPerson::Values::has(const QString& property) const
{
    if (const qsizetype index = slotProperty(property); index >= 0)
        for (const Single& single : _singles)
            if (single.property == index)
                return true;
    return std::any_of(_others.cbegin(), _others.cend(),
                       [&](const auto& entry) { return entry.first == property; });
}

void ContactPerson::Values::addEntry(const Entry& entry)
{
    if (entry.primary)
        for (Entry& other : _entries)
            if (other.property == entry.property)
                other.primary = false;
    _entries.push_back(entry);
}

void ContactPerson::Values::add(const QString& property, QStringView label, QStringView text,
                                bool primary)
{
    const qsizetype index = slotProperty(property);
    Q_ASSERT(index >= 0);
    addEntry({quint8(index), TextKind, primary, 0, label, text});
}

void ContactPerson::Values::add(const QString& property, QStringView label, const QDate& date,
                                bool primary)
{
    const qsizetype index = slotProperty(property);
    Q_ASSERT(index >= 0);
    quint32 day = 0;
    // A reader's dates (years 1 to 9999) all have a day a slot counts.
    if (!slotDate(QVariant(date), &day))
        return;
    addEntry({quint8(index), DateKind, primary, day, label, {}});
}

void ContactPerson::Values::add(const QString& property, QStringView label, const Address& address,
                                bool primary)
{
    const qsizetype index = slotProperty(property);
    Q_ASSERT(index >= 0);
    _addresses.push_back(address);
    addEntry({quint8(index), AddressKind, primary, quint32(_addresses.size() - 1), label, {}});
}

void ContactPerson::Values::clear()
{
    _singles.clear();
    _entries.clear();
    _addresses.clear();
    _held.clear();
    _others.clear();
}

void ContactPerson::setValues(const Values& values)
{
    GatheredSlots gathered;
    const auto addText = [&](QStringView t, quint8 property, quint8 kind, quint8 label,
                             quint8 flags) {
        gathered.append({{0, quint32(t.size()), property, label, kind, flags}, t});
    };
    for (const Values::Single& single : values._singles) {
        if (single.kind == Values::DateKind)
            gathered.append({{single.day, 0, single.property, 0, DateSlot, 0}, {}});
        else
            addText(single.text, single.property, TextSlot, 0, 0);
    }
    // A property's entries one after the other, the properties in the order first given.
    const auto& entries = values._entries;
    for (size_t first = 0; first < entries.size(); ++first) {
        const quint8 p = entries[first].property;
        if (std::any_of(entries.cbegin(), entries.cbegin() + qsizetype(first),
                        [p](const Values::Entry& e) { return e.property == p; }))
            continue;
        for (size_t i = first; i < entries.size(); ++i) {
            const Values::Entry& e = entries[i];
            if (e.property != p)
                continue;
            const quint8 label = slotLabel(e.label);
            if (label == CustomLabel)
                addText(e.label, p, LabelSlot, 0, MultiSlot);
            const quint8 flags = MultiSlot | (e.primary ? PrimarySlot : 0);
            switch (e.kind) {
            case Values::AddressKind: {
                const Values::Address& a = values._addresses[e.at];
                addText(a.street, p, StreetSlot, label, flags);
                for (const QStringView part : {a.city, a.state, a.zip, a.country, a.countryCode})
                    addText(part, p, AddressPartSlot, label, flags);
                break;
            }
            case Values::DateKind:
                gathered.append({{e.at, 0, p, label, DateSlot, flags}, {}});
                break;
            case Values::TextKind: addText(e.text, p, TextSlot, label, flags); break;
            }
        }
    }
    setSlots(gathered);
    _values = values._others;
    _multiValues.clear();
}

QStringList ContactPerson::properties() const
{
    QStringList list;
    qsizetype lastMulti = -1;
    for (const Slot& slot : _slots) {
        if (!(slot.flags & MultiSlot)) {
            list.append(*SlotProperties[slot.property]);
        } else if (slot.property != lastMulti) {
            lastMulti = slot.property;
            list.append(*SlotProperties[lastMulti]);
        }
    }
    for (const auto& entry : _values)
        list.append(entry.first);
    for (const auto& entry : _multiValues)
        list.append(entry.first);
    return list;
}

void ContactPerson::setImageData(const QByteArray& data)
{
    setValue(QStringLiteral("Photo"), data.isEmpty() ? QVariant() : QVariant(data));
}

namespace {

bool isAscii(QStringView text)
{
    return QtPrivate::isAscii(text);
}

// The text case-folded at the end of `out`. Case folding leaves ASCII but A-Z as it is;
// most names and addresses are ASCII.
void appendCaseFolded(QString& out, QStringView text)
{
    if (!isAscii(text)) {
        out += text.toString().toCaseFolded();
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + text.size());
    QChar* o = out.data() + at;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        *o++ = QChar(u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u);
    }
}

// The same for Latin-1 text, as a slot keeps it.
void appendCaseFolded(QString& out, QLatin1StringView text)
{
    if (!QtPrivate::isAscii(text)) {
        out += QString(text).toCaseFolded();
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + text.size());
    QChar* o = out.data() + at;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        *o++ = QChar(char16_t(u + (static_cast<unsigned char>(u - 'A') < 26 ? 'a' - 'A' : 0)));
    }
}

// The text case-folded, in UTF-8, and a line break.
void appendFoldedLine(QByteArray& out, QStringView text)
{
    if (!isAscii(text)) {
        out += text.toString().toCaseFolded().toUtf8();
        out += '\n';
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + text.size() + 1);
    char* o = out.data() + at;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        *o++ = char(u + (char16_t(u - u'A') < 26 ? 'a' - 'A' : 0));
    }
    *o = '\n';
}

// Copies `n` bytes with A-Z folded to a-z, eight at a time; false when a byte is not
// ASCII (what was written is then to be written again the long way).
bool copyFoldedAscii(const uchar* in, char* out, qsizetype n)
{
    constexpr quint64 Ones = 0x0101010101010101ULL;
    constexpr quint64 Highs = 0x8080808080808080ULL;
    quint64 high = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, in + i, 8);
        high |= w;
        // In each byte's low seven bits: at least 'A', and above 'Z', each told by the
        // byte's high bit after an addition that cannot carry into the next byte.
        const quint64 low = w & ~Highs;
        const quint64 fromA = low + Ones * (0x80 - 'A');
        const quint64 aboveZ = low + Ones * (0x7F - 'Z');
        const quint64 upper = fromA & ~aboveZ & ~w & Highs;
        w ^= upper >> 2; // 0x80 >> 2 is the bit between cases
        std::memcpy(out + i, &w, 8);
    }
    uchar tail = 0;
    for (; i < n; ++i) {
        const uchar u = in[i];
        tail |= u;
        out[i] = char(u + (uchar(u - 'A') < 26 ? 'a' - 'A' : 0));
    }
    return !(high & Highs) && !(tail & 0x80);
}

void appendValueSearchText(QByteArray& out, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString: appendFoldedLine(out, ref<QString>(value)); break;
    case QMetaType::QDate: appendFoldedLine(out, ref<QDate>(value).toString(Qt::ISODate)); break;
    case QMetaType::QVariantMap: // read in place: a copy walked would detach
        for (const QVariant& v : ref<QVariantMap>(value))
            appendValueSearchText(out, v);
        break;
    case QMetaType::QVariantList:
        for (const QVariant& v : ref<QVariantList>(value))
            appendValueSearchText(out, v);
        break;
    default:
        if (const ContactAddress* address = contactAddressIn(value))
            for (const auto& [name, text] : addressFields(*address))
                if (!text->isEmpty())
                    appendFoldedLine(out, *text);
        break; // pictures and other data are not searched
    }
}

} // namespace

QByteArray ContactPerson::searchText() const
{
    QByteArray text;
    appendSearchText(text);
    return text;
}

void ContactPerson::appendSearchText(QByteArray& out) const
{
    const qsizetype uid = slotProperty(ContactUIDProperty);
    const auto searched = [uid](const Slot& slot) {
        switch (slot.kind) {
        case TextSlot: return slot.property != uid || (slot.flags & MultiSlot);
        case DateSlot: return true;
        case StreetSlot:
        case AddressPartSlot: return slot.length > 0;
        default: return false; // labels are not searched
        }
    };
    for (const Slot& slot : _slots) {
        if (!searched(slot))
            continue;
        if (slot.kind == DateSlot) {
            appendFoldedLine(out, QDate::fromJulianDay(slot.offset).toString(Qt::ISODate));
        } else if (slot.flags & WideSlot) {
            appendFoldedLine(out, text(slot));
        } else {
            // Most texts are ASCII kept in Latin-1, folded as they are copied; any other the
            // long way.
            const char* const in = _texts.constData() + slot.offset;
            const qsizetype at = out.size();
            out.resize(at + qsizetype(slot.length) + 1);
            char* const o = out.data() + at;
            if (copyFoldedAscii(reinterpret_cast<const uchar*>(in), o, qsizetype(slot.length))) {
                o[slot.length] = '\n';
            } else {
                out.truncate(at);
                appendFoldedLine(out, QString(QLatin1StringView(in, qsizetype(slot.length))));
            }
        }
    }
    for (const auto& [name, value] : _values)
        if (name != ContactUIDProperty)
            appendValueSearchText(out, value);
    for (const auto& entry : _multiValues)
        for (const ContactMultiValue::Entry& e : entry.second.entries)
            appendValueSearchText(out, e.value);
}

bool ContactPerson::slotZip(QString* zip) const
{
    const qsizetype address = slotProperty(ContactAddressProperty);
    const Slot* first = nullptr;
    for (qsizetype i = 0; i + 3 < _slots.size(); ++i) {
        const Slot& slot = _slots.at(i);
        if (slot.property != address || slot.kind != StreetSlot || !(slot.flags & MultiSlot))
            continue;
        if (slot.flags & PrimarySlot) {
            *zip = text(_slots.at(i + 3));
            return true;
        }
        if (!first)
            first = &_slots.at(i + 3);
    }
    if (!first)
        return false;
    *zip = text(*first);
    return true;
}

void ContactPerson::finish()
{
    // The names and the company read where they are kept: a name in a slot is folded from
    // its bytes, without a text and a variant made of it for each person of a store.
    struct Name
    {
        const Slot* slot = nullptr; // a text slot, else `value` holds it
        QString value;
        bool valid = false;
    };
    const auto name = [this](const QString& property) {
        Name n;
        const qsizetype index = slotProperty(property);
        if (const Slot* slot = index >= 0 ? singleSlot(index) : nullptr;
            slot && slot->kind == TextSlot) {
            n.slot = slot;
            n.valid = true;
        } else {
            const QVariant v = value(property);
            n.value = v.toString();
            n.valid = v.isValid();
        }
        return n;
    };
    const Name first = name(ContactFirstNameProperty);
    const Name last = name(ContactLastNameProperty);
    const Name company = name(ContactOrganizationProperty);
    QString zip;
    if (!slotZip(&zip))
        if (const auto addresses = multiValue(ContactAddressProperty);
            addresses && addresses->count() > 0)
            if (const ContactAddress* address =
                    contactAddressIn(addresses->entries.at(addresses->primaryIndex()).value))
                zip = address->zip;
    const auto size = [](const Name& n) {
        return n.slot ? qsizetype(n.slot->length) : n.value.size();
    };
    const auto append = [this](QString& out, const Name& n) {
        if (!n.slot)
            appendCaseFolded(out, n.value);
        else if (!(n.slot->flags & WideSlot))
            appendCaseFolded(out, QLatin1StringView(_texts.constData() + n.slot->offset,
                                                    qsizetype(n.slot->length)));
        else
            appendCaseFolded(out, text(*n.slot));
    };
    SortNames& names = _sortNames;
    names._hasName = first.valid || last.valid;
    names._text.clear();
    // Folding keeps the length of ASCII; other text may grow or shrink.
    names._text.reserve(size(first) + size(last) + size(company) + zip.size());
    append(names._text, first);
    names._firstEnd = qint32(names._text.size());
    append(names._text, last);
    names._lastEnd = qint32(names._text.size());
    append(names._text, company);
    names._companyEnd = qint32(names._text.size());
    appendCaseFolded(names._text, zip);
    names._text.squeeze();
}

QString ContactReadIssue::description() const
{
    return line > 0 ? QStringLiteral("%1, line %2: %3").arg(file, QString::number(line), message)
                    : QStringLiteral("%1: %2").arg(file, message);
}

// ---- ContactStore --------------------------------------------------------------------

bool ContactStore::markIssueTold(const ContactReadIssue& issue)
{
    const QString told = issue.description();
    if (_toldIssues.contains(told))
        return false;
    _toldIssues.insert(told);
    return true;
}

namespace {

std::unique_ptr<ContactStore>& sharedSlot()
{
    static std::unique_ptr<ContactStore> store;
    return store;
}
bool sharedTried = false;
QString sharedError;

struct SharedRead
{
    std::unique_ptr<ContactStore> store;
    QString error;
};

std::future<SharedRead>& pendingSharedRead()
{
    static std::future<SharedRead> read;
    return read;
}

// Finished when the pending read ends, for what waits for it on the event loop.
QFuture<void>& sharedReadEnded()
{
    static QFuture<void> ended;
    return ended;
}

bool sharedReadInBackground = false;

// An entry of a folder: its path in the file system's own bytes, which open it whatever
// they are, and its name as people read it.
struct FolderEntry
{
    QByteArray path;
    QString name;
};

// A name of the file system as people read it: UTF-8, or where the bytes are no UTF-8 (a
// name made under a Latin-1 locale) Latin-1, which every byte is.
QString readableName(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : name;
}

// The files and the folders (links followed) of a folder, hidden ones left out, each list
// in order of name. The names are taken as the bytes the file system gives: Qt decodes
// them as UTF-8, which turns a name that is no UTF-8 into a path to nothing, and the
// people in that file or folder would be left out without a word.
void listFolder(const QByteArray& folder, QList<FolderEntry>* files, QList<FolderEntry>* folders)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.'))
            continue;
        const QByteArray path = prefix + name;
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info;
            if (::stat(path.constData(), &info) != 0)
                continue;
            isFolder = S_ISDIR(info.st_mode);
            isFile = S_ISREG(info.st_mode);
        }
        if (isFolder && folders)
            folders->append({path, readableName(name)});
        else if (isFile && files)
            files->append({path, readableName(name)});
    }
    ::closedir(dir);
    const auto byName = [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; };
    if (files)
        std::sort(files->begin(), files->end(), byName);
    if (folders)
        std::sort(folders->begin(), folders->end(), byName);
}

// The real path of a folder (links resolved); empty when it cannot be found.
QByteArray realPath(const QByteArray& path)
{
    char* real = ::realpath(path.constData(), nullptr);
    if (!real)
        return {};
    const QByteArray result(real);
    std::free(real);
    return result;
}

struct FolderReader
{
    ContactStore& store;
    QList<ContactReadIssue>& issues;

    // The people of the .vcf files directly in the folder, one per UID. The top folder's
    // people belong to no group: they are only added to the store (`keepMembers` false),
    // not listed as well. `relative` names the folder under the top one, for the issues.
    QList<ContactPersonPtr> readFiles(const QByteArray& folder, const QString& relative,
                                      bool keepMembers = true)
    {
        QList<ContactPersonPtr> members;
        QSet<const ContactPerson*> seen;
        QList<FolderEntry> files;
        listFolder(folder, &files, nullptr);
        for (const FolderEntry& entry : std::as_const(files)) {
            if (!isContactFileName(entry.name))
                continue;
            const QString name = relative.isEmpty() ? entry.name : relative + u'/' + entry.name;
            // Opened once by the name the folder listed, in its own bytes.
            QFile file;
            QString reason;
            const std::optional<QByteArray> bytes =
                openOutsideFile(file, entry.path, entry.name, FileBound::ContactFile, &reason)
                    ? readOutsideFile(file, entry.name, FileBound::ContactFile, &reason)
                    : std::nullopt;
            if (!bytes) {
                issues.append({name, 0, reason});
                continue;
            }
            const QList<std::shared_ptr<ContactPerson>> people =
                VCardReader::read(*bytes, name, &issues);
            for (const std::shared_ptr<ContactPerson>& person : people) {
                ContactPersonPtr known = store.personForUniqueId(person->uniqueId());
                if (!known) {
                    store.addPerson(person);
                    known = person;
                }
                if (keepMembers && !seen.contains(known.get())) {
                    seen.insert(known.get());
                    members.append(known);
                }
            }
        }
        return members;
    }

    ContactGroupPtr readGroup(const FolderEntry& folder, const QString& relative)
    {
        auto group = std::make_shared<ContactGroup>();
        group->name = folder.name;
        group->members = readFiles(folder.path, relative);
        group->subgroups = readSubgroups(folder.path, relative);
        return group;
    }

    // The groups of the folder's subfolders. A linked folder is followed, but each real
    // folder is read once: a link back up the tree or a second way to a folder read
    // already gives no group, so a loop of links ends.
    QList<ContactGroupPtr> readSubgroups(const QByteArray& folder, const QString& relative)
    {
        QList<ContactGroupPtr> groups;
        QList<FolderEntry> folders;
        listFolder(folder, nullptr, &folders);
        for (const FolderEntry& sub : std::as_const(folders)) {
            const QByteArray real = realPath(sub.path);
            if (real.isEmpty() || visited.contains(real))
                continue;
            visited.insert(real);
            groups.append(
                readGroup(sub, relative.isEmpty() ? sub.name : relative + u'/' + sub.name));
        }
        return groups;
    }

    QSet<QByteArray> visited; // the real paths of the folders read
};

} // namespace

ContactStore::ContactStore() = default;

ContactStore::~ContactStore() = default;

std::unique_ptr<ContactStore>
ContactStore::readFolder(const QString& folder, QList<ContactReadIssue>* issues, QString* error)
{
    if (!isFolder(folder) && !makeFolders(folder)) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made.").arg(shownPath(folder));
        return nullptr;
    }
    if (!ItemInfo(folder).isReadable() || !isFolder(folder)) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be read.").arg(shownPath(folder));
        return nullptr;
    }
    auto store = std::make_unique<ContactStore>();
    store->_folder = QDir::cleanPath(
        folder.startsWith(u'/') ? folder : absolutePathFromNative(nativeFromPath(folder)));
    FolderReader reader{*store, store->_issues, {}};
    const QByteArray top = nativeFromPath(store->_folder);
    reader.visited.insert(realPath(top));
    reader.readFiles(top, QString(), false);
    store->_groups = reader.readSubgroups(top, QString());
    if (issues)
        *issues = store->_issues;
    return store;
}

QString ContactStore::defaultFolder()
{
    return userFolder(UserFolder::Data) + QStringLiteral("/Orvane/Veltrin/Contacts");
}

ContactStore* ContactStore::sharedStore()
{
    if (!sharedSlot() && !sharedTried) {
        sharedTried = true;
        QString error;
        if (std::future<SharedRead>& pending = pendingSharedRead(); pending.valid()) {
            SharedRead read = pending.get();
            sharedSlot() = std::move(read.store);
            error = read.error;
        } else {
            sharedSlot() = readFolder(defaultFolder(), nullptr, &error);
        }
        sharedError = error;
        if (sharedSlot())
            sharedSlot()->watch();
    }
    return sharedSlot().get();
}

void ContactStore::readSharedStoreInBackground(QObject* context, std::function<void()> whenRead)
{
    std::future<SharedRead>& pending = pendingSharedRead();
    if (!sharedSlot() && !sharedTried && !pending.valid()) {
        QPromise<void> ended;
        sharedReadEnded() = ended.future();
        ended.start();
        // The store is handed to the thread that asked, where it is watched and used. Long
        // work of the program, which nothing stops (a folder is read whole): a quit lets its
        // worker go.
        QThread* home = QThread::currentThread();
        auto result = std::make_shared<std::promise<SharedRead>>();
        pending = result->get_future();
        DocumentController::LongWork reading;
        reading.shown = false;
        reading.title = QStringLiteral("The reading of the contacts");
        reading.work = [folder = defaultFolder(), home, result,
                        ended = std::make_shared<QPromise<void>>(std::move(ended))](WorkProgress&,
                                                                                    Error*) {
            SharedRead read;
            read.store = readFolder(folder, nullptr, &read.error);
            if (read.store)
                read.store->moveToThread(home);
            result->set_value(std::move(read));
            ended->finish();
            return true;
        };
        DocumentController::sharedDocumentController().run(std::move(reading));
    }
    if (!context || !whenRead)
        return;
    if (pending.valid())
        sharedReadEnded().then(context, std::move(whenRead));
    else
        QTimer::singleShot(0, context, std::move(whenRead));
}

bool ContactStore::sharedStoreIsMade()
{
    return sharedSlot() || sharedTried || pendingSharedRead().valid();
}

bool ContactStore::sharedStoreIsBeingRead()
{
    return pendingSharedRead().valid();
}

void ContactStore::setSharedStoreReadInBackground(bool background)
{
    sharedReadInBackground = background;
}

bool ContactStore::sharedStoreReadInBackground()
{
    return sharedReadInBackground;
}

void ContactStore::setSharedStore(std::unique_ptr<ContactStore> store)
{
    // A read started before may have missed what changed since: it is not used.
    if (std::future<SharedRead>& pending = pendingSharedRead(); pending.valid())
        pending.get();
    // An empty one gives the place back to the folder's store, read again on next use.
    sharedTried = store != nullptr;
    sharedError.clear();
    sharedSlot() = std::move(store);
}

QString ContactStore::sharedStoreError()
{
    return sharedError;
}

void ContactStore::reload()
{
    if (_folder.isEmpty())
        return;
    QString error;
    std::unique_ptr<ContactStore> fresh = readFolder(_folder, nullptr, &error);
    if (!fresh)
        return; // keep what was read before
    _people = std::move(fresh->_people);
    _searchBlocks = std::move(fresh->_searchBlocks);
    _byUid = std::move(fresh->_byUid);
    _groups = std::move(fresh->_groups);
    _issues = std::move(fresh->_issues);
    // New subfolders are watched too.
    if (_watcher)
        _watcher->watchTree(_folder);
}

void ContactStore::watch()
{
    if (_watcher || _folder.isEmpty())
        return;
    _changeTimer = new QTimer(this);
    _changeTimer->setSingleShot(true);
    _changeTimer->setInterval(300);
    connect(_changeTimer, &QTimer::timeout, this, &ContactStore::folderChanged);
    // The folders are watched, a change to a file in one among them.
    _watcher = new FolderWatch([this] { _changeTimer->start(); }, this);
    _watcher->watchTree(_folder);
}

void ContactStore::folderChanged()
{
    reload();
    NotificationCenter::defaultCenter().post(ContactStoreChangedExternallyNotification, this);
}

void ContactStore::addPerson(const std::shared_ptr<ContactPerson>& person)
{
    Q_ASSERT(person);
    person->finish();
    _people.append(person);
    // The person's search text is written into the last block; one that would fill it
    // starts the next (a person's text is never split).
    constexpr qsizetype BlockSize = 1 << 20;
    constexpr qsizetype BlockSlack = 1 << 16; // room for the text that ends a block
    if (_searchBlocks.isEmpty())
        _searchBlocks.append(SearchBlock{}); // grows with a small store
    SearchBlock* block = &_searchBlocks.last();
    qsizetype start = block->text.size();
    person->appendSearchText(block->text);
    if (start > 0 && block->text.size() >= BlockSize) {
        SearchBlock next;
        next.firstPerson = _people.size() - 1;
        next.text.reserve(BlockSize + BlockSlack);
        next.text.append(QByteArrayView(block->text).sliced(start));
        block->text.truncate(start);
        if (block->text.capacity() > BlockSize + BlockSlack)
            block->text.squeeze();
        _searchBlocks.append(std::move(next));
        block = &_searchBlocks.last();
        start = 0;
    }
    block->starts.append(start);
    block->text.append('\0');
    // The first person of an id keeps it (one look-up: a slot is never left empty).
    ContactPersonPtr& first = _byUid[person->uniqueId()];
    if (!first)
        first = person;
}

void ContactStore::addGroup(const ContactGroupPtr& group)
{
    _groups.append(group);
}

QList<ContactGroupPtr> ContactStore::groups() const
{
    QList<ContactGroupPtr> all;
    std::function<void(const QList<ContactGroupPtr>&)> walk =
        [&](const QList<ContactGroupPtr>& list) {
            for (const ContactGroupPtr& g : list) {
                all.append(g);
                walk(g->subgroups);
            }
        };
    walk(_groups);
    return all;
}

ContactPersonPtr ContactStore::personForUniqueId(const QString& uid) const
{
    return _byUid.value(uid);
}

QList<ContactPersonPtr> ContactStore::peopleMatching(const QString& word) const
{
    QList<ContactPersonPtr> found;
    if (word.isEmpty())
        return found;
    const QByteArray folded = word.toCaseFolded().toUtf8();
    for (const SearchBlock& block : _searchBlocks) {
        const char* const begin = block.text.constData();
        const char* const end = begin + block.text.size();
        qsizetype person = 0; // in the block
        for (const char* from = begin; from < end;) {
            const auto* hit = static_cast<const char*>(
                memmem(from, size_t(end - from), folded.constData(), size_t(folded.size())));
            if (!hit)
                break;
            // The person whose text holds it, and on from the next one's.
            const qsizetype offset = hit - begin;
            while (person + 1 < block.starts.size() && block.starts.at(person + 1) <= offset)
                ++person;
            found.append(_people.at(block.firstPerson + person));
            if (++person >= block.starts.size())
                break;
            from = begin + block.starts.at(person);
        }
    }
    return found;
}

QStringList ContactStore::allProperties()
{
    return {ContactFirstNameProperty,    ContactLastNameProperty,       ContactMiddleNameProperty,
            ContactTitleProperty,        ContactSuffixProperty,         ContactNicknameProperty,
            ContactOrganizationProperty, ContactDepartmentProperty,     ContactJobTitleProperty,
            ContactBirthdayProperty,     ContactHomePageProperty,       ContactNoteProperty,
            ContactUIDProperty,          ContactPhoneProperty,          ContactEmailProperty,
            ContactURLsProperty,         ContactInstantMessageProperty, ContactRelatedNamesProperty,
            ContactOtherDatesProperty,   ContactAddressProperty};
}

ContactPropertyType ContactStore::typeOfProperty(const QString& property)
{
    if (property == ContactAddressProperty)
        return ContactMultiDictionaryProperty;
    if (property == ContactOtherDatesProperty)
        return ContactMultiDateProperty;
    if (property == ContactPhoneProperty || property == ContactEmailProperty
        || property == ContactURLsProperty || property == ContactInstantMessageProperty
        || property == ContactRelatedNamesProperty)
        return ContactMultiStringProperty;
    if (property == ContactBirthdayProperty)
        return ContactDateProperty;
    if (property == QLatin1String("Photo"))
        return ContactDataProperty;
    return ContactStringProperty;
}

QString ContactStore::localizedPropertyOrLabel(const QString& name)
{
    return LocalizedString(name, QStringLiteral("Contact Properties"));
}

QString ContactStore::defaultCountryCode()
{
    return QLocale::territoryToCode(QLocale::system().territory()).toLower();
}

bool ContactStore::launchContactsFolder(QString* folder)
{
    const QString path = sharedSlot() && !sharedSlot()->folder().isEmpty() ? sharedSlot()->folder()
                                                                           : defaultFolder();
    if (folder)
        *folder = path;
    makeFolders(path);
    // (The folder's own bytes: the file manager reaches the same folder.)
    return QDesktopServices::openUrl(fileUrl(path));
}

} // namespace platform
