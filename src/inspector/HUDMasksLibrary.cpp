/*
 * Loads the mask records from a read-only SQL store once and keeps them in one process-wide state
 * shared by masks(), path() and setPath(). masks() calls readMasks lazily on its first use. If
 * that read fails, masks() stores an empty list and shows a critical alert, so later calls return
 * the empty list without reading again until setPath clears the cache. readMasks joins each mask
 * object with its picture data, leaves out rows whose picture is too large or unreadable, and
 * orders the rest by their index field. path() prefers a path given to setPath, then the bundled
 * file resource, then the bare file name.
 */
#include "inspector/HUDMasksLibrary.h"

#include "platform/core/Error.h"
#include "platform/core/Strings.h"
#include "platform/drawing/Bundle.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Alert.h"

#include <QApplication>
#include <QDebug>

#include <algorithm>
#include <optional>

namespace {

// The state that masks(), path() and setPath() share; a function-local static, so it is built on
// first use.
struct LibraryState
{
    QString path; // null: the file resource
    // An empty optional means not read yet. An empty list left by a failed read stops masks() from
    // reading and alerting again.
    std::optional<QList<HUDMaskRecord>> masks;
};

LibraryState& state()
{
    static LibraryState s;
    return s;
}

// The picture in the data; null for none, and for one stating more pixels than the
// platform reads, whose size then goes to *refused (cleared otherwise).
QImage decoded(const QVariant& data, std::optional<QSize>* refused = nullptr)
{
    const QByteArray bytes = data.toByteArray();
    if (refused)
        refused->reset();
    // Empty bytes, such as the null column the LEFT JOIN gives a mask without a data row, yield a
    // null image without calling the decoder, and `refused` stays cleared.
    return bytes.isEmpty() ? QImage() : platform::uprightPicture(bytes, refused);
}

void reportFailure(const platform::Error& error)
{
    qWarning().noquote() << error.description;
    platform::Alert alert;
    alert.style = platform::Alert::Critical;
    alert.messageText = platform::LocalizedString(
        QStringLiteral("The masks library cannot be read."), QStringLiteral("DialogStrings"));
    alert.informativeText = error.description;
    alert.buttons = {
        platform::LocalizedString(QStringLiteral("OK"), QStringLiteral("DialogStrings"))};
    alert.beginSheetModalForWindow(QApplication::activeWindow());
}

} // namespace

std::optional<QList<HUDMaskRecord>> HUDMasksLibrary::readMasks(const QString& path,
                                                               platform::Error* error)
{
    platform::SqlStore store;
    // Any status other than Open ends the read with no list; the store is expected to have filled
    // `error`.
    if (store.openReadOnly(path, SchemaVersion, error) != platform::SqlStore::OpenStatus::Open)
        return std::nullopt;
    // The LEFT JOIN keeps masks that have no MaskData row, and ORDER BY o.id fixes the order that
    // the stable sort below keeps for equal indexes.
    const std::optional<QList<QVariantList>> rows = store.select(
        QStringLiteral("SELECT o.name, o.thumbnail, o.\"index\", o.defaultSoftness, d.imageData "
                       "FROM MaskObject o LEFT JOIN MaskData d ON d.id = o.maskData "
                       "ORDER BY o.id"),
        {}, error);
    if (!rows)
        return std::nullopt;
    QList<HUDMaskRecord> masks;
    for (const QVariantList& row : *rows) {
        HUDMaskRecord mask;
        mask.name = row.value(0).toString();
        mask.thumbnail = decoded(row.value(1));
        mask.index = row.value(2).toLongLong();
        mask.defaultSoftness = row.value(3).toLongLong();
        std::optional<QSize> refused;
        mask.picture = decoded(row.value(4), &refused);
        // The size check comes before the null check because a refused picture is also null; this
        // way the log names the size instead of calling the picture unreadable.
        if (refused) {
            qWarning().noquote()
                << QStringLiteral("The mask \"%1\" of %2 is a picture of %3 \u00d7 %4 pixels, "
                                  "too large to read; it is left out.")
                       .arg(mask.name, path)
                       .arg(refused->width())
                       .arg(refused->height());
            continue;
        }
        if (mask.picture.isNull()) {
            qWarning().noquote()
                << QStringLiteral("The mask \"%1\" of %2 has no picture that can be read; it is "
                                  "left out.")
                       .arg(mask.name, path);
            continue;
        }
        masks.append(mask);
    }
    // A stable sort keeps id order among equal indexes: ids 5, 6 and 7 with indexes 2, 1 and 1
    // come out as 6, 7, 5.
    std::stable_sort(
        masks.begin(), masks.end(),
        [](const HUDMaskRecord& a, const HUDMaskRecord& b) { return a.index < b.index; });
    return masks;
}

const QList<HUDMaskRecord>& HUDMasksLibrary::masks()
{
    LibraryState& s = state();
    if (!s.masks) {
        platform::Error error;
        s.masks = readMasks(path(), &error);
        if (!s.masks) {
            // An empty list replaces the failed read, so a broken store is read and reported once
            // per path, not on every call.
            s.masks.emplace();
            reportFailure(error);
        }
    }
    return *s.masks;
}

QString HUDMasksLibrary::path()
{
    const QString& set = state().path;
    if (!set.isNull())
        return set;
    const QString found = platform::Bundle().pathForFileResource(fileName());
    // With no path set and no bundled resource, the bare file name is returned and resolved by the
    // store against the working directory.
    return found.isNull() ? fileName() : found;
}

void HUDMasksLibrary::setPath(const QString& path)
{
    state().path = path;
    // Resetting destroys the cached list, so no caller may keep the reference from masks() across
    // this call; the next masks() reads from the new path.
    state().masks.reset();
}
