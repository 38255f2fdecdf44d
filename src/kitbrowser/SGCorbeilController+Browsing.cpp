// Browsing: the modes and their panels, loading each mode's lists, item counts, zoom,
// layout, searching, the kit size menu, the path bar's targets and the browser items.

#include "kitbrowser/SGCorbeilController.h"

#include "kitbrowser/SGCorbeilControllerPrivate.h"
#include "kitbrowser/SGImageBrowserView.h"
#include "kitbrowser/SGPathControl.h"
#include "platform/core/FileAccess.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/ui/CoverFlowView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/UtilityWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QTableView>
#include <QToolButton>

#include <cmath>

using namespace sgbrowser;
using sgstore::Predicate;

namespace {

// True while the browser lists authors (mode 4): titles then show the author, and pictures come
// from each kit's Artist.jpg. switchToMode sets it, and every controller in the process shares it.
bool artistsFlag = false;

// Sliders hold integers, so values are stored times 1000: 1.5 becomes 1500.
constexpr int SliderScale = 1000;

double sliderValue(const QSlider* slider)
{
    return double(slider->value()) / SliderScale;
}

void setSliderValue(QSlider* slider, double value)
{
    // Signals are blocked, so setting the slider does not run zoomSliderAction; callers that want
    // the zoom applied call it themselves.
    const QSignalBlocker quiet(slider);
    slider->setValue(int(std::lround(value * SliderScale)));
}

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

} // namespace

// ===== Browser items =====

quint64 SGCorbeilController::imageVersion()
{
    // Shift takes precedence over author mode: the result is 2 while Shift is held, 3 for author
    // pictures and 1 otherwise, matching the picture imageRepresentationPath picks.
    return shiftKeyDown() ? 2 : artistsFlag ? 3 : 1;
}

QString SGCorbeilController::imageTitle(const SGKitRecord& kit) const
{
    return artistsFlag ? kit.author : kit.name;
}

QString SGCorbeilController::imageSubtitle(const SGKitRecord& kit) const
{
    return kit.author;
}

QString SGCorbeilController::imageRepresentationPath(const SGKitRecord& kit) const
{
    // The All Kits item and any kit that is not a .icorbeil package have no picture file.
    if (kit.isAllKitsItem() || !kit.filename.endsWith(QLatin1String(".icorbeil")))
        return QString();
    const QString folder = d->kitFolder(kit.filename);
    // With Shift held or in author mode, the author's picture from the package is used.
    if (shiftKeyDown() || artistsFlag)
        return folder + QStringLiteral("/Artist.jpg");
    return d->kitPreviewPath(kit);
}

QString SGCorbeilController::imageRepresentationPath(const SGObjectRecord& object) const
{
    // The detailed thumbnail is used with Shift held only when its file exists. Otherwise the
    // plain thumbnail's path is returned, whether or not that file exists.
    if (shiftKeyDown()) {
        const QString detail = d->thumbnailPath(object, true);
        if (platform::itemExists(detail))
            return detail;
    }
    return d->thumbnailPath(object, false);
}

QByteArray SGCorbeilController::imageRepresentation(const SGKitRecord& kit) const
{
    if (kit.isAllKitsItem())
        return d->allKitsPicture();
    const QString path = imageRepresentationPath(kit);
    // The All Kits item is drawn rather than read from a file.
    return path.isEmpty() ? QByteArray() : Private::readFile(path);
}

QByteArray SGCorbeilController::imageRepresentation(const SGObjectRecord& object) const
{
    return Private::readFile(imageRepresentationPath(object));
}

QByteArray SGCorbeilController::Private::readFile(const QString& path)
{
    // An empty path or a failed read gives empty data; reads are bounded as pictures.
    return path.isEmpty() ? QByteArray()
                          : platform::readOutsideFile(path, platform::FileBound::Picture)
                                .value_or(QByteArray());
}

QString SGCorbeilController::Private::kitPreviewPath(const SGKitRecord& kit) const
{
    const QString folder = kitFolder(kit.filename);
    const QString jpeg = folder + QStringLiteral("/Kit_Preview.jpg");
    // The JPEG preview is used when present; the PNG path is returned without checking that it
    // exists.
    return platform::itemExists(jpeg) ? jpeg : folder + QStringLiteral("/Kit_Preview.png");
}

QString SGCorbeilController::Private::thumbnailPath(const SGObjectRecord& object,
                                                    bool detailed) const
{
    // The manifest's own names first; kits that name none follow the usual pattern.
    const QString folder = kitFolder(object.kit.filename);
    const QString own = detailed ? object.detailThumbnailFilename : object.thumbnailFilename;
    const QString subfolder =
        detailed ? QStringLiteral("/Thumbnails_Detailed/") : QStringLiteral("/Thumbnails/");
    // A manifest name containing a slash or equal to .. is not used, so only a plain file name
    // inside the thumbnail folder is taken; a named file that is missing also falls back.
    if (!own.isEmpty() && !own.contains(u'/') && own != QLatin1String("..")
        && platform::itemExists(folder + subfolder + own))
        return folder + subfolder + own;
    // Example: leaf.big.png in a kit with no names of its own gives
    // .../Thumbnails/leaf.big_thumbnail.png, or .../Thumbnails_Detailed/leaf.big_detail.png when
    // detailed.
    const QString base = QFileInfo(object.filename).completeBaseName();
    return folder + subfolder + base
           + (detailed ? QStringLiteral("_detail.png") : QStringLiteral("_thumbnail.png"));
}

QByteArray SGCorbeilController::Private::allKitsPicture() const
{
    // The picture of the "All Kits" item, drawn once per process.
    static QByteArray picture;
    // An empty result, as after a failed encode, is drawn again at the next call.
    if (picture.isEmpty()) {
        const QImage image = pixmap(QStringLiteral("AllKits")).toImage();
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    return picture;
}

int BrowserSource::numberOfItemsInImageBrowser(platform::ImageBrowserView*)
{
    // One source class serves either browser; _graphics picks the array it reads.
    return int(_graphics ? _d.graphicsArray.size() : _d.kitsArray.size());
}

platform::ImageBrowserItem BrowserSource::imageBrowserItemAtIndex(platform::ImageBrowserView*,
                                                                  int index)
{
    platform::ImageBrowserItem item;
    // Every item carries the current version, even one returned for an index out of range.
    item.imageVersion = SGCorbeilController::imageVersion();
    if (_graphics) {
        if (index < 0 || index >= _d.graphicsArray.size())
            return item;
        const SGObjectRecord& object = _d.graphicsArray[index];
        item.imageUID = object.UID;
        item.imageTitle = object.name;
        item.imageSubtitle = object.kit.author;
    } else {
        if (index < 0 || index >= _d.kitsArray.size())
            return item;
        const SGKitRecord& kit = _d.kitsArray[index];
        // The identifier joins UID and file name with a slash: UID K1 and Spring.icorbeil give
        // K1/Spring.icorbeil.
        item.imageUID = kit.UID + u'/' + kit.filename;
        item.imageTitle = _d.q->imageTitle(kit);
        item.imageSubtitle = _d.q->imageSubtitle(kit);
    }
    return item;
}

QByteArray BrowserSource::imageRepresentationAtIndex(platform::ImageBrowserView*, int index)
{
    if (_graphics)
        return index >= 0 && index < _d.graphicsArray.size()
                   ? _d.q->imageRepresentation(_d.graphicsArray[index])
                   : QByteArray();
    return index >= 0 && index < _d.kitsArray.size()
               ? _d.q->imageRepresentation(_d.kitsArray[index])
               : QByteArray();
}

int CoverFlowSource::numberOfItemsInCoverFlowView(platform::CoverFlowView*)
{
    // The count includes the All Kits item, which shows the drawn picture.
    return int(_d.kitsArray.size());
}

platform::CoverFlowItem CoverFlowSource::coverFlowViewItemAtIndex(platform::CoverFlowView*,
                                                                  int index)
{
    platform::CoverFlowItem item;
    if (index < 0 || index >= _d.kitsArray.size())
        return item;
    const SGKitRecord& kit = _d.kitsArray[index];
    item.title = _d.q->imageTitle(kit);
    // The cover flow takes decoded images, so the file data is turned upright into a picture here.
    item.image = platform::uprightPicture(_d.q->imageRepresentation(kit));
    return item;
}

// ===== Modes =====

int SGCorbeilController::mode() const
{
    return d->mode;
}

QList<SGKitRecord> SGCorbeilController::kitsArray() const
{
    return d->kitsArray;
}
QStringList SGCorbeilController::namesArray() const
{
    return d->namesArray;
}
QList<SGObjectRecord> SGCorbeilController::graphicsArray() const
{
    return d->graphicsArray;
}
std::optional<SGKitRecord> SGCorbeilController::selectedKit() const
{
    return d->selectedKit;
}
QString SGCorbeilController::selectedKitType() const
{
    return d->selectedKitType;
}
QString SGCorbeilController::selectedType() const
{
    return d->selectedType;
}
QString SGCorbeilController::selectedAuthor() const
{
    return d->selectedAuthor;
}
QString SGCorbeilController::selectedColor() const
{
    return d->selectedColor;
}
QStringList SGCorbeilController::secondaryColors() const
{
    return d->secondaryColors;
}
bool SGCorbeilController::showsLastImport() const
{
    return d->showLastImport;
}
int SGCorbeilController::kitSizeSelection() const
{
    return d->kitSizeSelection;
}

// Resets the selections and lists that the mode path builds. secondaryColors, the graphic filters
// and showLastImport are left as they are.
void SGCorbeilController::Private::clearBrowsingState()
{
    selectedKit.reset();
    kitsArray.clear();
    namesArray.clear();
    selectedType.clear();
    selectedKitType.clear();
    selectedAuthor.clear();
    selectedColor.clear();
    graphicsArray.clear();
}

QWidget* SGCorbeilController::Private::currentPanel() const
{
    // Mode 0 is home. Kit, graphic and colour modes have their own panels, and every other mode
    // shares the intermediate list panel.
    if (mode == 0)
        return homeView;
    if (isKitMode(mode))
        return kitsView;
    if (isGraphicMode(mode))
        return graphicsView;
    if (mode == ColorMode)
        return colorsView;
    return intermediateView;
}

SGPathControl* SGCorbeilController::Private::currentPathControl() const
{
    if (mode == 0)
        return homePathControl;
    if (isKitMode(mode))
        return kitsPathControl;
    if (isGraphicMode(mode))
        return graphicsPathControl;
    if (mode == ColorMode)
        return colorsPathControl;
    return intermediatePathControl;
}

QLineEdit* SGCorbeilController::Private::searchField() const
{
    // The viewer's field, once configured, takes over from the browser's own.
    return externalSearchField ? externalSearchField.data() : kitsSearchField;
}

QList<SGKitRecord> SGCorbeilController::Private::withAllKitsItem(const QList<SGKitRecord>& kits)
{
    // A single kit gets no All Kits item; two or more get it at their head.
    return kits.size() > 1 ? q->insertAllKitsItemInKitsArray(kits) : kits;
}

QStringList SGCorbeilController::Private::withAllTypes(const QStringList& names) const
{
    const QString embellishment = localized(QStringLiteral("Embellishment"));
    // ALL TYPES heads lists of more than two names, and lists of two names unless the first is
    // Embellishment. Example: Paper and Quick Page get it; Embellishment with one subtype does
    // not.
    if (names.size() > 2 || (names.size() == 2 && names.first() != embellishment))
        return QStringList{localized(QStringLiteral("ALL TYPES"))} + names;
    return names;
}

QList<SGKitRecord> SGCorbeilController::Private::kitsOfSelectedType(const QList<SGKitRecord>& kits)
{
    // Names indented by three spaces are Embellishment subtypes: "   Flowers" filters by type
    // Embellishment and subtype Flowers.
    if (selectedType.startsWith(QStringLiteral("   ")))
        return q->filterKitsArrayByTypeSubtype(kits, localized(QStringLiteral("Embellishment")),
                                               selectedType.mid(3));
    return q->filterKitsArrayByTypeSubtype(kits, selectedType, QString());
}

void SGCorbeilController::Private::reloadKitBrowser()
{
    if (kitBrowser)
        kitBrowser->reloadData();
    // The cover flow shares kitsArray but is reloaded only while shown; coverFlowButtonAction
    // reloads it on show.
    if (coverFlowView && coverFlowWindow && coverFlowWindow->isVisible())
        coverFlowView->reloadData();
}

void SGCorbeilController::Private::reloadGraphicBrowser()
{
    if (graphicBrowser)
        graphicBrowser->reloadData();
}

void SGCorbeilController::switchToMode(int newMode, int fromMode, bool loadDataForNewMode)
{
    // The interface is built on first use, so any mode switch can be the first call.
    d->loadInterface();
    closePreviewWindow();
    // Each switch resets the kit size filter to its first entry, and loadDataForMode checks the
    // matching menu item.
    d->kitSizeSelection = 0;
    d->mode = newMode;
    if (loadDataForNewMode)
        loadDataForMode(newMode, fromMode);

    // An intermediate list with nothing to choose is passed by.
    const bool skippable =
        newMode == 2 || newMode == 6 || newMode == 10 || newMode == 12 || newMode == 17;
    // Modes 2, 6, 10, 12 and 17 list types. When the list holds one name, or Embellishment and a
    // single subtype, the last name is taken and the next mode opens at once. Example: in mode 2 a
    // kit holding only Paper selects Paper and switches to 3; the nested call completes the
    // switch, so this one returns.
    if (skippable
        && (d->namesArray.size() == 1
            || (d->namesArray.size() == 2
                && d->namesArray.first() == d->localized(QStringLiteral("Embellishment"))))) {
        d->selectedType = d->namesArray.last();
        switchToMode(newMode + 1, newMode, true);
        return;
    }

    if (newMode == 0) {
        d->clearBrowsingState();
        d->reloadTable(d->homeTable);
    } else if (isIntermediateMode(newMode)) {
        d->reloadTable(d->intermediateTable);
    } else if (newMode == ColorMode) {
        d->reloadTable(d->colorsTable);
    } else if (isKitMode(newMode)) {
        // The flag is set before the reload, so the kit browser asks for titles and pictures with
        // the right setting; in mode 4 the cells show titles only.
        artistsFlag = newMode == 4;
        d->kitBrowser->setCellsStyleMask(
            newMode == 4 ? platform::ImageBrowserView::CellsStyleTitled
                         : platform::ImageBrowserView::CellsStyleTitled
                               | platform::ImageBrowserView::CellsStyleSubtitled);
        d->reloadKitBrowser();
    }
    // Leaving the kit modes always clears the author flag.
    if (!isKitMode(newMode))
        artistsFlag = false;
    if (isGraphicMode(newMode))
        d->reloadGraphicBrowser();

    updateItemCount();
    QWidget* panel = d->currentPanel();
    // Only the current panel stays visible.
    for (QWidget* other :
         {d->homeView, d->kitsView, d->intermediateView, d->colorsView, d->graphicsView}) {
        if (other != panel)
            other->hide();
    }
    panel->setGeometry(d->rootView->rect());
    // Shown first, so its browser has its size when the zoom is worked out.
    panel->show();
    panel->raise();
    if (isKitMode(newMode) || isGraphicMode(newMode)) {
        QSlider* slider = isKitMode(newMode) ? d->kitZoomSlider : d->graphicZoomSlider;
        // A stored zoom of 0, as when none was saved, starts at 1.5.
        const double stored = defaults().doubleForKey(isKitMode(newMode) ? ZoomSettingKitsKey
                                                                         : ZoomSettingGraphicsKey);
        setSliderValue(slider, stored == 0 ? 1.5 : stored);
        // The slider was set with signals blocked, so the zoom is applied here.
        zoomSliderAction(slider);
    }
    mainViewResized();
    if (isKitMode(newMode)) {
        d->kitBrowser->setToolTip(newMode == 4 ? QString()
                                               : d->localized(QStringLiteral(
                                                   "Control-click an icon to see a kit preview.\n"
                                                   "Hold down shift key to see author pictures.")));
    }
    // The free kits button shows only on the home panel, and only when enabled.
    d->freeKitsButton->setVisible(newMode == 0 && d->showFreeKitsButton);

    // Fields are cleared with signals blocked, so clearing runs no search.
    for (QLineEdit* field : {d->kitsSearchField, d->graphicsSearchField}) {
        const QSignalBlocker quiet(field);
        field->clear();
    }
    if (d->externalSearchField) {
        const QSignalBlocker quiet(d->externalSearchField.data());
        d->externalSearchField->clear();
    }
    platform::NotificationCenter::defaultCenter().post(SGModeChangedNotification, this);
}

void SGCorbeilController::loadDataForMode(int newMode, int prevMode)
{
    // What belongs to levels deeper than the new mode goes first.
    static const QSet<int> dropsKit = {1, 4, 5, 8, 9, 12, 13, 15, 16};
    // Modes in dropsKit forget the chosen kit, and modes in dropsType forget the chosen type. The
    // other resets depend on the new mode or on a move to a lower-numbered mode.
    static const QSet<int> dropsType = {1, 2, 4, 5, 6, 8, 9, 10, 12, 15, 16, 17};
    // goingUp is true when the new mode number is lower, as when the path bar steps back.
    const bool goingUp = newMode < prevMode;
    if (dropsKit.contains(newMode))
        d->selectedKit.reset();
    // Lists are cleared only when stepping back out of a kit or list mode; moving forward keeps
    // them until the new mode's data replaces them.
    if (isKitMode(prevMode) && goingUp)
        d->kitsArray.clear();
    if ((isIntermediateMode(prevMode) || prevMode == ColorMode) && goingUp)
        d->namesArray.clear();
    if (newMode == 8)
        d->selectedKitType.clear();
    if (dropsType.contains(newMode))
        d->selectedType.clear();
    if (newMode == 4)
        d->selectedAuthor.clear();
    if (newMode == ColorMode)
        d->selectedColor.clear();
    // Leaving a graphic mode drops its graphics and secondary colours. The colour itself survives
    // only when going to 16 or 17, and mode 18's colour items come off its menu.
    if (isGraphicMode(prevMode) && newMode != prevMode) {
        d->graphicsArray.clear();
        d->secondaryColors.clear();
        // The colour chosen on the colour path stays while going back along it.
        if (newMode != 16 && newMode != 17)
            d->selectedColor.clear();
        if (prevMode == 18 && d->graphicsSearchMenu)
            removeColorsFromMenu(d->graphicsSearchMenu);
    }

    // Read once here for modes 16, 17 and 18.
    const bool matchPrimary = defaults().boolForKey(MatchPrimaryColorKey);
    // A null QString stands for no filter in the queries below.
    const QString none;
    switch (newMode) {
    case 1: {
        QList<SGKitRecord> kits = allKits();
        // Mode 1 can be narrowed to the kits of the last import.
        if (d->showLastImport)
            kits = lastImportKitsFromArray(kits);
        d->kitsArray = d->withAllKitsItem(kits);
        break;
    }
    case 2: d->namesArray = typesInKit(d->selectedKit, none, none, none, false); break;
    case 4: d->kitsArray = allAuthors(); break;
    case 5:
        d->kitsArray = d->withAllKitsItem(allKitsForAuthor(d->selectedAuthor, none, false));
        break;
    case 6: d->namesArray = typesInKit(d->selectedKit, d->selectedAuthor, none, none, false); break;
    case 8: d->namesArray = typesOfKits(); break;
    case 9:
        d->kitsArray = d->withAllKitsItem(filterKitsArrayByKitType(allKits(), d->selectedKitType));
        break;
    case 10:
        d->namesArray = typesInKit(d->selectedKit, none, d->selectedKitType, none, false);
        break;
    // Mode 12 lists the types across all kits.
    case 12: d->namesArray = typesInKit(std::nullopt, none, none, none, false); break;
    case 13: d->kitsArray = d->withAllKitsItem(d->kitsOfSelectedType(allKits())); break;
    // Mode 15 lists the colour names.
    case 15: d->namesArray = d->colorNames; break;
    case 16:
        d->kitsArray = d->withAllKitsItem(allKitsForAuthor(none, d->selectedColor, matchPrimary));
        break;
    case 17:
        d->namesArray = typesInKit(d->selectedKit, none, none, d->selectedColor, matchPrimary);
        break;
    default: break;
    }

    if (isGraphicMode(newMode)) {
        // Paper and Quick Page graphics get their own filter menus; any other type uses the action
        // menu.
        QMenu* menu = d->selectedType == d->localized(QStringLiteral("Paper")) ? d->paperMenu
                      : d->selectedType == d->localized(QStringLiteral("Quick Page"))
                          ? d->quickPageMenu
                          : d->actionMenu;
        d->resetFilterMenu(menu);
        // Mode 18 adds colour items to the menu and starts with no secondary colours.
        if (newMode == 18) {
            d->secondaryColors.clear();
            addColorsToMenu(menu);
        }
        d->graphicsSearchMenu = menu;
        d->graphicsSearchMenuButton->setMenu(menu);
        d->graphicsSearchMenuButton->show();
        // The graphic filters reset on entering a graphic mode, as the filter menu does.
        d->orientationFilter.clear();
        d->paperStyleFilter.clear();
        d->pictureCountFilter.clear();
        {
            const QSignalBlocker quiet(d->graphicsSearchField);
            d->graphicsSearchField->clear();
        }
        // Turns an empty but non-null string into a null one, so an unset selection reaches
        // objectsMatchingWords the same way as an unset filter.
        const auto nullIfEmpty = [](const QString& value) {
            return value.isEmpty() ? QString() : value;
        };
        // This first query has no search words and none of the orientation, paper style or picture
        // count filters.
        d->graphicsArray = objectsMatchingWords(
            {}, d->selectedKit, nullIfEmpty(d->selectedKitType), d->selectedType,
            nullIfEmpty(d->selectedAuthor), nullIfEmpty(d->selectedColor), d->secondaryColors,
            newMode == 18 && matchPrimary, QString(), QString(), QString());
        d->reloadGraphicBrowser();
    }

    // Type lists in modes 2, 6, 10 and 17 may gain ALL TYPES. A list that switchToMode skips never
    // does, since withAllTypes leaves one name, or Embellishment with one subtype, unchanged.
    if (newMode == 2 || newMode == 6 || newMode == 10 || newMode == 17)
        d->namesArray = d->withAllTypes(d->namesArray);

    // The kit size menu belongs to the modes that list kits rather than authors; elsewhere the
    // search has no menu.
    const bool sizeMenu =
        newMode == 1 || newMode == 5 || newMode == 9 || newMode == 13 || newMode == 16;
    d->setSearchMenu(sizeMenu ? d->kitSizeMenu : nullptr);
}

void SGCorbeilController::Private::setSearchMenu(QMenu* menu)
{
    if (menu) {
        // The item tagged 0 is checked and all others cleared, matching kitSizeSelection, which
        // switchToMode resets to 0.
        for (QAction* item : menu->actions())
            item->setChecked(item->data().toInt() == 0 && !item->isSeparator());
    }
    if (externalSearchField) {
        // The action added to the viewer's field is kept in this dynamic property, so the next
        // call can remove and delete it before adding another.
        static const char* property = "sgSearchMenuAction";
        auto* old = externalSearchField->property(property).value<QAction*>();
        if (old) {
            externalSearchField->removeAction(old);
            delete old;
        }
        externalSearchField->setProperty(property, QVariant());
        if (menu) {
            auto* action = new QAction(QStringLiteral("\u25BE"), externalSearchField);
            QLineEdit* field = externalSearchField;
            // The menu opens just below the field's left edge.
            QObject::connect(action, &QAction::triggered, field, [field, menu] {
                menu->popup(field->mapToGlobal(QPoint(0, field->height())));
            });
            externalSearchField->addAction(action, QLineEdit::LeadingPosition);
            externalSearchField->setProperty(property, QVariant::fromValue(action));
        }
        return;
    }
    // Without a viewer field, the browser's menu button carries the menu and is hidden when there
    // is none.
    kitsSearchMenuButton->setMenu(menu);
    kitsSearchMenuButton->setVisible(menu != nullptr);
}

void SGCorbeilController::Private::resetFilterMenu(QMenu* menu)
{
    for (QAction* item : menu->actions()) {
        const int tag = item->data().toInt();
        item->setChecked(tag == 0 || tag == 4 || tag == 13);
    }
}

void SGCorbeilController::updateItemCount()
{
    // Nothing is updated before the interface is built, and home, list and colour modes have no
    // count.
    if (!d->interfaceLoaded)
        return;
    qsizetype count = 0;
    QLabel* field = nullptr;
    if (isKitMode(d->mode)) {
        count = d->kitsArray.size();
        // The "All Kits" item heading the list is no kit.
        if (!d->kitsArray.isEmpty() && d->kitsArray.first().isAllKitsItem())
            --count;
        field = d->kitsCountField;
    } else if (isGraphicMode(d->mode)) {
        count = d->graphicsArray.size();
        field = d->graphicsCountField;
    } else {
        return;
    }
    // Example: five entries headed by All Kits show 4 items; a single graphic shows 1 item.
    field->setText(count == 1 ? d->localized(QStringLiteral("1 item"))
                              : d->localized(QStringLiteral("%d items"))
                                    .replace(QStringLiteral("%d"), QString::number(count)));
}

void SGCorbeilController::selectImageType(const QString& type)
{
    // Leaves the last-import view, then goes through the type list to the type's graphics.
    d->showLastImport = false;
    switchToMode(12, d->mode, true);
    QString found;
    for (const QString& name : d->namesArray) {
        // A name matches exactly or ends in a space followed by the type, which also finds
        // indented Embellishment subtypes: Flowers matches "   Flowers".
        if (name == type || name.endsWith(u' ' + type)) {
            found = name;
            break;
        }
    }
    // If no name matches, the browser stays on the type list.
    if (found.isNull())
        return;
    d->selectedType = found;
    // Opens the type's kits, then steps one mode further, to 14.
    switchToMode(13, 12, true);
    switchToMode(14, 13, true);
}

// ===== Layout =====

void SGCorbeilController::Private::layoutPanels()
{
    if (!rootView)
        return;
    const int width = rootView->width();
    const int height = rootView->height();
    // Positions are fixed pixel offsets from the root view's size. The viewer layout uses a
    // shorter bottom bar (28 against 34) and keeps 25 extra pixels clear below the list tables.
    const int margin = controlMargin;
    const bool viewer = externalSearchField != nullptr;
    const int top = 30;
    const int bar = viewer ? 28 : 34;
    for (QWidget* panel : {homeView, kitsView, intermediateView, colorsView, graphicsView})
        panel->setGeometry(rootView->rect());

    homePathControl->move(margin, 4);
    plusMinusControl->setGeometry(width - 91, 4, 89, 19);
    // The home table ends above the free kits button when that button is shown.
    const int homeBottom =
        height - (freeKitsButton->isVisibleTo(homeView) ? 44 : 8) - (viewer ? 25 : 0);
    homeTable->setGeometry(margin, top, width - 2 * margin, std::max(0, homeBottom - top));

    for (QWidget* panel : {kitsView, graphicsView}) {
        const bool kits = panel == kitsView;
        SGPathControl* path = kits ? kitsPathControl : graphicsPathControl;
        path->move(margin, 4);
        platform::ImageBrowserView* browser = kits ? kitBrowser : graphicBrowser;
        browser->setGeometry(0, top, width, std::max(0, height - top - bar));
        QLabel* count = kits ? kitsCountField : graphicsCountField;
        QLineEdit* search = kits ? kitsSearchField : graphicsSearchField;
        QToolButton* menu = kits ? kitsSearchMenuButton : graphicsSearchMenuButton;
        // Centres the 22-pixel-high controls in the bottom bar: a bar of 34 puts them 6 pixels
        // below its top.
        const int y = height - bar + (bar - 22) / 2;
        count->setGeometry(margin, y, 80, 22);
        // The search width is the room left after the count and the menu, held between 60 and 180.
        // Example: a 600-wide view with margin 8 leaves 384, so 180; a 300-wide view gives 84.
        const int searchWidth = std::max(60, std::min(180, width - 2 * margin - 80 - 120));
        menu->setGeometry(margin + 84, y, 18, 22);
        search->setGeometry(margin + 104, y, searchWidth, 22);
        QWidget* zoom = kits ? kitZoomContainer : graphicZoomContainer;
        // Only the zoom's height is set here; mainViewResized places it across.
        zoom->move(zoom->x(), y);
    }
    coverFlowButton->move(width - margin - coverFlowButton->width(), 4);
    intermediatePathControl->move(margin, 4);
    intermediateTable->setGeometry(margin, top, width - 2 * margin,
                                   std::max(0, height - top - 8 - (viewer ? 25 : 0)));
    colorsPathControl->move(margin, 4);
    colorsTable->setGeometry(margin, top, width - 2 * margin, std::max(0, height - top - 34));
    primaryColorCheckBox->setGeometry(margin, height - 28, width - 2 * margin, 22);
}

void SGCorbeilController::mainViewResized()
{
    if (!d->interfaceLoaded)
        return;
    // The root view follows the host view only while it is still that view's child.
    if (d->hostView && d->rootView->parentWidget() == d->hostView)
        d->rootView->setGeometry(d->hostView->rect());
    d->layoutPanels();
    configurePathControl();
    // The zoom sliders keep to the right, or to the middle for a viewer.
    for (QWidget* container : {d->kitZoomContainer, d->graphicZoomContainer}) {
        const int panelWidth = container->parentWidget()->width();
        // The sliders are right-aligned, or centred when slidersCentred is set for a viewer.
        const int x =
            std::max(0, int((panelWidth - container->width()) / (d->slidersCentred ? 2 : 1)));
        container->move(x, container->y());
    }
    // Cells never outgrow their browser.
    for (platform::ImageBrowserView* browser :
         {d->kitBrowser, static_cast<platform::ImageBrowserView*>(d->graphicBrowser)}) {
        QSlider* slider = browser == d->kitBrowser ? d->kitZoomSlider : d->graphicZoomSlider;
        // Six pixels of the viewport are kept clear around the cells.
        const int w = browser->viewport()->width() - 6;
        if (w <= 0)
            continue;
        // A cell wider than the space is shrunk to fit, and the slider is set to its top value 2.
        // In a space under 512, the slider is moved to cell width over space plus 1. Example: a
        // space of 300 with 150-wide cells sets 1.5.
        if (browser->cellSize().width() > w) {
            browser->setCellSize(QSize(w, w));
            setSliderValue(slider, 2);
        } else if (w < 512) {
            setSliderValue(slider, double(browser->cellSize().width()) / w + 1);
        }
    }
    // The free kits button is centred under the home table, never left of it, 8 pixels below.
    if (d->mode == 0 && d->freeKitsButton->isVisibleTo(d->homeView)) {
        const QRect table = d->homeTable->geometry();
        const int width = d->freeKitsButton->sizeHint().width();
        const int x = std::max(table.x(), int(table.x() + table.width() / 2.0 - width / 2.0));
        d->freeKitsButton->setGeometry(x, table.bottom() + 8, width, 28);
    }
}

void SGCorbeilController::configureForViewerApp(QLineEdit* searchField)
{
    d->loadInterface();
    // The viewer gets a wider margin, the external field and centred sliders; the browser's own
    // search fields, menu buttons and plus-minus control are hidden.
    d->controlMargin = 12;
    d->plusMinusControl->hide();
    d->kitsSearchField->hide();
    d->graphicsSearchField->hide();
    d->kitsSearchMenuButton->hide();
    d->graphicsSearchMenuButton->hide();
    d->externalSearchField = searchField;
    d->slidersCentred = true;
    if (searchField) {
        // Both typing and Return run the search.
        connect(searchField, &QLineEdit::textEdited, this,
                [this, searchField] { searchFieldAction(searchField); });
        connect(searchField, &QLineEdit::returnPressed, this,
                [this, searchField] { searchFieldAction(searchField); });
    }
    mainViewResized();
}

void SGCorbeilController::zoomSliderAction(QSlider* sender)
{
    if (!sender)
        return;
    // A slider value v gives a cell side of r(v − 1) + 40 pixels, where r is the usable width less
    // 40, capped at 472 for kits or 216 for graphics. Example: a kit viewport 1006 wide gives w
    // 1000, so r is 472, and v 1.5 gives 276.
    const double t = sliderValue(sender) - 1;
    double r = 0;
    const bool kits = sender == d->kitZoomSlider;
    if (kits) {
        const int w = d->kitBrowser->viewport()->width() - 6;
        r = w > 512 ? 472 : w - 40;
    } else {
        // The graphic browser measures its own width, not its viewport's.
        const int w = d->graphicBrowser->width() - 6;
        r = w > 256 ? 216 : w - 40;
    }
    const int side = int(std::lround(r * t + 40));
    (kits ? d->kitBrowser : static_cast<platform::ImageBrowserView*>(d->graphicBrowser))
        ->setCellSize(QSize(side, side));
    // The value is saved per browser and read back by switchToMode.
    defaults().setDouble(sliderValue(sender), kits ? ZoomSettingKitsKey : ZoomSettingGraphicsKey);
}

void SGCorbeilController::pathControlAction(SGPathControl* sender)
{
    if (!sender)
        return;
    const int segment = sender->selectedSegment();
    const int count = sender->cell()->segmentCount();
    // The last segment is the current place and does nothing; earlier segments count back toward
    // home.
    if (segment < 0 || segment >= count - 1)
        return;
    const int m = d->mode;
    int target = m;
    if (segment == 0) {
        target = 0;
    } else if (segment == 1) {
        // Modes fall into paths by number: up to 3 by kit, 4 to 7 by author, 8 to 11 by kit type,
        // 12 to 14 by type, and 15 on by colour. Segment 1 opens the path's first list and segment
        // 2 its second. Example: in mode 7, segment 2 goes to 5.
        target = m <= 3 ? 1 : m <= 7 ? 4 : m <= 11 ? 8 : m <= 14 ? 12 : 15;
    } else if (segment == 2) {
        target = m <= 3 ? 2 : m <= 7 ? 5 : m <= 11 ? 9 : m <= 14 ? 13 : 16;
    } else if (segment == 3) {
        // Only the author, kit type and colour paths have a fourth stop; on the others, segment 3
        // keeps the mode and nothing happens.
        if (m >= 4 && m <= 7)
            target = 6;
        else if (m >= 8 && m <= 11)
            target = 10;
        else if (m >= 15)
            target = 17;
    }
    if (target != m)
        switchToMode(target, m, true);
}

void SGCorbeilController::primaryColorButtonAction(QAbstractButton* sender)
{
    // Flips the stored setting itself, whatever the sender shows, then brings the checkbox in
    // line.
    const bool match = !defaults().boolForKey(MatchPrimaryColorKey);
    defaults().setBool(match, MatchPrimaryColorKey);
    if (d->primaryColorCheckBox && d->primaryColorCheckBox->isChecked() != match)
        d->primaryColorCheckBox->setChecked(match);
    Q_UNUSED(sender);
}

// ===== Searching =====

QStringList SGCorbeilController::Private::parseWords(const QString& text, bool graphicMode)
{
    QStringList words;
    // Text opening with a quote is one phrase, and a closing quote is dropped: "red rose" becomes
    // the single word red rose. A lone quote is split like any other text.
    if (text.startsWith(u'"') && text.size() > 1) {
        QString phrase = text.mid(1);
        if (phrase.endsWith(u'"'))
            phrase.chop(1);
        words.append(phrase);
        return words;
    }
    bool colorTaken = false;
    static const QRegularExpression separators(QStringLiteral("[ ,]"));
    for (const QString& word : text.split(separators, Qt::SkipEmptyParts)) {
        if (graphicMode) {
            // In graphic modes, colour words are taken out of the word list. The first one,
            // capitalized to match colorNames, becomes the selected colour. Example: RED rose blue
            // gives the colour Red and the word rose.
            const QString capitalized = word.left(1).toUpper() + word.mid(1).toLower();
            if (colorNames.contains(capitalized)) {
                if (!colorTaken) {
                    selectedColor = capitalized;
                    colorTaken = true;
                }
                continue;
            }
        }
        words.append(word);
    }
    // "letter a" finds the letter of an alphabet kit.
    if (words.size() == 2 && words[0].compare(QLatin1String("letter"), Qt::CaseInsensitive) == 0
        && words[1].size() == 1)
        words = QStringList{words[0] + u' ' + words[1]};
    return words;
}

void SGCorbeilController::searchFieldAction(QLineEdit* sender)
{
    d->runSearch(sender, sender ? sender->text() : QString());
}

void SGCorbeilController::Private::runSearch(QLineEdit*, const QString& text)
{
    // Outside modes 16 and 18 the colour comes only from the typed text, so it is cleared first;
    // parseWords may set it again.
    if (mode != 16 && mode != 18)
        selectedColor.clear();
    const QStringList words = parseWords(text, isGraphicMode(mode));
    const bool matchPrimary = defaults().boolForKey(MatchPrimaryColorKey);

    if (mode == 4) {
        // In mode 4 the author list is filtered.
        kitsArray = q->allAuthorsFilteredByWords(words);
        reloadKitBrowser();
    } else if (isGraphicMode(mode)) {
        const auto nullIfEmpty = [](const QString& value) {
            return value.isEmpty() ? QString() : value;
        };
        graphicsArray = q->objectsMatchingWords(
            words, selectedKit, nullIfEmpty(selectedKitType), selectedType,
            nullIfEmpty(selectedAuthor), nullIfEmpty(selectedColor), secondaryColors,
            mode == 18 && matchPrimary, nullIfEmpty(orientationFilter),
            nullIfEmpty(paperStyleFilter), nullIfEmpty(pictureCountFilter));
        reloadGraphicBrowser();
    } else if (isKitMode(mode)) {
        // A word matches when containsFolded finds it in the name, tags or description. It also
        // matches on the author, except in mode 5, where the author is fixed.
        const auto textTest = [](const QString& word, bool withAuthor) {
            QList<Predicate> parts = {Predicate::containsFolded(QStringLiteral("name"), word)};
            if (withAuthor)
                parts.append(Predicate::containsFolded(QStringLiteral("author"), word));
            parts.append(Predicate::containsFolded(QStringLiteral("tagString"), word));
            parts.append(Predicate::containsFolded(QStringLiteral("kitDescription"), word));
            return Predicate::anyOf(parts);
        };
        // Every part must hold: the fixed author in mode 5, the colour in mode 16, each word, and
        // the chosen kit size.
        QList<Predicate> parts;
        if (mode == 5)
            parts.append(Predicate::equals(QStringLiteral("author"), selectedAuthor));
        if (mode == 16) {
            const Predicate primary =
                Predicate::hasElement(QStringLiteral("primaryColorString"), selectedColor);
            // With primary matching on, only the primary colour counts; otherwise either colour
            // list may hold it.
            parts.append(
                matchPrimary
                    ? primary
                    : Predicate::anyOf(
                        {primary, Predicate::hasElement(QStringLiteral("secondaryColorString"),
                                                        selectedColor)}));
        }
        for (const QString& word : words)
            parts.append(textTest(word, mode != 5));
        static const QStringList sizes = {QString(), QStringLiteral("12x12 inches"),
                                          QStringLiteral("8.5x11 inches"),
                                          QStringLiteral("4x6 inches"), QStringLiteral("Other")};
        // Selection 0 leaves the size out; 1 to 4 pick a size text.
        if (kitSizeSelection >= 1 && kitSizeSelection <= 4)
            parts.append(Predicate::equals(QStringLiteral("kitSize"), sizes[kitSizeSelection]));
        // The store sorts by name, and the per-mode narrowing below matches what loadDataForMode
        // shows for that mode.
        QList<SGKitRecord> kits = openStore().kits(Predicate::allOf(parts), QStringLiteral("name"));
        if (mode == 1 && showLastImport)
            kits = q->lastImportKitsFromArray(kits);
        else if (mode == 13)
            kits = kitsOfSelectedType(kits);
        else if (mode == 9)
            kits = q->filterKitsArrayByKitType(kits, selectedKitType);
        kitsArray = withAllKitsItem(kits);
        reloadKitBrowser();
    }
    q->updateItemCount();
}

void SGCorbeilController::kitSizeMenuAction(QAction* sender)
{
    if (!sender)
        return;
    // The chosen item's data is the selection index, which runSearch maps to a size.
    d->kitSizeSelection = sender->data().toInt();
    for (QAction* item : d->kitSizeMenu->actions()) {
        if (!item->isSeparator())
            item->setChecked(item->data().toInt() == d->kitSizeSelection);
    }
    // The search reruns with the current text, so the new size applies at once.
    QLineEdit* field = d->searchField();
    d->runSearch(field, field ? field->text() : QString());
}

void SGCorbeilController::imageBrowserSelectionDidChange(platform::ImageBrowserView* browser)
{
    // Any selection change in either browser closes an open preview.
    closePreviewWindow();
    if (browser == d->graphicBrowser)
        platform::NotificationCenter::defaultCenter().post(SGGraphicSelectionChangedNotification,
                                                           this);
}

void SGCorbeilController::openKitAtIndex(int index)
{
    if (!isKitMode(d->mode) || index < 0 || index >= d->kitsArray.size())
        return;
    // With Control held, a click only selects (a right click shows the preview).
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
        return;
    closePreviewWindow();
    const SGKitRecord item = d->kitsArray[index];
    // In mode 4 the item is an author. The All Kits item, listed with other kits, clears the kit
    // so the next mode covers them all; any other item becomes the chosen kit.
    if (d->mode == 4) {
        d->selectedAuthor = item.author;
    } else if (item.isAllKitsItem() && d->kitsArray.size() >= 2) {
        d->selectedKit.reset();
    } else {
        d->selectedKit = item;
    }
    {
        // Clearing with the selection model's signals blocked keeps imageBrowserSelectionDidChange
        // from firing.
        const QSignalBlocker quiet(d->kitBrowser->selectionModel());
        d->kitBrowser->clearSelection();
    }
    // Each kit mode is followed by the mode that lists inside it, one number up.
    switchToMode(d->mode + 1, d->mode, true);
}
