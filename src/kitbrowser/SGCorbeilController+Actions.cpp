// The host's side of the browser and the kit actions: double-click to the builder, the
// pasteboard for copy and drag, the import panel, deleting kits, the kit information sheet,
// the cover flow and the previews on right click.

#include "kitbrowser/SGCorbeilController.h"

#include "kitbrowser/SGCorbeilControllerPrivate.h"
#include "kitbrowser/SGCorbeilGraphicBuilderDelegate.h"
#include "kitbrowser/SGImageBrowserView.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileOperations.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TextForms.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CoverFlowView.h"
#include "platform/ui/DocumentFileDialog.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/UtilityWindow.h"

#include <QBuffer>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include <optional>

using namespace sgbrowser;

namespace {

// The open panel for kits: packages (folders ending in ".icorbeil") are chosen like files,
// several at once.
class KitOpenPanel : public QFileDialog
{
public:
    // Forces Qt's own dialog, so that its signals and the accept override below are the ones in
    // play.
    explicit KitOpenPanel(QWidget* parent) : QFileDialog(parent)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        // ExistingFiles lets several kits be chosen at once. Packages are folders, so the handling
        // below is what takes them as files.
        setFileMode(QFileDialog::ExistingFiles);
        setNameFilter(QStringLiteral("iCorbeil (*.icorbeil)"));
        // Opening a package chooses it.
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
            // Entering a package folder is taken as choosing that package alone. QDialog::accept
            // is called directly, so QFileDialog's own accept handling is skipped.
            if (!folder.endsWith(QLatin1String(".icorbeil")))
                return;
            _chosen = {QDir::cleanPath(folder)};
            QDialog::accept();
        });
    }

    // Holds the paths the dialog closed with; it stays empty until accept runs or a package is
    // entered.
    QStringList chosen() const { return _chosen; }

    void accept() override
    {
        // Only existing entries ending in .icorbeil count as kits.
        QStringList kits;
        for (const QString& file : selectedFiles()) {
            if (file.endsWith(QLatin1String(".icorbeil")) && platform::itemExists(file))
                kits.append(QDir::cleanPath(file));
        }
        // Example: with A.icorbeil and B.icorbeil selected, both are taken as kits. With notes.txt
        // added the counts differ (2 against 3), so QFileDialog's own accept decides and the raw
        // selection is kept.
        if (!kits.isEmpty() && kits.size() == selectedFiles().size()) {
            _chosen = kits;
            QDialog::accept();
            return;
        }
        // QFileDialog::accept may only move into a selected folder without closing the dialog;
        // _chosen is still set from the selection.
        QFileDialog::accept();
        _chosen = selectedFiles();
    }

private:
    QStringList _chosen;
};

// The file data as TIFF (a picture in another format is converted); none for a picture
// stating more pixels than the platform reads, which is not decoded: only its file can
// stand for it, for the program it goes to to refuse with its size.
std::optional<QByteArray> tiffData(const QByteArray& data, const QString& path)
{
    // Data whose suffix is TIFF is passed through without decoding.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return data;
    std::optional<QSize> refused;
    // uprightPicture sets refused when the stated size is beyond what it reads. nullopt then tells
    // the caller to offer the file alone.
    const QImage picture = platform::uprightPicture(data, &refused);
    if (refused)
        return std::nullopt;
    // Data that does not decode is returned unchanged, and so is data whose TIFF encoding fails.
    if (picture.isNull())
        return data;
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    return writer.write(picture) ? tiff : data;
}

// A sheet on the window when there is one.
void runAsSheet(QDialog* sheet, QWidget* window)
{
    // The dialog is reparented only when needed; setParent with Qt::Sheet makes it a sheet of that
    // window. Without a window the dialog blocks the whole application instead.
    if (window && sheet->parentWidget() != window)
        sheet->setParent(window, Qt::Sheet);
    sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    sheet->open();
}

} // namespace

QString SGCorbeilController::imagePathForObject(const SGObjectRecord& object) const
{
    // arg with two arguments fills %1 and %2 in one pass, so a % inside the library path is not
    // substituted again; the file name is joined outside arg. Example: library /L, kit
    // Spring.icorbeil and file leaf.png give /L/Kits/Spring.icorbeil/Images/leaf.png.
    return QStringLiteral("%1/Kits/%2/Images").arg(d->libraryPath, object.kit.filename) + u'/'
           + object.filename;
}

QStringList SGCorbeilController::selectedImageFilePaths() const
{
    QStringList paths;
    // The list is empty outside the graphic modes or before the graphic browser exists. Indexes
    // past the end of graphicsArray are skipped.
    if (!isGraphicMode(d->mode) || !d->graphicBrowser)
        return paths;
    for (int index : d->graphicBrowser->selectionIndexes()) {
        if (index < d->graphicsArray.size())
            paths.append(imagePathForObject(d->graphicsArray[index]));
    }
    return paths;
}

namespace {

// paths and sizes run in parallel when sizes are asked for. The two type flags are set only when
// exactly one graphic is chosen.
struct Chosen
{
    QStringList paths;
    QStringList sizes;
    bool isPaper = false;
    bool isQuickPage = false;
};

} // namespace

static Chosen chosenGraphics(const SGCorbeilController& controller,
                             const QList<SGObjectRecord>& graphics, const QList<int>& indexes,
                             bool withSizes)
{
    Chosen chosen;
    QList<const SGObjectRecord*> objects;
    // Indexes outside graphics are dropped, so paths may hold fewer entries than the selection.
    for (int index : indexes) {
        if (index >= 0 && index < graphics.size())
            objects.append(&graphics[index]);
    }
    for (const SGObjectRecord* object : objects) {
        const QString path = controller.imagePathForObject(*object);
        chosen.paths.append(path);
        if (withSizes) {
            const std::unique_ptr<QFile> file = platform::openFile(path, QIODevice::ReadOnly);
            QImageReader reader(file.get());
            // Only the size the file states is read, without decoding its pixels. A file with no
            // readable size gets a zero size, so sizes stays aligned with paths.
            const QSize size = platform::statedPictureSize(reader);
            chosen.sizes.append(
                platform::stringFromSize(size.isValid() ? QSizeF(size) : QSizeF(0, 0)));
        }
    }
    // With several graphics both flags stay false.
    if (objects.size() == 1) {
        chosen.isPaper = objects.first()->type == QLatin1String("Paper");
        chosen.isQuickPage = objects.first()->type == QLatin1String("Quick Page");
    }
    return chosen;
}

void SGCorbeilController::imageBrowserCellWasDoubleClickedAtIndex(
    platform::ImageBrowserView* browser, int index)
{
    // A double-click in the kit browser opens the kit. One in the graphic browser hands all
    // selected graphics, not only the clicked one, to the builder.
    if (browser == d->kitBrowser) {
        openKitAtIndex(index);
        return;
    }
    if (browser != d->graphicBrowser || index < 0)
        return;
    if (SGCorbeilGraphicBuilderDelegate* builder = graphicBuilder()) {
        const Chosen chosen =
            chosenGraphics(*this, d->graphicsArray, browser->selectionIndexes(), true);
        if (!chosen.paths.isEmpty())
            builder->insertCorbeilFiles(chosen.paths, chosen.sizes, chosen.isPaper,
                                        chosen.isQuickPage);
    }
    // The notification goes out even when no builder is set or nothing was inserted.
    platform::NotificationCenter::defaultCenter().post(SGGraphicsWereDoubleClickedNotification,
                                                       this);
}

void SGCorbeilController::placeSelectedGraphicsOnPasteboard(platform::Pasteboard& pasteboard)
{
    if (!d->graphicBrowser)
        return;
    const QList<int> selected = d->graphicBrowser->selectionIndexes();
    SGCorbeilGraphicBuilderDelegate* builder = graphicBuilder();
    // Sizes are read only when a builder will use them.
    const Chosen chosen = chosenGraphics(*this, d->graphicsArray, selected, builder != nullptr);
    if (chosen.paths.isEmpty())
        return;
    QString type;
    QByteArray data;
    // A builder chooses the type and data itself; an empty type from it leaves the pasteboard
    // untouched.
    if (builder) {
        data = builder->pasteboardDataForFiles(chosen.paths, chosen.sizes, &type, chosen.isPaper,
                                               chosen.isQuickPage);
    } else {
        // Without a builder, the type follows the first graphic's suffix, matched in all-lowercase
        // or all-uppercase only, and the data is that first graphic's file alone. Any other suffix
        // is offered as TIFF.
        const QString first = chosen.paths.first();
        const QString suffix = QFileInfo(first).suffix();
        data = imageDataForObjectAtIndex(selected.first());
        if (suffix == QLatin1String("eps") || suffix == QLatin1String("EPS")) {
            type = platform::PostScriptPboardType;
        } else if (suffix == QLatin1String("pdf") || suffix == QLatin1String("PDF")) {
            type = platform::PDFPboardType;
        } else if (suffix == QLatin1String("png") || suffix == QLatin1String("PNG")) {
            type = platform::PNGPboardType;
        } else if (const std::optional<QByteArray> tiff = tiffData(data, first)) {
            type = platform::TIFFPboardType;
            data = *tiff;
        } else {
            // Too large to read: the files alone.
            pasteboard.declareTypes({platform::FilenamesPboardType});
            pasteboard.setPropertyList(chosen.paths, platform::FilenamesPboardType);
            return;
        }
    }
    if (type.isEmpty())
        return;
    // The content type is declared first, then the file names of every chosen graphic.
    pasteboard.declareTypes({type, platform::FilenamesPboardType});
    pasteboard.setData(data, type);
    pasteboard.setPropertyList(chosen.paths, platform::FilenamesPboardType);
}

void SGCorbeilController::plusMinusAction(int segment)
{
    switch (segment) {
    case 0: importPanelAction(); break;
    case 1: deleteKitsAction(); break;
    case 2: corbeilInfoAction(); break;
    default: break;
    }
}

void SGCorbeilController::importPanelAction()
{
    // The panel deletes itself on close, so the accepted handler copies its result first.
    auto* panel = new KitOpenPanel(d->window());
    platform::openInUsersFolder(panel);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(d->window() ? Qt::WindowModal : Qt::ApplicationModal);
    connect(panel, &QDialog::accepted, this, [this, panel] {
        const QStringList paths = panel->chosen();
        // The import is queued for a later event-loop pass, so it starts only after the accepted
        // signal has been handled and the panel has closed.
        QTimer::singleShot(0, this, [this, paths] { importCorbeils(paths); });
    });
    panel->open();
}

void SGCorbeilController::deleteKitsAction()
{
    // Builds the sheets on first use.
    d->loadInterface();
    d->deleteKits = allKits();
    // There is one unchecked flag per kit, parallel to deleteKits; deleteCheckedKits reads both
    // lists by index.
    d->deleteFlags = QList<bool>(d->deleteKits.size(), false);
    d->reloadTable(d->deleteTable);
    // The button starts disabled while no kit is checked.
    d->deleteButton->setEnabled(false);
    runAsSheet(d->deleteSheet, d->window());
}

void SGCorbeilController::deleteCheckedKits()
{
    // The lists are copied and cleared first, so the next sheet starts empty even when the store
    // fails to open below.
    const QList<SGKitRecord> kits = d->deleteKits;
    const QList<bool> flags = d->deleteFlags;
    d->deleteKits.clear();
    d->deleteFlags.clear();
    SGCorbeilStore& store = d->openStore();
    // Without an open store nothing is deleted, no alert is shown and the browser stays in its
    // current mode.
    if (!store.isOpen())
        return;

    platform::ProgressWindow* progress = platform::ProgressWindow::startProgressWindowWithTitle(
        QString(), double(kits.size()), d->window());
    if (progress)
        progress->setMessage(d->localized(QStringLiteral("Deleting the selected kits\\U2026")));
    // A kit loses its record only once its package is in the Trash; a kit whose package
    // stays keeps its record (the check would record it again anyway).
    int deleted = 0;
    QStringList kept;
    for (qsizetype i = 0; i < kits.size(); ++i) {
        // The bar advances for every listed kit, checked or not, so it reaches its total.
        if (progress)
            progress->setValue(double(i + 1));
        if (i >= flags.size() || !flags[i])
            continue;
        const SGKitRecord& kit = kits[i];
        platform::Error problem;
        const QString package = d->kitFolder(kit.filename);
        // A kit counts as gone when it names no package, when its package is already missing, or
        // when the package went to the Trash. Only then is its record deleted.
        const bool gone = kit.filename.isEmpty() || !platform::itemExists(package)
                          || platform::moveItemToTrash(package, &problem);
        if (gone && store.deleteKit(kit.id, nullptr))
            ++deleted;
        else
            kept.append(kit.name.isEmpty() ? kit.filename : kit.name);
    }
    // The kit list is reloaded whatever the outcome, since some records may be gone.
    d->kitsArray = allKits();
    d->reloadKitBrowser();
    if (progress)
        progress->endProgressWindow();

    const bool confirm =
        !platform::UserDefaults::standardUserDefaults().boolForKey(DisableDeleteConfirmationKey);
    // An alert appears when any kit was kept, or when some were deleted and the confirmation has
    // not been switched off.
    if (!kept.isEmpty() || (confirm && deleted > 0)) {
        platform::Alert alert;
        alert.buttons = {d->dialogString(QStringLiteral("OK"))};
        if (deleted > 0) {
            alert.messageText =
                d->dialogString(deleted == 1 ? QStringLiteral("The selected kit was deleted.")
                                             : QStringLiteral("The selected kits were deleted."));
            alert.informativeText = d->dialogString(
                deleted == 1 ? QStringLiteral("The kit file has been moved to the Trash.")
                             : QStringLiteral("The kit files have been moved to the Trash."));
            // The suppression box is offered only when every checked kit was deleted, so failures
            // are always reported.
            alert.showsSuppressionButton = kept.isEmpty();
        }
        if (!kept.isEmpty()) {
            alert.style = platform::Alert::Critical;
            const QString message = d->dialogString(QStringLiteral(
                "These kits could not be moved to the Trash and are still in the library:"));
            // Example: with two kits deleted and Winter kept, the alert shows the plural deleted
            // texts, a blank line, the kept message, and Winter on its own line. With none
            // deleted, the kept message becomes the headline and the names alone fill the details.
            if (deleted == 0)
                alert.messageText = message;
            else
                alert.informativeText += QStringLiteral("\r\r") + message;
            alert.informativeText +=
                (deleted == 0 ? QString() : QStringLiteral("\r")) + kept.join(QStringLiteral("\r"));
        }
        // Ticking the suppression box turns the success confirmation off for later deletes.
        alert.beginSheetModalForWindow(d->window(), [](const platform::Alert::Response& response) {
            if (response.suppressed)
                platform::UserDefaults::standardUserDefaults().setBool(
                    true, DisableDeleteConfirmationKey);
        });
    }
    // Every run that gets past the store check returns the browser to home mode and reloads its
    // data.
    switchToMode(0, d->mode, true);
}

void SGCorbeilController::corbeilInfoAction()
{
    d->loadInterface();
    d->infoKits = allKits();
    d->reloadTable(d->infoKitTable);
    // When there are any kits, the first row is selected and its information loaded, so the sheet
    // opens showing a kit.
    if (!d->infoKits.isEmpty()) {
        d->infoKitTable->selectRow(0);
        loadKitInfoAtIndex(0);
    }
    runAsSheet(d->infoSheet, d->window());
}

void SGCorbeilController::coverFlowButtonAction()
{
    d->loadInterface();
    platform::UtilityWindow* window = d->coverFlowWindow;
    // A second press while the window is shown does nothing.
    if (window->isVisible())
        return;
    QWidget* browserWindow = d->rootView->window();
    // The window is placed only on its first show: 90% of the browser window's width and two
    // thirds of its height, centred on it. Example: a 1000×600 frame at (100, 50) gives 900×400 at
    // (150, 150). Later shows keep wherever it was left.
    if (!d->coverFlowPlaced) {
        const QRect frame = browserWindow->frameGeometry();
        const int width = int(frame.width() * 0.9);
        const int height = int(frame.height() * 2.0 / 3.0);
        window->setFrame(QRect(frame.x() + (frame.width() - width) / 2,
                               frame.y() + (frame.height() - height) / 2, width, height));
        d->coverFlowPlaced = true;
    }
    // The All Kits item at the head of the list is not counted.
    qsizetype kits = d->kitsArray.size();
    if (!d->kitsArray.isEmpty() && d->kitsArray.first().isAllKitsItem())
        --kits;
    // The %ld in the localized pattern is replaced by hand.
    d->coverFlowCountField->setText(d->localized(QStringLiteral("%ld kit(s)"))
                                        .replace(QStringLiteral("%ld"), QString::number(kits)));
    d->coverFlowView->setTitleGradientHeight(24);
    d->coverFlowView->setTitleGradient(QColor::fromRgbF(0.25, 0.25, 0.25),
                                       QColor::fromRgbF(0.4, 0.4, 0.4));
    d->coverFlowView->setBottomGradient(QColor::fromRgbF(0.4, 0.4, 0.4),
                                        QColor::fromRgbF(0.25, 0.25, 0.25));
    d->coverFlowView->setHorizontalArrowColor(Qt::black);
    d->coverFlowView->setBottomHighlightLineColor(QColor::fromRgbF(0.45, 0.45, 0.45));
    d->coverFlowView->reloadData();
    window->attachToWindow(browserWindow);
}

void SGCorbeilController::coverFlowChooseAction()
{
    // The index is read before the window is detached.
    const int index = d->coverFlowView->selectedIndex();
    coverFlowCancelAction();
    // Choose opens the kit, as a double-click on it does.
    if (index >= 0 && index < d->kitsArray.size())
        openKitAtIndex(index);
}

void SGCorbeilController::coverFlowCancelAction()
{
    d->coverFlowWindow->detachFromWindow();
}

void SGCorbeilController::imageBrowserCellWasRightClickedAtIndex(
    platform::ImageBrowserView* browser, int index)
{
    // Mode 4 and negative indexes get no preview.
    if (d->mode == 4 || index < 0 || !browser)
        return;
    QWidget* window = browser->window();
    const QRect item = browser->itemFrameAtIndex(index);
    // The item's frame is converted from viewport coordinates to the window's.
    const QRect frame(browser->viewport()->mapTo(window, item.topLeft()), item.size());
    if (isGraphicMode(d->mode) && browser == d->graphicBrowser) {
        showPreviewForGraphicAtIndex(index, frame);
    } else if (isKitMode(d->mode) && browser == d->kitBrowser && index < d->kitsArray.size()) {
        // The All Kits item gets no preview when other kits are listed with it.
        if (d->kitsArray[index].isAllKitsItem() && d->kitsArray.size() > 1)
            return;
        showPreviewForKitAtIndex(index, frame);
    }
}
