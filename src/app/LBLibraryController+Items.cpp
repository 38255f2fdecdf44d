// The store and the items: opening, saving, loading, adding files and graphics,
// reordering and deleting.

#include "app/LBLibraryController.h"

#include "canvas/LBGraphicView.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/DocumentFileDialog.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ProgressWindow.h"

#include <QButtonGroup>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QRadioButton>

namespace {

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

QString libraryString(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("Library drawer"));
}

QString dialogString(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
}

// There is one answer for the whole process. When it is set, openPanel uses it and shows no
// dialog.
LBLibraryController::OpenPanelAnswer& openPanelAnswer()
{
    static LBLibraryController::OpenPanelAnswer answer;
    return answer;
}

// PNG data of a picture (vector pictures drawn at their size).
QByteArray pngDataOfImage(const LBLibraryController::ImagePtr& image)
{
    if (!image)
        return {};
    // The picture is rasterised and then wrapped again so that pngData can encode it. A null
    // picture or a failed wrap gives empty data, and loadObjects deletes any item whose thumbnail
    // is empty.
    const QImage bitmap = image->forcedBitmapImageRep();
    const LBLibraryController::ImagePtr encodable =
        platform::Image::fromBitmap(bitmap, image->size());
    return encodable ? encodable->pngData() : QByteArray();
}

} // namespace

// ==== The store ===========================================================================

QString LBLibraryController::storePath() const
{
    return LBProcessState::applicationSupportPath() + QStringLiteral("Favorites");
}

LBLibraryStore* LBLibraryController::store()
{
    // An open store is reused; a store that is no longer open is opened again on the next call,
    // unless a hard failure was recorded.
    if (_store && _store->isOpen())
        return _store.get();
    // Once Failed has been seen, null is returned without trying again and without showing another
    // alert.
    if (_storeFailed)
        return nullptr;
    LBLibraryStore::EntityNames names;
    names.collection = collectionEntityName();
    names.category = categoryEntityName();
    names.object = objectEntityName();
    names.objectData = objectDataEntityName();
    auto store = std::make_unique<LBLibraryStore>(names);
    const QString path = storePath();
    platform::makeFolders(QFileInfo(path).absolutePath());
    platform::Error error;
    QString setAside;
    // Created marks the old library for import. Salvaged tells the user where the damaged file was
    // kept and then uses the new store. Locked returns null without setting _storeFailed, so the
    // next call tries again. Failed alerts once.
    switch (store->open(path, &error, &setAside)) {
    case LBLibraryStore::OpenResult::Opened: break;
    case LBLibraryStore::OpenResult::Created: _importOldLibrary = true; break;
    case LBLibraryStore::OpenResult::Salvaged: {
        platform::Alert alert;
        alert.messageText = dialogString(QStringLiteral("Your Favorites file was damaged."));
        alert.informativeText =
            dialogString(QStringLiteral("The items that could still be read were copied into a "
                                        "new Favorites file. The damaged file was kept as "
                                        "\u201c%@\u201d."))
                .replace(QStringLiteral("%@"), platform::shownPath(setAside));
        alert.buttons = {dialogString(QStringLiteral("OK"))};
        alert.runModal();
        break;
    }
    case LBLibraryStore::OpenResult::Locked:
        // Another program holds it: left alone, and tried again on the next use.
        qWarning().noquote() << QStringLiteral("The favourites %1 are in use elsewhere: %2")
                                    .arg(platform::shownPath(path), error.description);
        return nullptr;
    case LBLibraryStore::OpenResult::Failed: {
        _storeFailed = true;
        platform::Alert alert;
        alert.messageText = error.description;
        alert.runModal();
        return nullptr;
    }
    }
    // The store is kept only after an outcome that opened it; Locked and Failed return before this
    // line.
    _store = std::move(store);
    return _store.get();
}

// Wraps one transaction: begin, run the body, roll back if it returns false, and otherwise save.
// It returns false, with no alert, when there is no store; when begin or the body fails, and when
// saving fails, an alert is shown.
bool LBLibraryController::change(const std::function<bool(platform::Error*)>& body)
{
    LBLibraryStore* library = store();
    if (!library)
        return false;
    platform::Error error;
    if (!library->begin(&error)) {
        reportFailedSave(error);
        return false;
    }
    if (!body(&error)) {
        // The rollback comes before the alert, so the store is not left in the middle of a
        // transaction while the modal alert is up.
        library->rollback();
        reportFailedSave(error);
        return false;
    }
    return saveChanges();
}

bool LBLibraryController::saveChanges()
{
    LBLibraryStore* library = store();
    if (!library)
        return false;
    platform::Error error;
    if (library->save(&error))
        return true;
    reportFailedSave(error);
    return false;
}

void LBLibraryController::reportFailedSave(const platform::Error& error)
{
    qWarning().noquote()
        << QStringLiteral("The favourites could not be saved: %1").arg(error.description);
    platform::Alert alert;
    alert.messageText = dialogString(QStringLiteral("Your Favorites file couldn't be updated."));
    alert.informativeText = error.description;
    alert.buttons = {dialogString(QStringLiteral("OK"))};
    alert.runModal();
}

void LBLibraryController::reloadAfterChange()
{
    loadObjects();
    adjustNumCellsInMatrix(false);
    populateMatrixCells();
}

// ==== Loading =============================================================================

void LBLibraryController::loadObjects()
{
    // The three lists are always cleared and filled together, so entry i in each describes the
    // same item; moveGraphicAtIndex and the cells rely on this.
    _objects.clear();
    _thumbnails.clear();
    _names.clear();
    LBLibraryStore* library = store();
    if (_collections.isEmpty() || !library)
        return;
    const qint64 row = selectedRow();
    // With no selected row, the lists stay empty.
    if (row < 0)
        return;
    QList<qint64> categories;
    // A collection row shows all of its categories, one after another in order; a category row
    // shows only that category.
    if (rowIsCollection(row)) {
        const qint64 id = idOfRow(row);
        for (const LBLibraryStore::Collection& collection : std::as_const(_collections)) {
            if (collection.id == id) {
                for (const LBLibraryStore::Category& category : collection.categories)
                    categories.append(category.id);
            }
        }
    } else {
        categories.append(idOfRow(row));
    }

    QList<LBLibraryStore::Object> setAside;
    for (qint64 category : std::as_const(categories)) {
        platform::Error error;
        std::optional<QList<LBLibraryStore::Object>> found =
            library->objectsInCategory(category, &error);
        // A category that cannot be read is logged and skipped, and the other categories still
        // load.
        if (!found) {
            qWarning().noquote() << error.description;
            continue;
        }
        _objects.reserve(_objects.size() + found->size());
        for (LBLibraryStore::Object& object : *found) {
            // An item with no thumbnail cannot be drawn, so it is kept out of the lists and set
            // aside.
            if (object.thumbnail.isEmpty()) {
                setAside.append(object);
                continue;
            }
            _thumbnails.append(LBLibraryThumbnail::fromData(object.thumbnail));
            object.thumbnail = QByteArray(); // the thumbnail keeps it
            // A null name is stored as an empty string, so _names never holds a null.
            _names.append(object.name.isNull() ? QStringLiteral("") : object.name);
            _objects.append(std::move(object));
        }
    }
    if (setAside.isEmpty())
        return;
    // Items without a thumbnail cannot be shown: they go, from the last to the first.
    const bool removed = change([&](platform::Error* error) {
        for (qsizetype i = setAside.size() - 1; i >= 0; --i) {
            if (!library->deleteObject(setAside[i], error))
                return false;
        }
        return true;
    });
    if (removed)
        loadObjects();
}

// ==== Where new items go ==================================================================

qint64 LBLibraryController::categoryForRow(qint64 row) const
{
    // 0 means no category, and every caller treats it as nowhere to add. A collection row gives
    // its first category, or 0 when it has none.
    if (row < 0)
        return 0;
    if (!rowIsCollection(row))
        return idOfRow(row);
    const qint64 id = idOfRow(row);
    for (const LBLibraryStore::Collection& collection : _collections) {
        if (collection.id == id)
            return collection.categories.isEmpty() ? 0 : collection.categories.first().id;
    }
    return 0;
}

qint64 LBLibraryController::insertionPosition() const
{
    const qint64 selected = _matrix ? _matrix->selectedIndex() : -1;
    // Without a selection, or with one past the end, items go at the end. For example, selection 7
    // with 5 items gives 5.
    return selected >= 0 ? std::min<qint64>(selected, graphicCount()) : graphicCount();
}

// Turns a position in the matrix into an index inside the category. An item of that category at
// the position gives its own index, so the new item goes before it. Otherwise, one of that
// category just before gives its index plus one. Otherwise, the category's count is used.
qint64 LBLibraryController::categoryIndexForPosition(qint64 position, qint64 category)
{
    if (position >= 0 && position < _objects.size() && _objects[position].category == category)
        return _objects[position].index;
    // For example, with items A0 A1 A2 followed by a B item at position 3, adding to A at position
    // 3 finds A2 before it and gives index 3.
    if (position > 0 && position - 1 < _objects.size()
        && _objects[position - 1].category == category)
        return _objects[position - 1].index + 1;
    return store() ? store()->objectCount(category) : 0;
}

// ==== Picture files =======================================================================

QStringList LBLibraryController::imageFileTypes()
{
    // Built once per process: the formats the reader supports, in lower case, plus the listed
    // extensions, minus svg and svgz.
    static const QStringList types = [] {
        QStringList list;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            list.append(QString::fromLatin1(format).toLower());
        for (const char* vector : {"pdf", "eps", "epsf", "psd", "jpeg", "jpg", "tif", "tiff"}) {
            if (!list.contains(QLatin1String(vector)))
                list.append(QLatin1String(vector));
        }
        list.removeAll(QStringLiteral("svg"));
        list.removeAll(QStringLiteral("svgz"));
        return list;
    }();
    return types;
}

qint64 LBLibraryController::addImageFiles(const QStringList& files, qint64 category, bool copyFiles,
                                          qint64 position, platform::Error* error)
{
    LBLibraryStore* library = store();
    if (!library || category == 0 || files.isEmpty())
        return 0;
    // The progress window runs from 0 to the number of files and may be null, so each use is
    // checked.
    platform::ProgressWindow* progress = platform::ProgressWindow::startProgressWindowWithTitle(
        QStringLiteral(""), double(files.size()), documentWindow());
    if (progress)
        progress->setMessage(libraryString(QStringLiteral("Loading Files...")));
    // Each added file moves the index on by one, so the files keep the order in which they were
    // chosen.
    qint64 index = categoryIndexForPosition(position, category);
    qint64 added = 0;
    qint64 skipped = 0;
    bool failed = false;
    for (qsizetype i = 0; i < files.size() && !failed; ++i) {
        if (progress)
            progress->setValue(double(i + 1));
        const QString path = QFileInfo(files[i]).absoluteFilePath();
        const QString extension = QFileInfo(path).suffix().toLower();
        std::optional<QByteArray> read;
        // A file whose extension is not in the list is counted as skipped without being read.
        if (imageFileTypes().contains(extension))
            read = platform::readOutsideFile(path, platform::FileBound::Picture);
        if (!read) {
            ++skipped;
            continue;
        }
        QByteArray data = *read;
        ImagePtr image = platform::Image::fromData(data);
        // Only when copying is EPS data replaced by its PDF; a linked EPS file stays as it is.
        if (copyFiles && image
            && image->representationKind() == platform::Image::RepresentationKind::EPS) {
            // PostScript is kept as the PDF it converts to.
            data = image->pdfData();
            image = data.isEmpty() ? nullptr : platform::Image::fromData(data);
        }
        // Data that cannot be decoded, that reports a load error, or whose size is empty is
        // skipped and counted.
        if (!image || !image->loadError().isEmpty() || image->size().isEmpty()) {
            ++skipped;
            continue;
        }
        LBLibraryStore::Object object;
        // (A name, shown and kept as text: a byte that is not is shown as "\xNN".)
        object.name = platform::shownPath(QFileInfo(path).completeBaseName());
        object.thumbnail = pngDataOfImage(thumbnailFromImage(image));
        object.index = index;
        object.category = category;
        std::optional<LBLibraryStore::ObjectData> objectData;
        if (copyFiles) {
            object.type = LBLibraryStore::ImageDataObject;
            objectData = LBLibraryStore::ObjectData{data, QByteArray()};
        } else {
            object.type = LBLibraryStore::LinkedFileObject;
            object.filePath = path;
        }
        // The indexes are shifted before the insert to make room. A store failure stops the loop,
        // and -1 lets change roll back every file added by this call; no skipped-files alert is
        // shown in that case.
        if (!library->adjustIndexes(index, category, true, error)
            || !library->insertObject(object, objectData, error)) {
            failed = true;
            break;
        }
        ++index;
        ++added;
    }
    if (progress)
        progress->endProgressWindow();
    if (failed)
        return -1;
    // The skipped-files alert comes only after the progress window has closed.
    if (skipped > 0)
        showSkippedFiles(skipped, files.size());
    return added;
}

void LBLibraryController::showSkippedFiles(qint64 skipped, qint64 chosen)
{
    platform::Alert alert;
    alert.messageText = libraryString(QStringLiteral("Skipped File(s)"));
    // The wording depends on the counts. For example, 3 skipped out of 5 chosen gives "3 of the
    // selected files were skipped…".
    if (chosen == 1)
        alert.informativeText = libraryString(
            QStringLiteral("The selected file couldn't be loaded because it doesn't appear to "
                           "be a valid image file."));
    else if (skipped == 1)
        alert.informativeText = libraryString(
            QStringLiteral("One of the selected files was skipped because it doesn't appear to "
                           "be a valid image file."));
    else
        alert.informativeText =
            libraryString(QStringLiteral("%d of the selected files were skipped because they "
                                         "don't appear to be valid image files."))
                .replace(QStringLiteral("%d"), QString::number(skipped));
    alert.buttons = {libraryString(QStringLiteral("OK"))};
    alert.runModal();
}

void LBLibraryController::addImageFilesToLibrary(const QStringList& files, bool copyFiles)
{
    LBLibraryStore* library = store();
    const qint64 category = categoryForRow(selectedRow());
    // Without a store or a category there is nowhere to add, so no dialog result is used.
    if (!library || category == 0)
        return;
    const qint64 position = insertionPosition();
    change([&](platform::Error* error) {
        return addImageFiles(files, category, copyFiles, position, error) >= 0;
    });
    // The lists are reloaded even when the change failed, so the matrix shows what the store holds
    // after a rollback.
    reloadAfterChange();
}

void LBLibraryController::setOpenPanelAnswer(OpenPanelAnswer answer)
{
    openPanelAnswer() = std::move(answer);
}

void LBLibraryController::openPanel()
{
    const auto finish = [this](const QStringList& files, bool copy) {
        if (!files.isEmpty())
            addImageFilesToLibrary(files, copy);
    };
    // The canned answer gives an optional pair of files and a copy flag; an empty optional, or an
    // empty file list, adds nothing.
    if (openPanelAnswer()) {
        if (const auto answer = openPanelAnswer()())
            finish(answer->first, answer->second);
        return;
    }
    // The dialog is made on the heap because open() returns at once; the finished handler reads
    // the result and deletes the dialog later.
    auto* panel = new QFileDialog(documentWindow());
    platform::openInUsersFolder(panel);
    platform::keepOutOfDocuments(panel);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setWindowModality(Qt::WindowModal);
    panel->setNameFilter(platform::imagesNameFilter(imageFileTypes()));
    // The accessory row: copy the files into the library, or link to them.
    auto* accessory = new QWidget(panel);
    auto* row = new QHBoxLayout(accessory);
    row->setContentsMargins(0, 0, 0, 0);
    auto* copy =
        new QRadioButton(libraryString(QStringLiteral("Copy files into the library")), accessory);
    auto* link = new QRadioButton(libraryString(QStringLiteral("Link to the files where they are")),
                                  accessory);
    copy->setChecked(true);
    auto* group = new QButtonGroup(accessory);
    group->addButton(copy, 0);
    group->addButton(link, 1);
    row->addWidget(copy);
    row->addWidget(link);
    row->addStretch(1);
    // The accessory row is added as a new last row spanning all columns, but only when the
    // dialog's layout is a grid. Without it, copy stays checked, so files are copied.
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
        grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    connect(panel, &QFileDialog::finished, this, [panel, group, finish](int result) {
        if (result == QDialog::Accepted)
            finish(panel->selectedFiles(), group->checkedId() == 0);
        panel->deleteLater();
    });
    panel->open();
}

// ==== Graphics ============================================================================

qint64 LBLibraryController::addGraphics(const QList<LBGraphicPtr>& graphics, qint64 category,
                                        bool groupGraphics, qint64 position, platform::Error* error)
{
    LBLibraryStore* library = store();
    if (!library || category == 0 || graphics.isEmpty())
        return 0;
    QList<QList<LBGraphicPtr>> items;
    // All graphics become one item when grouping is asked for or when the first graphic is
    // grouped; otherwise each graphic becomes its own item.
    if (groupGraphics || graphics.first()->isGrouped()) {
        items.append(graphics);
    } else {
        for (const LBGraphicPtr& graphic : graphics)
            items.append({graphic});
    }
    // The contents of a graphic's fill image file. No path, or a file that cannot be read, gives
    // empty bytes.
    const auto fileContents = [](const LBGraphicPtr& graphic) {
        const QString path = graphic->imageFilePathOfType(LBGraphic::FillImageType);
        return path.isEmpty() ? QByteArray()
                              : platform::readOutsideFile(path, platform::FileBound::Picture)
                                    .value_or(QByteArray());
    };
    qint64 index = categoryIndexForPosition(position, category);
    qint64 added = 0;
    for (const QList<LBGraphicPtr>& item : std::as_const(items)) {
        LBLibraryStore::Object object;
        object.index = index;
        object.category = category;
        object.type = LBLibraryStore::GraphicsObject;
        LBLibraryStore::ObjectData data;
        data.graphicData = LBDocument::dataForGraphics(item);
        // One graphic stores its raw bytes. Several store property-list text under "array", with
        // "No File" where a graphic has no contents, and only if at least one has contents.
        // graphicsForCell reads both forms back.
        if (item.size() == 1) {
            data.imageData = fileContents(item.first());
        } else {
            QVariantList array;
            bool anyFile = false;
            for (const LBGraphicPtr& graphic : item) {
                const QByteArray contents = fileContents(graphic);
                anyFile = anyFile || !contents.isEmpty();
                array.append(contents.isEmpty() ? QVariant(QStringLiteral("No File"))
                                                : QVariant(contents));
            }
            if (anyFile)
                data.imageData =
                    platform::PropertyList::toText(QVariantMap{{QStringLiteral("array"), array}});
        }
        // The first graphic's image path is recorded; graphicsForCell takes the temporary files'
        // extension from it.
        const QString firstPath = item.first()->imageFilePathOfType(LBGraphic::FillImageType);
        if (!firstPath.isEmpty())
            object.filePath = firstPath;
        // The thumbnail is the composite picture of the item, reduced to fit 120×120.
        object.thumbnail = pngDataOfImage(thumbnailFromImage(createImageFromGraphics(item, false)));
        // The first store failure returns -1. Items inserted earlier in this call are undone only
        // when the caller rolls back, as change does.
        if (!library->adjustIndexes(index, category, true, error)
            || !library->insertObject(object, data, error))
            return -1;
        ++index;
        ++added;
    }
    return added;
}

void LBLibraryController::makeNewGraphicsFromPasteboard(platform::Pasteboard& pasteboard,
                                                        qint64 atIndex)
{
    // Only the two print-line types are taken; any other pasteboard adds nothing.
    const QString type =
        pasteboard.availableTypeFromArray({LBPrintLinePboardType, LBPrintLine1PboardType});
    if (type.isNull())
        return;
    QString unreadable;
    qsizetype leftOut = 0;
    const QList<LBGraphicPtr> graphics =
        LBGraphicView::graphicsFromPasteboard(pasteboard, &unreadable, &leftOut)
            .value_or(QList<LBGraphicPtr>());
    if (storePath().endsWith(QStringLiteral("Favorites")))
        platform::NotificationCenter::defaultCenter().post(LBGraphicAddedToFavorites);
    // Graphics that cannot be read (cut short, damaged, of a later version) add nothing, and
    // the user hears why.
    if (!unreadable.isEmpty()) {
        LBGraphicView::alertGraphicsNotRead(documentWindow(), true);
        return;
    }
    LBLibraryStore* library = store();
    const qint64 category = categoryForRow(selectedRow());
    if (graphics.isEmpty() || !library || category == 0)
        return;
    // A negative atIndex means the current insertion position.
    const qint64 position = atIndex >= 0 ? atIndex : insertionPosition();
    const bool added = change([&](platform::Error* error) {
        // Several graphics are grouped into one item.
        return addGraphics(graphics, category, graphics.size() > 1, position, error) >= 0;
    });
    reloadAfterChange();
    // The alert about graphics that were left out is shown only when the addition was saved.
    if (added && leftOut > 0)
        LBGraphicView::alertGraphicsNotRead(documentWindow(), true, leftOut);
}

void LBLibraryController::makeNewImageFromPasteboard(platform::Pasteboard& pasteboard,
                                                     qint64 atIndex)
{
    (void)pasteboard;
    (void)atIndex;
    platform::beep();
}

// ==== Reordering and deleting =============================================================

void LBLibraryController::moveGraphicAtIndex(qint64 fromIndex, qint64 toIndex)
{
    LBLibraryStore* library = store();
    const qint64 count = _objects.size();
    // toIndex may equal count, meaning after the last item; fromIndex must name an existing item.
    if (!library || fromIndex == toIndex || fromIndex < 0 || fromIndex >= count || toIndex < 0
        || toIndex > count)
        return;
    const LBLibraryStore::Object moved = _objects[fromIndex];
    // The place it takes: the target item's, in the target's category (after the last item:
    // behind the last one).
    const LBLibraryStore::Object& target = _objects[std::min(toIndex, count - 1)];
    const qint64 category = target.category;
    qint64 index = toIndex < count ? target.index : target.index + 1;
    if (category == moved.category && index > moved.index)
        --index;
    // On failure, change has already rolled back and shown an alert, and reloading brings the
    // lists back to what the store holds.
    if (!change([&](platform::Error* error) {
            return library->moveObject(moved, category, index, error);
        })) {
        reloadAfterChange();
        return;
    }
    // What reloading would read, without reading it: the item moved in the display lists.
    const qint64 place = toIndex > fromIndex ? toIndex - 1 : toIndex;
    _objects.move(fromIndex, place);
    _thumbnails.move(fromIndex, place);
    _names.move(fromIndex, place);
    // Only the category is set here; renumberInMemory then works out every index from the display
    // order.
    _objects[place].category = category;
    renumberInMemory();
    populateMatrixCells();
    platform::NotificationCenter::defaultCenter().post(LBRefreshLibraryMatrix);
    if (_matrix)
        _matrix->deselectAllCells();
}

void LBLibraryController::renumberInMemory()
{
    // Each item gets its position among the items of its category that come before it. For
    // example, categories A, B, A give indexes 0, 0, 1.
    QHash<qint64, qint64> next;
    for (LBLibraryStore::Object& object : _objects)
        object.index = next[object.category]++;
}

void LBLibraryController::removeSelectedItems()
{
    LBLibraryStore* library = store();
    if (!library || !_matrix)
        return;
    QList<qint64> selected;
    for (qint64 index : _matrix->selectedIndexes()) {
        // Indexes past the last item are dropped.
        if (index < _objects.size())
            selected.append(index);
    }
    if (selected.isEmpty())
        return;
    bool dontAskAgain = false;
    // If the user declines, nothing is deleted and the preference is left as it is.
    if (!confirmDeletion(
            ConfirmDeletePreference,
            libraryString(QStringLiteral("Are you sure you want to delete the selected item(s)?")),
            libraryString(QStringLiteral("This action cannot be undone.")),
            QStringLiteral("Library drawer"), &dontAskAgain))
        return;
    change([&](platform::Error* error) {
        // The selected indexes are processed in the reverse of the order the matrix gave them.
        for (qsizetype i = selected.size() - 1; i >= 0; --i) {
            if (!library->deleteObject(_objects[selected[i]], error))
                return false;
            // The items behind it in its category moved up.
            for (LBLibraryStore::Object& other : _objects) {
                if (other.category == _objects[selected[i]].category
                    && other.index > _objects[selected[i]].index)
                    --other.index;
            }
        }
        return true;
    });
    // This runs whether the change succeeded or not; reloading makes the lists match the store.
    _matrix->deselectAllCells();
    platform::NotificationCenter::defaultCenter().post(LBRefreshLibraryMatrix);
    reloadAfterChange();
    // The confirmation is turned off only after the deletion has been tried.
    if (dontAskAgain)
        defaults().setBool(false, preferenceKeyOfType(ConfirmDeletePreference));
}
