// Importing kits: batch steps, one kit at a time (whole or not at all), older copies of a
// kit, the confirmation, and the check that the store and the "Kits" folder agree.

#include "kitbrowser/SGCorbeilController.h"

#include "kitbrowser/SGCorbeilControllerPrivate.h"
#include "kitfile/iCorbeilFile.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/TextForms.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressWindow.h"

#include <QColor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

using sgstore::Predicate;

namespace {

// A key shown to the user; nothing for no key.
QString displayForm(const QString& key)
{
    // An empty key stays empty; any other key goes through the image's display conversion, so
    // stored names match what the user sees.
    return key.isEmpty() ? QStringLiteral("")
                         : iCorbeilImage::convertValueStringToDisplayString(key);
}

// Missing tags count as an empty list, so a kit or image without tags still gets a combined
// string, the one produced for no entries.
QString joinedTags(const std::optional<QStringList>& tags)
{
    return SGCorbeilController::combinedStringFromArray(tags.value_or(QStringList()));
}

// The count is returned as text. An invalid value gives an empty string, and integer types are
// formatted as whole numbers. A double with no fraction is shown as an integer, so 3.0 gives the
// same text as 3, while 2.5 stays "2.5".
QString pictureCount(const QVariant& count)
{
    if (!count.isValid())
        return QStringLiteral("");
    if (platform::isIntegerType(count.typeId()))
        return platform::formatLong(count.toLongLong());
    const double value = count.toDouble();
    return value == double(qint64(value)) ? platform::formatLong(qint64(value))
                                          : QString::number(value);
}

// Keeps the order in which values are first seen and drops empties and repeats. For example, types
// "Frame", "", "Frame", "Mat" give ["Frame", "Mat"].
void appendOnce(QStringList& list, const QString& value)
{
    if (!value.isEmpty() && !list.contains(value))
        list.append(value);
}

// The package's own name, whatever the URL's spelling ("a/b.icorbeil/" gives "b.icorbeil").
QString packageName(const QUrl& url)
{
    // cleanPath drops a trailing slash first; without that, fileName() of a folder URL would be
    // empty and the URL would be reported as holding no kit.
    return QFileInfo(QDir::cleanPath(platform::pathOfFileUrl(url))).fileName();
}

} // namespace

// Each path is step i of paths.size(), so only the last call shows the batch confirmation. An
// empty list imports nothing and shows nothing.
void SGCorbeilController::importCorbeils(const QStringList& paths)
{
    for (qsizetype i = 0; i < paths.size(); ++i)
        importCorbeilURL(platform::fileUrl(paths[i]), quint64(i), quint64(paths.size()), true);
}

// A null path becomes an empty URL, which later counts as a problem. Negative numbers are clamped
// to 0. With numFiles 0, currentIndex + 1 never equals it, so that call never reaches the batch's
// closing step.
bool SGCorbeilController::importCorbeil(const QString& path, qint64 currentIndex, qint64 numFiles,
                                        bool displayConfirmation)
{
    return importCorbeilURL(path.isNull() ? QUrl() : platform::fileUrl(path),
                            quint64(std::max<qint64>(0, currentIndex)),
                            quint64(std::max<qint64>(0, numFiles)), displayConfirmation);
}

// A batch is a run of calls with currentIndex 0 to numFiles - 1. Names that arrived and problems
// gather in d, and the call whose index is numFiles - 1 saves, confirms and shows the result.
// Returns whether this one file arrived.
bool SGCorbeilController::importCorbeilURL(const QUrl& url, quint64 currentIndex, quint64 numFiles,
                                           bool displayConfirmation)
{
    bool arrivedHere = false;
    // A new batch discards whatever an earlier batch left behind if it never reached its last
    // step.
    if (currentIndex == 0) {
        d->importedNames.clear();
        d->importProblems.clear();
    }
    // Only local file URLs are accepted; any other URL gives an empty name and is listed as a
    // problem.
    const QString name = url.isLocalFile() ? packageName(url) : QString();
    if (name.isEmpty()) {
        d->importProblems.append(d->dialogString(QStringLiteral("%@: there is no kit file there."))
                                     .replace(QStringLiteral("%@"), url.toDisplayString()));
    } else {
        // uniquePath picks a free path in the Kits folder, so an existing package is never
        // overwritten. The name recorded below is the one actually chosen, which may differ from
        // the source's name.
        const QString destination = platform::uniquePath(d->kitFolder(name));
        QString error;
        arrivedHere = importCorbeilAtURL(url, platform::fileUrl(destination), true, currentIndex,
                                         numFiles, &error);
        if (arrivedHere)
            d->importedNames.append(QFileInfo(destination).fileName());
        else
            d->importProblems.append(
                QStringLiteral("%1: %2").arg(platform::shownPath(name), error));
    }
    // For example, with three files the calls at indices 0 and 1 return here, and only index 2 (2
    // + 1 == 3) goes on.
    if (currentIndex + 1 != numFiles)
        return arrivedHere;

    // The last file: remember what arrived, confirm, and show it.
    const int arrived = int(d->importedNames.size());
    // The arrived package names, joined with LastImportSeparator, replace the stored last import
    // only when at least one kit arrived.
    if (arrived > 0)
        platform::UserDefaults::standardUserDefaults().setObject(
            d->importedNames.join(sgbrowser::LastImportSeparator), sgbrowser::LastImportStringKey);
    // Problems force the alert even when no confirmation was asked for, so a failed import is
    // always reported.
    if (displayConfirmation || !d->importProblems.isEmpty())
        d->showImportConfirmation(arrived);
    if (arrived > 0) {
        // The flag is set before switchToMode so the mode switch can see it.
        d->showLastImport = true;
        switchToMode(1, d->mode, true);
    }
    // Cleared here as well as at index 0, so the next batch starts empty even if its first call
    // has a nonzero index.
    d->importedNames.clear();
    d->importProblems.clear();
    return arrivedHere;
}

// One sheet for the whole batch. It is critical when nothing arrived and informational when at
// least one kit did. The problems are joined with "\r", one per line.
void SGCorbeilController::Private::showImportConfirmation(int arrived)
{
    platform::Alert alert;
    alert.buttons = {dialogString(QStringLiteral("OK"))};
    const QString problems = importProblems.join(QStringLiteral("\r"));
    if (arrived == 0) {
        alert.style = platform::Alert::Critical;
        // Here every file failed, so the problem count is the file count. One problem picks the
        // singular text.
        alert.messageText = dialogString(importProblems.size() == 1
                                             ? QStringLiteral("The kit could not be imported.")
                                             : QStringLiteral("The kits could not be imported."));
        alert.informativeText = problems;
    } else {
        alert.style = platform::Alert::Informational;
        alert.messageText = dialogString(
            arrived == 1
                ? QStringLiteral("The kit was successfully imported. WARNING: please back up your "
                                 "original kit file.")
                : QStringLiteral(
                    "The kits were successfully imported. WARNING: please back up your "
                    "original kit files."));
        alert.informativeText = dialogString(QStringLiteral("BackupAdvice"));
        // On partial success, the failed kits are listed after a blank line below the backup
        // advice.
        if (!importProblems.isEmpty())
            alert.informativeText +=
                QStringLiteral("\r\r")
                + dialogString(QStringLiteral("These kits could not be imported:"))
                + QStringLiteral("\r") + problems;
    }
    alert.beginSheetModalForWindow(window());
}

bool SGCorbeilController::importCorbeilAtURL(const QUrl& source, const QUrl& libraryKitURL,
                                             bool showProgress, quint64 currentIndex,
                                             quint64 numFiles, QString* error)
{
    // The library URL is turned into a plain path; the work happens in importOne.
    return d->importOne(source, platform::pathOfFileUrl(libraryKitURL), showProgress, currentIndex,
                        numFiles, error);
}

// Two modes, chosen by source. With a source, the package is read, copied into Kits under a
// temporary name, and its records written in one transaction; the copy is then moved to
// destination and the transaction committed. With an empty source, the package already at
// destination is read and only its records are written, as a rebuild. Any failure undoes the copy,
// the rows and the progress window.
bool SGCorbeilController::Private::importOne(const QUrl& source, const QString& destination,
                                             bool showProgress, quint64 currentIndex,
                                             quint64 numFiles, QString* error)
{
    // error may be null; the reason is then dropped, but the result is still false.
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const bool copying = !source.isEmpty();
    iCorbeilFile kit;
    platform::Error problem;
    // In a rebuild, the package read is the one already at destination.
    if (!kit.readFromURL(copying ? source : platform::fileUrl(destination), &problem))
        return fail(problem.description);
    SGCorbeilStore& kits = openStore();
    if (!kits.isOpen())
        return fail(dialogString(QStringLiteral("The kit library cannot be opened.")));

    const iCorbeilFile::ImageList& objects = kit.objects();
    platform::ProgressWindow* progress = nullptr;
    if (showProgress) {
        // The range is objects + 2: value 1 at the start, i + 2 for object i, and the maximum at
        // the end. Three objects give steps 1, 2, 3, 4 and a final 5.
        progress = platform::ProgressWindow::startProgressWindowWithTitle(
            QString(), double(objects.size() + 2), window());
    }
    // Clearing the pointer makes a second call harmless, since giveUp and the normal end both call
    // it.
    const auto endProgress = [&progress] {
        if (progress)
            progress->endProgressWindow();
        progress = nullptr;
    };
    if (progress) {
        progress->setMessage(
            numFiles < 2
                ? localized(QStringLiteral("Importing %@\\U2026"))
                      .replace(QStringLiteral("%@"), kit.name())
                : localized(QStringLiteral("Importing %@ (%d of %d)\\U2026"))
                      .replace(QStringLiteral("%@"), kit.name())
                      .replace(QStringLiteral("(%d of %d)"),
                               QStringLiteral("(%1 of %2)").arg(currentIndex + 1).arg(numFiles)));
        progress->setValue(1);
    }

    // The package goes into "Kits" under a name no kit bears until its records are in.
    const QString filename = QFileInfo(destination).fileName();
    QString waiting;
    if (copying) {
        // The temporary name starts with ImportingPrefix plus a fresh UUID, so
        // removeLeftoverImports can find the copy if the import never finishes.
        waiting = kitsFolder() + u'/' + sgbrowser::ImportingPrefix + platform::UUIDString();
        platform::Error copyProblem;
        if (!platform::copyItem(QDir::cleanPath(platform::pathOfFileUrl(source)), waiting,
                                &copyProblem)) {
            endProgress();
            return fail(copyProblem.description);
        }
    }
    const auto giveUp = [&](const QString& why) {
        if (!waiting.isEmpty())
            platform::removeItem(waiting);
        // The rows written so far are rolled back; so is the store's copy of them.
        kits.forgetObjects();
        endProgress();
        return fail(why);
    };

    const std::shared_ptr<iCorbeilInfo> info = kit.info();
    SGKitRecord record;
    record.UID = info->UUID();
    record.name = info->name();
    record.filename = filename;
    // The author is the designer's name if there is one, otherwise the contact name, otherwise
    // empty.
    record.author = !info->designerName().isEmpty()          ? info->designerName()
                    : !info->designerContactName().isEmpty() ? info->designerContactName()
                                                             : QStringLiteral("");
    record.kitType = SGCorbeilController::englishNameForKitType(info->kitType());
    record.kitSize = SGCorbeilController::englishNameForKitSize(info->kitSize());
    // A null description is stored as an empty string.
    record.kitDescription = info->description().isNull() ? QStringLiteral("") : info->description();
    record.tagString = joinedTags(info->tags());

    // One transaction covers removing older copies, the kit row, every object row and the summary
    // update, so the store sees all of them or none.
    platform::SqlStore::Transaction transaction(kits.sql());
    QString why;
    QStringList replaced;
    // A kit imported again replaces its older copies (only an import does: rebuilding keeps
    // every package it finds).
    if (!transaction.isActive() || (copying && !kits.deleteKitsWithUID(record.UID, &replaced, &why))
        || !kits.insertKit(record, &why))
        return giveUp(why.isEmpty()
                          ? dialogString(QStringLiteral("The kit library cannot be changed."))
                          : why);

    // These gather the distinct values over all images, for the kit row's summary strings.
    QStringList types, subtypes, primaryColors, secondaryColors;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const iCorbeilImage& image = *objects[i];
        if (progress)
            progress->setValue(double(i + 2));
        SGObjectRecord object;
        // Each object refers to its kit through record.id as it stands after insertKit, the same
        // id the summary update below uses.
        object.kit = {record.id, record.UID, record.filename, record.name, record.author};
        // Object UIDs are made fresh on each import or rebuild; they are not read from the
        // package.
        object.UID = platform::UUIDString();
        object.filename = image.filename();
        object.name = image.name();
        object.type = displayForm(image.type());
        object.subtype = displayForm(image.subtype());
        object.orientation = displayForm(image.orientation());
        object.paperType = displayForm(image.paperType());
        object.numberOfPictures = pictureCount(image.numberOfPictures());
        object.tagString = joinedTags(image.tags());
        object.primaryColorName = displayForm(image.primaryColorName());
        object.primaryColorValue = platform::orvaneStringRepresentation(image.primaryColor());
        QStringList names, values;
        // names and values are filled in the same order, so entry i of one matches entry i of the
        // other in the stored strings.
        for (const QVariant& entry : image.secondaryColors()) {
            const QVariantMap color = entry.toMap();
            names.append(displayForm(color.value(VQName).toString()));
            values.append(
                platform::orvaneStringRepresentation(color.value(VQColorActual).value<QColor>()));
        }
        object.secondaryColorNames = SGCorbeilController::combinedStringFromArray(names);
        object.secondaryColorValues = SGCorbeilController::combinedStringFromArray(values);
        object.thumbnailFilename = image.thumbnailFilename();
        object.detailThumbnailFilename = image.detailThumbnailFilename();
        // One object that cannot be inserted abandons the whole kit.
        if (!kits.insertObject(object, &why))
            return giveUp(why);
        appendOnce(types, object.type);
        appendOnce(subtypes, object.subtype);
        appendOnce(primaryColors, object.primaryColorName);
        for (const QString& name : names)
            appendOnce(secondaryColors, name);
    }
    // Runs after every object is in, so the summaries cover all of them.
    if (!kits.sql().execute(QStringLiteral("UPDATE Kit SET typeString = ?, subtypeString = ?, "
                                           "primaryColorString = ?, secondaryColorString = ? "
                                           "WHERE id = ?"),
                            {SGCorbeilController::combinedStringFromArray(types),
                             SGCorbeilController::combinedStringFromArray(subtypes),
                             SGCorbeilController::combinedStringFromArray(primaryColors),
                             SGCorbeilController::combinedStringFromArray(secondaryColors),
                             record.id}))
        return giveUp(dialogString(QStringLiteral("The kit library cannot be changed.")));
    if (progress)
        progress->setValue(double(objects.size() + 2));

    // The package takes its name, then the records count; either failing undoes the other.
    if (copying && !platform::moveItemToFreePath(waiting, destination))
        return giveUp(QStringLiteral("The kit could not be placed in the library as \"%1\".")
                          .arg(platform::shownPath(filename)));
    platform::Error commitProblem;
    // On a failed commit, the package is moved back to the temporary name so giveUp deletes it,
    // and no package is left without rows.
    if (!transaction.commit(&commitProblem)) {
        if (copying)
            platform::moveItemToFreePath(destination, waiting);
        return giveUp(commitProblem.description);
    }
    // Only now do the older copies go.
    for (const QString& old : replaced) {
        // An empty name names no package, and the new package's own name must not be removed.
        if (old == filename || old.isEmpty())
            continue;
        platform::Error removal;
        // A leftover older copy is only logged; the import still succeeds.
        if (!platform::removeItem(kitFolder(old), &removal))
            qWarning().noquote() << QStringLiteral("The older copy %1 of the kit stays: %2")
                                        .arg(platform::shownPath(old), removal.description);
    }
    endProgress();
    return true;
}

// The rows go first, in their own transaction. Packages are removed only after a successful
// commit, so a failure leaves files and records as they were.
void SGCorbeilController::deleteDuplicateKitWithUID(const QString& uid)
{
    SGCorbeilStore& kits = d->openStore();
    if (!kits.isOpen())
        return;
    QStringList filenames;
    platform::SqlStore::Transaction transaction(kits.sql());
    if (!transaction.isActive() || !kits.deleteKitsWithUID(uid, &filenames, nullptr)
        || !transaction.commit())
        return;
    for (const QString& filename : filenames) {
        if (!filename.isEmpty())
            platform::removeItem(d->kitFolder(filename));
    }
}

// Any entry with ImportingPrefix is a temporary copy from an import that never finished.
void SGCorbeilController::Private::removeLeftoverImports()
{
    for (const QString& name : platform::folderEntries(kitsFolder())) {
        if (name.startsWith(sgbrowser::ImportingPrefix))
            platform::removeItem(kitFolder(name));
    }
}

// Brings the store into line with the Kits folder. Records whose package is gone are deleted, and
// packages with no record are rebuilt from their contents. The given list is returned unchanged if
// the store won't open; otherwise a list reloaded after any change is returned. It also clears
// verifyPending.
QList<SGKitRecord> SGCorbeilController::verifyAllKits(const QList<SGKitRecord>& kits)
{
    d->verifyPending = false;
    SGCorbeilStore& store = d->openStore();
    if (!store.isOpen())
        return kits;
    // Temporary copies are cleared before listing, so they are never counted as packages.
    d->removeLeftoverImports();
    // (Hidden entries are none of the library's kits.)
    QStringList entries = platform::folderEntries(d->kitsFolder());
    entries.removeIf([](const QString& entry) { return entry.startsWith(u'.'); });
    // A set for the membership checks below.
    const QSet<QString> present(entries.cbegin(), entries.cend());

    QList<SGKitRecord> current = kits;
    bool deleted = false;
    QSet<QString> recorded;
    for (const SGKitRecord& kit : kits) {
        if (!present.contains(kit.filename)) {
            // deleteKit comes first, so it runs for each missing package even after an earlier
            // deletion set the flag.
            deleted = store.deleteKit(kit.id, nullptr) || deleted;
        } else {
            recorded.insert(kit.filename);
        }
    }
    // The list is reloaded only when a record was actually removed.
    if (deleted)
        current = allKits();

    platform::ProgressWindow* progress = nullptr;
    int attempted = 0;
    int rebuilt = 0;
    for (const QString& entry : entries) {
        // Only entries whose suffix is exactly "icorbeil" count, compared case-sensitively, and
        // only when no record holds that filename.
        if (QFileInfo(entry).suffix() != QLatin1String("icorbeil") || recorded.contains(entry))
            continue;
        // The window opens at the first package needing a rebuild, so a library already in order
        // shows none. It is indeterminate because the total is not counted first.
        if (attempted++ == 0) {
            progress =
                platform::ProgressWindow::startProgressWindowWithTitle(QString(), 0, d->window());
            if (progress)
                progress->setIndeterminate(true);
        }
        if (progress)
            progress->setMessage(
                d->localized(QStringLiteral("Rebuilding iCorbeil Library (Kit %d)\\U2026"))
                    .replace(QStringLiteral("%d"), QString::number(attempted)));
        QString error;
        // An empty source makes this a rebuild: no copy is made and no older copies are deleted.
        if (d->importOne(QUrl(), d->kitFolder(entry), false, 0, 0, &error))
            ++rebuilt;
        else
            qWarning().noquote()
                << QStringLiteral("The kit %1 in the library cannot be read: %2").arg(entry, error);
    }
    // A package that cannot be read is left in place and only logged, so it is tried again at the
    // next check.
    if (rebuilt > 0)
        current = allKits();
    if (progress)
        progress->endProgressWindow();
    return current;
}
