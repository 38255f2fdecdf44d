// The store's queries: kit lists, authors, filters, the last import, the graphics query.

#include "kitbrowser/SGCorbeilController.h"

#include "kitbrowser/SGCorbeilControllerPrivate.h"
#include "platform/core/FileNames.h"
#include "platform/core/UserDefaults.h"

#include <QSet>

#include <algorithm>

using sgstore::Predicate;

QList<SGKitRecord> SGCorbeilController::allKits()
{
    // Sorted by name through allKitsSortedBy, so the first list a controller reads also goes
    // through the check against "Kits".
    return allKitsSortedBy(QStringLiteral("name"));
}

QList<SGKitRecord> SGCorbeilController::allKitsSortedBy(const QString& attribute)
{
    // openStore makes and opens the store on first use. If opening fails it shows an alert and
    // still returns the store, so the query below runs against whatever state the store is in.
    SGCorbeilStore& store = d->openStore();
    // The empty Predicate puts no condition on the kits, so every kit is read.
    QList<SGKitRecord> kits = store.kits(Predicate(), attribute);
    // The first list of a controller is checked against "Kits", then read again in the
    // order asked for.
    if (d->verifyPending && verifyAllKits(kits) != kits)
        kits = store.kits(Predicate(), attribute);
    return kits;
}

QList<SGKitRecord> SGCorbeilController::insertAllKitsItemInKitsArray(const QList<SGKitRecord>& kits)
{
    QList<SGKitRecord> result;
    // One extra slot for the All Kits item, which always comes first, ahead of the given kits.
    result.reserve(kits.size() + 1);
    // The item is made once per controller with a fresh UUID, so every call inserts the same
    // record.
    result.append(d->theAllKitsItem());
    result.append(kits);
    return result;
}

QList<SGKitRecord> SGCorbeilController::allAuthors()
{
    return allAuthorsFilteredByWords({});
}

QList<SGKitRecord> SGCorbeilController::allAuthorsFilteredByWords(const QStringList& words)
{
    QList<SGKitRecord> authors;
    QSet<QString> seen;
    // Kits come in author order, and the first kit seen for each author stands for that author in
    // the result.
    for (const SGKitRecord& kit : allKitsSortedBy(QStringLiteral("author"))) {
        // Duplicates are found on the raw author text, while matching uses the folded text. So
        // "Anne" and "anne" give two entries, and both pass or fail together.
        if (seen.contains(kit.author))
            continue;
        seen.insert(kit.author);
        const QString author = sgstore::folded(kit.author);
        // all_of over an empty word list is true, so with no words every author is kept. With
        // {"ann", "lee"}, "Annabel Lee" matches because each folded word is found in the folded
        // name.
        const bool matches = std::all_of(words.cbegin(), words.cend(), [&](const QString& word) {
            return author.contains(sgstore::folded(word));
        });
        if (matches)
            authors.append(kit);
    }
    return authors;
}

QList<SGKitRecord> SGCorbeilController::allKitsForAuthor(const QString& author,
                                                         const QString& orColor,
                                                         bool primaryColorOnly)
{
    Predicate where;
    // A non-null author wins over the colour, and an empty but non-null author still queries
    // author == "". When both are null, the store is never touched.
    if (!author.isNull()) {
        where = Predicate::equals(QStringLiteral("author"), author);
    } else if (!orColor.isNull()) {
        // primaryColorOnly keeps only kits whose primary colours hold the colour. Otherwise a kit
        // also matches when its secondary colours hold it.
        const Predicate primary =
            Predicate::hasElement(QStringLiteral("primaryColorString"), orColor);
        where = primaryColorOnly
                    ? primary
                    : Predicate::anyOf(
                        {primary,
                         Predicate::hasElement(QStringLiteral("secondaryColorString"), orColor)});
    } else {
        return {};
    }
    return d->openStore().kits(where, QStringLiteral("name"));
}

QList<SGKitRecord> SGCorbeilController::filterKitsArrayByKitType(const QList<SGKitRecord>& kits,
                                                                 const QString& kitType)
{
    QList<SGKitRecord> result;
    for (const SGKitRecord& kit : kits) {
        // Exact, case-sensitive comparison, and the kits keep their order.
        if (kit.kitType == kitType)
            result.append(kit);
    }
    return result;
}

QList<SGKitRecord> SGCorbeilController::filterKitsArrayByTypeSubtype(const QList<SGKitRecord>& kits,
                                                                     const QString& type,
                                                                     const QString& subtype)
{
    // Whole elements of the lists, so a type or subtype never matches another that holds its
    // name ("Clip" and "Paper Clip").
    const auto hasElement = [](const QString& list, const QString& element) {
        // Lists are '|'-joined, as combinedStringFromArray writes them. "Paper|Paper Clip" holds
        // "Paper Clip" but not "Clip".
        return list.split(u'|').contains(element);
    };
    QList<SGKitRecord> result;
    for (const SGKitRecord& kit : kits) {
        if (hasElement(kit.typeString, type)
            && (subtype.isEmpty() || hasElement(kit.subtypeString, subtype)))
            result.append(kit);
    }
    return result;
}

QList<SGKitRecord> SGCorbeilController::lastImportKitsFromArray(const QList<SGKitRecord>& kits)
{
    QList<SGKitRecord> result;
    const QString names =
        platform::UserDefaults::standardUserDefaults().stringForKey(sgbrowser::LastImportStringKey);
    // With nothing stored, no kit is returned.
    if (names.isEmpty())
        return result;
    // The result follows the stored order of names, not the order of kits. A name listed twice, or
    // several kits sharing one filename, give repeated records.
    for (const QString& name : names.split(sgbrowser::LastImportSeparator)) {
        for (const SGKitRecord& kit : kits) {
            if (kit.filename == name)
                result.append(kit);
        }
    }
    return result;
}

QStringList SGCorbeilController::typesOfKits()
{
    QStringList types = d->openStore().distinctKitTypes();
    // Names that differ only in case compare equal, and std::sort is not stable, so their order
    // among themselves is unspecified.
    std::sort(types.begin(), types.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return types;
}

QList<SGObjectRecord> SGCorbeilController::objectsMatchingWords(
    const QStringList& words, const std::optional<SGKitRecord>& kit, const QString& kitType,
    const QString& type, const QString& author, const QString& primaryColor,
    const QStringList& secondaryColors, bool matchPrimaryColor, const QString& orientation,
    const QString& paperStyle, const QString& numberOfPictures)
{
    QList<Predicate> parts;
    QString graphicType = type;
    QString subtype;
    // The localized "ALL TYPES" entry turns the type filter off altogether.
    const bool allTypes = type == d->localized(QStringLiteral("ALL TYPES"));
    // A menu entry indented by three spaces is an embellishment subtype. "   Frames" becomes type
    // "Embellishment" (localized) and subtype "Frames".
    if (type.startsWith(QStringLiteral("   "))) {
        subtype = type.mid(3);
        graphicType = d->localized(QStringLiteral("Embellishment"));
    }
    if (d->showLastImport) {
        QList<Predicate> names;
        const QString stored = platform::UserDefaults::standardUserDefaults().stringForKey(
            sgbrowser::LastImportStringKey);
        if (!stored.isEmpty()) {
            // Each stored name goes through platform::storedPath before it is compared with
            // k.filename.
            for (const QString& name : stored.split(sgbrowser::LastImportSeparator))
                names.append(
                    Predicate{QStringLiteral("k.filename = ?"), {platform::storedPath(name)}});
        }
        // The list of names is appended even when it is empty.
        parts.append(Predicate::anyOf(names));
    }
    if (!author.isNull())
        parts.append(Predicate::equals(QStringLiteral("k.author"), author));
    if (!kitType.isNull())
        parts.append(Predicate::equals(QStringLiteral("k.kitType"), kitType));
    // The kit record itself: two packages of one kit (a copy added by hand) stay apart.
    if (kit && !kit->isAllKitsItem())
        parts.append({QStringLiteral("o.kit = ?"), {kit->id}});
    // A subtype is only added together with its type. An unset type, or "ALL TYPES", drops both.
    if (!allTypes && !graphicType.isNull()) {
        parts.append(Predicate::equals(QStringLiteral("o.type"), graphicType));
        if (!subtype.isEmpty())
            parts.append(Predicate::equals(QStringLiteral("o.subtype"), subtype));
    }
    // With primaryOnly set, only the primary colour name must equal the colour. Otherwise it may
    // also be one of the secondary colour names.
    const auto colorTest = [&](const QString& color, bool primaryOnly) {
        const Predicate primary = Predicate::equals(QStringLiteral("o.primaryColorName"), color);
        const Predicate secondary =
            Predicate::hasElement(QStringLiteral("o.secondaryColorNames"), color);
        return primaryOnly ? primary : Predicate::anyOf({primary, secondary});
    };
    if (!primaryColor.isNull())
        parts.append(colorTest(primaryColor, matchPrimaryColor));
    if (!orientation.isNull())
        parts.append(Predicate::equals(QStringLiteral("o.orientation"), orientation));
    if (!paperStyle.isNull())
        parts.append(Predicate::equals(QStringLiteral("o.paperType"), paperStyle));
    if (!numberOfPictures.isNull())
        parts.append(Predicate::equals(QStringLiteral("o.numberOfPictures"), numberOfPictures));
    // Each word must occur, ignoring case, in the name or the tags. The words together are ANDed
    // like every other part.
    for (const QString& word : words) {
        parts.append(
            Predicate::anyOf({Predicate::containsFolded(QStringLiteral("o.name"), word),
                              Predicate::containsFolded(QStringLiteral("o.tagString"), word)}));
    }
    // Each chosen secondary colour: in the secondary colours when only primary colours are to
    // match, else as primary or secondary colour.
    for (const QString& color : secondaryColors) {
        // Each secondary colour adds its own part, so a graphic must carry all of the chosen
        // colours.
        parts.append(matchPrimaryColor
                         ? Predicate::hasElement(QStringLiteral("o.secondaryColorNames"), color)
                         : colorTest(color, false));
    }
    // Every collected part must hold for a graphic to be returned.
    return d->openStore().objects(Predicate::allOf(parts));
}
