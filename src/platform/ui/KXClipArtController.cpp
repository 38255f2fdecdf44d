/*
 * Lists the picture files under a chosen folder and its subfolders, sorts them by name or date,
 * and shows them in an image browser, with a note and a folder button over the grid when none are
 * found. The constructor restores the stored folder and builds the view. loadClipArt walks the
 * folder tree into _pictures, then sortPictures orders them, reloads the browser and updates the
 * note. setFolder stores a new folder and loads it again. BrowserView acts as the browser's data
 * source, reading the controller's list by index, and starts drags of the selected file names
 * itself.
 */
#include "platform/ui/KXClipArtController.h"
#include "platform/core/OutsideFile.h"

#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/DocumentFileDialog.h"
#include "platform/ui/Drag.h"
#include "platform/ui/ImageBrowserView.h"
#include "platform/ui/Pasteboard.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The user-defaults key under which the chosen folder is stored, converted with storedPath and
// read back with pathFromStored.
const QString FolderKey = QStringLiteral("Photo Library Folder");
// A drag starts once the pointer has moved more than this from where it went down.
constexpr qreal DragThreshold = 4;
// The longest side, in pixels, a drag picture may have; dragImageSize applies this limit last.
constexpr int MaxDragImageSide = 256;

// A single chooser shared by every controller. When set, it replaces the file dialog in
// openPhotoLibraryChooser.
KXClipArtController::FolderChooser& folderChooser()
{
    static KXClipArtController::FolderChooser chooser;
    return chooser;
}

QString misc(const char* key)
{
    // Looks the text up in the Miscellaneous strings table.
    return LocalizedString(QString::fromUtf8(key), QStringLiteral("Miscellaneous"));
}

// The file extensions of the pictures shown: what Qt's image readers take.
const QSet<QString>& pictureSuffixes()
{
    // Built once, on first use. The formats are lowercased, which is why loadClipArt lowercases
    // each suffix before comparing.
    static const QSet<QString> suffixes = [] {
        QSet<QString> set;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            set.insert(QString::fromLatin1(format).toLower());
        return set;
    }();
    return suffixes;
}

} // namespace

struct KXClipArtController::Private
{
    // The view owns the browser and the empty note as children, so deleting it in the destructor
    // deletes them too.
    QWidget* view = nullptr;
    BrowserView* browser = nullptr;
    QWidget* emptyNote = nullptr;
    QLabel* emptyLabel = nullptr;
    // The order of names: numbers by their value, letters whatever their case.
    QCollator collator;
};

// The icon view: the controller is its data source; it starts its own drags of file names.
class KXClipArtController::BrowserView : public ImageBrowserView, public ImageBrowserDataSource
{
public:
    BrowserView(KXClipArtController* controller, QWidget* parent)
        : ImageBrowserView(parent), _controller(controller)
    {
        // Titled 88x88 cells; being its own data source, the browser asks this object for every
        // item.
        setCellSize(QSize(88, 88));
        setCellsStyleMask(CellsStyleTitled);
        setDataSource(this);
    }

    int numberOfItemsInImageBrowser(ImageBrowserView*) override
    {
        // Follows the controller's list. sortPictures reloads the browser after every change to
        // it.
        return int(_controller->_pictures.size());
    }

    ImageBrowserItem imageBrowserItemAtIndex(ImageBrowserView*, int index) override
    {
        const Picture& picture = _controller->_pictures.at(index);
        ImageBrowserItem item;
        // The path serves as the identifier and the modification time as the version, so a changed
        // file gets a new cache key and is read again. Negative times become 0.
        item.imageUID = picture.path;
        item.imageVersion = quint64(std::max<qint64>(0, picture.modified));
        item.imageTitle = picture.name;
        return item;
    }

    QByteArray imageRepresentationAtIndex(ImageBrowserView*, int index) override
    {
        // value() gives an empty entry for an out-of-range index. A failed or refused read gives
        // empty data, which shows no picture.
        return readOutsideFile(_controller->_pictures.value(index).path, FileBound::Picture)
            .value_or(QByteArray());
    }

    // Plays the drag of the items at and around `index`: their file names.
    void startDragAt(int index)
    {
        QList<int> rows = selectionIndexes();
        // The drag carries the whole selection when the pressed item is part of it; otherwise it
        // carries only the pressed item.
        if (!rows.contains(index))
            rows = {index};
        QStringList paths;
        for (int row : rows)
            paths.append(_controller->_pictures.value(row).path);
        Drag drag(this);
        drag.pasteboard().declareTypes({FilenamesPboardType});
        drag.pasteboard().setFilenames(paths);
        // The file shown is read once, within the bound of a picture: a FIFO or a huge file
        // put in its place drags without a picture rather than holding the window.
        QFile file;
        QImage image;
        if (openOutsideFile(file, paths.first(), FileBound::Picture)) {
            QImageReader reader(&file);
            reader.setAutoTransform(true);
            // Only the first file's picture is shown, sized by dragImageSize from the size the
            // reader states.
            image = readScaledImage(reader, _controller->dragImageSize(statedPictureSize(reader)));
        }
        if (!image.isNull())
            drag.setImage(image, QPoint(image.width() / 2, image.height() / 2));
        drag.exec(Qt::CopyAction, Qt::CopyAction);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The base class updates the selection first. Only a plain left press arms a drag: the row
        // under the pointer, or -1 over empty space. Shift- and Control-presses never start a
        // drag.
        ImageBrowserView::mousePressEvent(event);
        _pressedRow = -1;
        if (event->button() == Qt::LeftButton
            && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            _pressedRow = indexOfItemAtPoint(event->position().toPoint());
            _pressedAt = event->position();
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // While a press is armed, the base class never sees the move, so QListView's own dragging
        // and rubber band do not run. For example, moving 5 pixels on either axis starts the drag.
        if (_pressedRow < 0)
            return ImageBrowserView::mouseMoveEvent(event);
        const QPointF delta = event->position() - _pressedAt;
        if (std::abs(delta.x()) > DragThreshold || std::abs(delta.y()) > DragThreshold) {
            const int row = _pressedRow;
            // Disarmed before the drag runs, so moves that arrive during drag.exec cannot start a
            // second drag.
            _pressedRow = -1;
            startDragAt(row);
        }
    }

    void resizeEvent(QResizeEvent* event) override
    {
        ImageBrowserView::resizeEvent(event);
        // The browser is built before the note, so a resize that comes earlier finds it null.
        if (_controller->d && _controller->d->emptyNote)
            _controller->d->emptyNote->setGeometry(viewport()->rect());
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        _pressedRow = -1;
        ImageBrowserView::mouseReleaseEvent(event);
    }

private:
    KXClipArtController* _controller;
    int _pressedRow = -1;
    QPointF _pressedAt;
};

KXClipArtController::KXClipArtController(qint64 type, QObject* parent)
    : QObject(parent), _type(type), d(std::make_unique<Private>())
{
    // Numeric mode puts "img2" before "img10", and case is ignored, so "Apple" and "apple" compare
    // equal.
    d->collator.setNumericMode(true);
    d->collator.setCaseSensitivity(Qt::CaseInsensitive);
    // (Kept as its bytes where they are not text: FileNames.h.)
    const QString stored =
        pathFromStored(UserDefaults::standardUserDefaults().objectForKey(FolderKey));
    // A stored folder that no longer exists falls back to the default folder.
    _folder = !stored.isEmpty() && isFolder(stored) ? stored : defaultFolder();

    // Has no parent; the destructor deletes it.
    d->view = new QWidget;
    auto* layout = new QVBoxLayout(d->view);
    layout->setContentsMargins(0, 0, 0, 0);
    d->browser = new BrowserView(this, d->view);
    layout->addWidget(d->browser);
    // The index is checked against the current list before the path is used.
    QObject::connect(d->browser, &ImageBrowserView::cellWasDoubleClicked, this, [this](int index) {
        if (index >= 0 && index < _pictures.size())
            insertImageAtPath(_pictures.at(index).path);
    });

    // Over the empty view: what to do about it.
    d->emptyNote = new QWidget(d->browser->viewport());
    auto* noteLayout = new QVBoxLayout(d->emptyNote);
    d->emptyLabel = new QLabel(d->emptyNote);
    d->emptyLabel->setWordWrap(true);
    d->emptyLabel->setAlignment(Qt::AlignCenter);
    auto* choose = new QPushButton(misc("Choose Folder\u2026"), d->emptyNote);
    QObject::connect(choose, &QPushButton::clicked, this, [this] {
        // Posts a notification instead of opening the chooser here; whoever observes it decides
        // what happens.
        NotificationCenter::defaultCenter().post(KXChoosePhotoLibraryNotification, this);
    });
    noteLayout->addStretch();
    noteLayout->addWidget(d->emptyLabel);
    noteLayout->addWidget(choose, 0, Qt::AlignHCenter);
    noteLayout->addStretch();
    d->emptyNote->hide();
}

KXClipArtController::~KXClipArtController()
{
    delete d->view;
}

QWidget* KXClipArtController::view() const
{
    return d->view;
}

ImageBrowserView* KXClipArtController::browserView() const
{
    return d->browser;
}

QString KXClipArtController::defaultFolder()
{
    const QString pictures = userFolder(UserFolder::Pictures);
    // The user's Pictures folder, or the home folder when there is none.
    return isFolder(pictures) ? pictures : userFolder(UserFolder::Home);
}

void KXClipArtController::setFolder(const QString& path)
{
    // Empty or non-folder paths are ignored. Otherwise the cleaned path is stored and the pictures
    // are loaded again.
    if (path.isEmpty() || !isFolder(path))
        return;
    _folder = QDir::cleanPath(path);
    UserDefaults::standardUserDefaults().setObject(storedPath(_folder), FolderKey);
    loadClipArt();
}

void KXClipArtController::loadClipArt()
{
    _loaded = true;
    _pictures.clear();
    // Hidden files and folders (caches, thumbnails) stay out, and so do the insides of
    // packages and folders reached through links.
    QStringList folders = {_folder};
    // The C locale's keys are the names' bytes, which would put "Zoo" before "apple": there
    // the names are compared as they are, which costs little.
    const bool keyed = d->collator.locale().language() != QLocale::C;
    // The list is used as a stack, so the walk is depth-first. The order does not matter, since
    // sortPictures reorders everything afterward.
    while (!folders.isEmpty()) {
        const QString folder = folders.takeLast();
        for (const FolderItem& item : folderItems(folder)) {
            const QString& name = item.name;
            // Names starting with a dot and unreadable entries are skipped.
            if (name.startsWith(u'.') || !item.readable)
                continue;
            const ItemInfo& info = item.info;
            const QString path = folder + u'/' + name;
            if (info.isDir()) {
                // Symbolic-link folders and folders carrying a document type's extension are
                // listed but never descended into.
                if (!info.isSymLink() && !isPackageFolder(path))
                    folders.append(path);
                continue;
            }
            // The suffix as QFileInfo tells it: what follows the name's last point.
            const qsizetype dot = name.lastIndexOf(u'.');
            // For example, "photo.JPG" is checked as "jpg" and "archive.tar.gz" as "gz". A name
            // without a dot is skipped.
            if (info.isFile() && dot >= 0
                && pictureSuffixes().contains(name.sliced(dot + 1).toLower())) {
                QString shown = shownFileName(name);
                std::optional<QCollatorSortKey> key;
                // Each sort key is computed once per picture, so sorting compares prepared keys
                // instead of collating the names again.
                if (keyed)
                    key = d->collator.sortKey(shown);
                _pictures.append(
                    {path, std::move(shown), info.lastModifiedMSecs(), std::move(key)});
            }
        }
    }
    sortPictures();
}

bool KXClipArtController::isPackageFolder(const QString& path) const
{
    const QStringList& extensions =
        DocumentController::sharedDocumentController().documentTypes().extensions;
    // A folder whose suffix is one of the program's document extensions counts as a package.
    return extensions.contains(QFileInfo(path).suffix());
}

void KXClipArtController::cleanupAfterLoading()
{
    // Loads only on the first call; later calls keep the current list.
    if (!_loaded)
        loadClipArt();
}

void KXClipArtController::drawerResized()
{
    // Lays out the cells again for the new width and keeps the note covering the viewport.
    d->browser->doItemsLayout();
    d->emptyNote->setGeometry(d->browser->viewport()->rect());
}

void KXClipArtController::setFolderSortCriteria(qint64 criteria)
{
    // Any other criterion is ignored, and the current order stays.
    if (criteria != SortByName && criteria != SortByDate)
        return;
    _sortCriteria = criteria;
    sortPictures();
}

void KXClipArtController::setFolderSortUp(bool up)
{
    _sortUp = up;
    sortPictures();
}

void KXClipArtController::sortPictures()
{
    // Two names the collator holds equal ("a.png", "A.png") go by their paths, so that the
    // order does not hang on the order the folders listed them in.
    const QCollator& collator = d->collator;
    const auto byName = [&collator](const Picture& a, const Picture& b) {
        // Prepared keys are used only when both pictures have one; otherwise the collator compares
        // the names directly.
        const int order = a.nameKey && b.nameKey ? a.nameKey->compare(*b.nameKey)
                                                 : collator.compare(a.name, b.name);
        return order != 0 ? order < 0 : a.path < b.path;
    };
    // Under the date criterion, equal dates fall back to the name order. Descending swaps the
    // arguments, so the path tie-break is reversed too. For example, two pictures from the same
    // moment sort by name in the chosen direction.
    std::stable_sort(_pictures.begin(), _pictures.end(),
                     [this, &byName](const Picture& a, const Picture& b) {
                         if (_sortCriteria == SortByDate && a.modified != b.modified)
                             return _sortUp ? a.modified < b.modified : b.modified < a.modified;
                         return _sortUp ? byName(a, b) : byName(b, a);
                     });
    // Reloading asks the browser's data source for everything again and clears the browser's
    // selection and queued reads.
    d->browser->reloadData();
    updateEmptyNote();
}

void KXClipArtController::updateEmptyNote()
{
    d->emptyLabel->setText(misc("There are no pictures in the folder \u201c%@\u201d.")
                               .replace(QStringLiteral("%@"), shownFileName(_folder)));
    d->emptyNote->setGeometry(d->browser->viewport()->rect());
    // Shown only after a load has found nothing; before the first load, the note stays hidden.
    d->emptyNote->setVisible(_loaded && _pictures.isEmpty());
}

void KXClipArtController::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

void KXClipArtController::openPhotoLibraryChooser()
{
    QWidget* parent = d->view->window();
    QString chosen;
    if (folderChooser()) {
        // A chooser that was set returns the path; an empty answer means nothing was chosen.
        chosen = folderChooser()(parent, _folder);
    } else {
        QFileDialog panel(parent, misc("Choose a Photo Folder"));
        panel.setFileMode(QFileDialog::Directory);
        panel.setOption(QFileDialog::ShowDirsOnly, true);
        openInUsersFolder(&panel, _folder);
        if (panel.exec() == QDialog::Accepted)
            chosen = panel.selectedFiles().value(0);
    }
    // If nothing was chosen, the folder and the list stay as they were.
    if (!chosen.isEmpty())
        setFolder(chosen);
}

QStringList KXClipArtController::picturePaths() const
{
    QStringList paths;
    for (const Picture& picture : _pictures)
        paths.append(picture.path);
    return paths;
}

void KXClipArtController::insertImageAtPath(const QString& path)
{
    Q_UNUSED(path);
}

QSize KXClipArtController::dragImageSize(const QSize& naturalSize) const
{
    // A picture with no stated or empty size drags without a picture.
    if (!naturalSize.isValid() || naturalSize.isEmpty())
        return QSize();
    QSizeF size(naturalSize);
    const double zoom = zoomFactor();
    // With a zoom, the picture takes its size on the page, shrunk to fit the page rectangle at
    // that zoom. For example, 400x300 at zoom 0.5 becomes 200x150. Without a zoom, it fits the
    // browser's cell: 400x300 becomes 88x66.
    if (zoom > 0) {
        size *= zoom;
        const QSizeF page = topPageRect().size() * zoom;
        if (!page.isEmpty() && (size.width() > page.width() || size.height() > page.height()))
            size.scale(page, Qt::KeepAspectRatio);
    } else {
        size.scale(QSizeF(d->browser->cellSize()), Qt::KeepAspectRatio);
    }
    // For example, 1000x500 at zoom 1 on a larger page is capped to 256x128.
    if (size.width() > MaxDragImageSide || size.height() > MaxDragImageSide)
        size.scale(MaxDragImageSide, MaxDragImageSide, Qt::KeepAspectRatio);
    // Each side is rounded and kept at least one pixel.
    return QSize(std::max(1, int(std::lround(size.width()))),
                 std::max(1, int(std::lround(size.height()))));
}

} // namespace platform
