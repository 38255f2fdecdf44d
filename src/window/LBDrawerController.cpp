/*
 * Runs the design drawer: a view holding six tab buttons, a title bar, the photo help text and an
 * options pull-down, with one browser's view shown at a time. setMode() swaps that view.
 * showBrowser() makes each browser the first time its mode is shown (photos and kits here, the
 * others from DrawerBrowser factories) and keeps it for later showings. A resize filter relays the
 * layout, and a one-point dark line sits in the window along the drawer's left edge. The kits side
 * imports a bundled sample kit once, and photo menu items reach the photo browser through named
 * commands.
 */
#include "window/LBDrawerController.h"

#include "canvas/LBGraphicView.h"
#include "controls/LBColorView.h"
#include "controls/LBDrawerBarView.h"
#include "controls/LBGradientButton.h"
#include "document/LBDocument.h"
#include "kitbrowser/SGCorbeilController.h"
#include "platform/core/FileAccess.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Bundle.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/OpenUrl.h"
#include "shapes/LBImage.h"
#include "window/ApplicationServices.h"
#include "window/DrawerBrowser.h"
#include "window/LBClipArtController.h"
#include "window/LBWindowController.h"

#include <QAction>
#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// The Selection key holds the mode last picked, for the modes setMode() stores. The Open key is
// rewritten with the current mode on every setMode() call and ends as -1 once the destructor has
// run.
const QString SelectionKey = QStringLiteral("Graphics Drawer Selection");
const QString OpenKey = QStringLiteral("Graphics Drawer Open");
// Set true by the first sample-kit check and removed only when the import fails, so only a failed
// import brings the check back.
const QString SkipKitCheckKey = QStringLiteral("SkipKitCheck3");

// Empty when no application services exist. The kit browser then gets an empty address, and the
// sample alert offers only OK.
QString kitDownloadURL()
{
    const ApplicationServices* services = ApplicationServices::shared();
    return services ? services->kitDownloadURL() : QString();
}

QString dialogString(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
}

QString misc(const char* key)
{
    return platform::LocalizedString(QString::fromUtf8(key), QStringLiteral("Miscellaneous"));
}

// The kit browser under the kits tab: the kit browser library's controller, installed in a
// view of the drawer's own, and given back in order when the drawer goes.
class CorbeilBrowser : public DrawerBrowser
{
public:
    // The host widget starts without a parent and is placed in the drawer by showBrowser(); the
    // drawer itself is passed in as the kit browser's graphic builder.
    explicit CorbeilBrowser(SGCorbeilGraphicBuilderDelegate* builder)
        : _host(new QWidget),
          _controller(std::make_unique<SGCorbeilController>(QStringLiteral("Corbeils"),
                                                            SGCorbeilController::bundleName()))
    {
        _controller->setGraphicBuilder(builder);
        _controller->showPreviewButton();
        _controller->showFreeKitsButtonWithURLString(kitDownloadURL());
        _controller->setView(_host);
    }
    ~CorbeilBrowser() override
    {
        // The order matters. The host leaves the drawer, the builder link back to the drawer is
        // cut, and the controller is cleaned up and destroyed before the host it drew into is
        // deleted. The QPointer reads null if the host was destroyed elsewhere, so the delete is
        // then a no-op.
        if (_host)
            _host->setParent(nullptr);
        _controller->setGraphicBuilder(nullptr);
        _controller->cleanup();
        _controller.reset();
        delete _host.data();
    }
    QWidget* mainView() override { return _host; }
    SGCorbeilController* controller() const { return _controller.get(); }

private:
    QPointer<QWidget> _host;
    std::unique_ptr<SGCorbeilController> _controller;
};

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

// The tabs in their array order, with their modes and pictures.
struct Tab
{
    qint64 mode;
    const char* picture;
};
// _tabs keeps this array's order, so an index found here picks the button. The bar shows the tabs
// in barOrder, which swaps the last two.
constexpr Tab tabs[6] = {{DesignDrawer::ShapesMode, "DrawerTabShapes"},
                         {DesignDrawer::KitsMode, "DrawerTabArtwork"},
                         {DesignDrawer::PhotosMode, "DrawerTabPhotos"},
                         {DesignDrawer::TextMode, "DrawerTabText"},
                         {DesignDrawer::FavoritesMode, "DrawerTabFavorites"},
                         {DesignDrawer::FieldsMode, "DrawerTabFields"}};
// Left to right in the tab bar: shapes, kits, photos, text, fields, favourites.
constexpr int barOrder[6] = {0, 1, 2, 3, 5, 4};

// A mode without a tab, such as no mode or the empty mode, gives -1, which tabButton() turns into
// nullptr.
int tabIndexOfMode(qint64 mode)
{
    for (int i = 0; i < 6; ++i) {
        if (tabs[i].mode == mode)
            return i;
    }
    return -1; // no tab
}

// Resizes the drawer's tabs with its view.
class ResizeWatcher : public QObject
{
public:
    ResizeWatcher(LBDrawerController* drawer, QObject* parent) : QObject(parent), _drawer(drawer) {}
    // Answers false, so the resize still reaches the view itself.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            _drawer->drawerResized();
        return false;
    }

private:
    LBDrawerController* _drawer;
};

} // namespace

// Sought among the program's resources and, by the same name, in the kit library's Kits folder to
// tell whether the sample is installed.
const QString LBDrawerController::SampleKitFileName = QStringLiteral("Veltrin Winter.icorbeil");

LBDrawerController::LBDrawerController()
{
    // The view and its controls must exist before setMode(), which moves and shows them. _mode
    // starts as NoMode so the first setMode() runs the whole switch.
    registerCommands();
    buildView();
    // Waking: shapes unless a photo or kit selection is stored.
    _mode = NoMode;
    const qint64 stored = defaults().integerForKey(SelectionKey);
    setMode(stored >= ShapesMode && stored <= KitsMode ? stored : ShapesMode);
    // Raised only after the first setMode(), so showing the shapes browser at wake skips the
    // outline height preference; later showings apply it.
    _okToSetOutlineHeightFromPrefs = true;
    for (LBGradientButton* tab : _tabs) {
        tab->cell()->setDrawRightDivider(true);
        tab->cell()->setDrawLeftDivider(false);
    }
    // A highlight change on any gradient button cell is passed on, and the handler ignores cells
    // that are not tabs. The photo-library notification is acted on only when this drawer's photo
    // browser posted it.
    _highlightObserver = platform::NotificationCenter::defaultCenter().addObserver(
        LBGradientButtonHighlightChanged, nullptr, [this](const platform::Notification& n) {
            drawerButtonHighlightChanged(n.objectAs<LBGradientButtonCell>());
        });
    _choosePhotoLibraryObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::KXChoosePhotoLibraryNotification, nullptr,
        [this](const platform::Notification& n) {
            const platform::KXClipArtController* photos = photoBrowser();
            if (photos && n.object == photos)
                choosePhotoLibrary(nullptr);
        });
}

LBDrawerController::~LBDrawerController()
{
    // Observers are dropped first, so no notification reaches a controller being torn down.
    // setMode(-1) then detaches the current view and deselects its tab.
    _highlightObserver.reset();
    _choosePhotoLibraryObserver.reset();
    setMode(-1);
    // Each view is taken out of the drawer's view before its browser goes, so deleting _view
    // afterwards cannot destroy a view a browser owns.
    for (std::unique_ptr<DrawerBrowser>& browser : _browsers) {
        if (browser && browser->mainView())
            browser->mainView()->setParent(nullptr);
        browser.reset();
    }
    // The dark line lives in the window, not in _view, so it is deleted on its own.
    removeDarkLine();
    delete _view;
}

void LBDrawerController::buildView()
{
    // These sizes are only starting values: 250 by 500, a 28-high tab bar and a 20-high title bar
    // under it. drawerResized() at the end lays everything out for the current width.
    _view = new QWidget;
    _view->resize(250, 500);
    _tabBar = new QWidget(_view);
    _tabBar->setGeometry(0, 0, 250, 28);
    for (int i = 0; i < 6; ++i) {
        auto* tab = new LBGradientButton(_tabBar);
        tab->setImage(platform::Image::imageNamed(QLatin1String(tabs[i].picture)));
        tab->setFocusPolicy(Qt::NoFocus);
        // The lambda passes its own button, which modeOfTabButton() maps back to a mode.
        connect(tab, &QAbstractButton::clicked, this, [this, tab] { toolButtonAction(tab); });
        _tabs[size_t(i)] = tab;
    }
    _barView = new LBDrawerBarView(_view);
    _barView->setGeometry(0, 28, 250, 20);
    _photoHelpText = new QLabel(misc("Double-click a photo or drag it into the design."), _view);
    _photoHelpText->setWordWrap(true);
    _photoHelpText->resize(150, 30);
    _photoHelpText->hide();
    auto* options = new QToolButton(_view);
    options->setAutoRaise(true);
    options->setPopupMode(QToolButton::InstantPopup);
    options->setText(QStringLiteral("\u2699"));
    // The pull-down must be stored before the menu is built, since the menu takes it as its
    // parent.
    _photoOptionsPullDown = options;
    buildPhotoOptionsMenu();
    options->setMenu(_photoOptionsMenu);
    _photoOptionsPullDown->hide();
    // The watcher is a child of this controller and is destroyed with it.
    _view->installEventFilter(new ResizeWatcher(this, this));
    drawerResized();
}

QString LBDrawerController::barTitle(qint64 mode)
{
    const char* title = nullptr;
    switch (mode) {
    case ShapesMode: title = "Shapes"; break;
    case PhotosMode: title = "Photos"; break;
    case KitsMode: title = "Artwork"; break;
    case TextMode: title = "Text"; break;
    case FavoritesMode: title = "Favorites"; break;
    case FieldsMode: title = "Fields"; break;
    // Titles come from the default string table; any other mode gets an empty string.
    default: return QString();
    }
    return platform::LocalizedString(QLatin1String(title), {});
}

DrawerBrowser* LBDrawerController::browser(qint64 mode) const
{
    // Modes index _browsers directly; a mode outside ShapesMode up to ModeCount gives nullptr.
    return mode >= ShapesMode && mode < ModeCount ? _browsers[size_t(mode)].get() : nullptr;
}

LBGradientButton* LBDrawerController::tabButton(qint64 mode) const
{
    const int index = tabIndexOfMode(mode);
    return index < 0 ? nullptr : _tabs[size_t(index)];
}

qint64 LBDrawerController::modeOfTabButton(const QObject* button) const
{
    for (int i = 0; i < 6; ++i) {
        if (_tabs[size_t(i)] == button)
            return tabs[i].mode;
    }
    // Anything other than one of the six tabs gives NoMode, which toolButtonAction() ignores.
    return NoMode;
}

void LBDrawerController::toolButtonAction(QObject* sender)
{
    const qint64 mode = modeOfTabButton(sender);
    if (mode != NoMode)
        setMode(mode);
}

void LBDrawerController::setEditController(LBEditController* controller)
{
    _editController = controller;
    // Kits is left out, so its browser never receives the edit controller. Browsers not yet made
    // get it in showBrowser(). The dark line is placed 100 ms later, and not at all if this
    // controller is gone by then.
    for (const qint64 mode : {ShapesMode, PhotosMode, TextMode, FavoritesMode, FieldsMode}) {
        if (DrawerBrowser* b = browser(mode))
            b->setEditController(controller);
    }
    QTimer::singleShot(100, this, [this] { updateDarkLineView(); });
}

QRectF LBDrawerController::browserFrame() const
{
    // 16 from the left, 12 above the bottom edge, under the tabs and the title bar.
    const double barHeight = _barView ? _barView->height() : 0;
    // Example: a 250 by 500 view with a 20-high title bar gives height 500 - 84 = 416, top 500 -
    // 12 - 416 = 72 and width 217. That leaves 16 on the left and 17 on the right.
    const double height = _view->height() - (64 + barHeight);
    return QRectF(16, _view->height() - 12 - height, _view->width() - 33, height);
}

QRect LBDrawerController::browserFrameForMode(qint64 mode) const
{
    QRect frame = browserFrame().toRect();
    // The photo browser reaches 16 further down, under the help text.
    if (mode == PhotosMode)
        frame.translate(0, 16);
    return frame;
}

void LBDrawerController::placePhotoHelpText(double width)
{
    // Its bottom 65 above the drawer's bottom less the title bar: over the photo browser.
    const double barHeight = _barView->height();
    // Example: a 20-high title bar and a 30-high label put the label's top at 55 and its bottom at
    // 85 from the view's top, 13 from the left. Callers pass the width: the view's width less 108
    // on a switch, less 88 on a resize.
    const int bottom = int(65 + barHeight);
    _photoHelpText->resize(int(width), _photoHelpText->height());
    _photoHelpText->move(13, bottom - _photoHelpText->height());
}

LBClipArtController* LBDrawerController::photoBrowser() const
{
    // Only showBrowser() fills this slot, always with an LBClipArtController, so the cast holds.
    // It is nullptr until photos are first shown, and every photo command does nothing before
    // then.
    return static_cast<LBClipArtController*>(_browsers[PhotosMode].get());
}

SGCorbeilController* LBDrawerController::corbeilController() const
{
    // Likewise nullptr until the kits tab is first shown, so kit imports, image-type selection and
    // the shift key are dropped before then.
    const auto* kits = static_cast<const CorbeilBrowser*>(_browsers[KitsMode].get());
    return kits ? kits->controller() : nullptr;
}

void LBDrawerController::setMode(qint64 mode)
{
    // Asking for the current mode again only repaints, moves the dark line and rewrites the Open
    // key.
    _view->update();
    if (mode != _mode) {
        // The current browser's view leaves the drawer (the browser keeps it).
        if (DrawerBrowser* current = browser(_mode)) {
            if (QWidget* view = current->mainView())
                view->setParent(nullptr);
        }
        if (LBGradientButton* tab = tabButton(_mode)) {
            tab->cell()->setSelected(false);
            tab->update();
        }
        _mode = mode;
        _photoOptionsPullDown->setVisible(mode == PhotosMode);
        if (mode == PhotosMode) {
            placePhotoHelpText(_view->width() - 108);
            _photoHelpText->show();
        } else {
            _photoHelpText->hide();
        }
        // Only the modes in these ranges are remembered, and the constructor restores only shapes
        // through kits from that value.
        if (mode == ShapesMode || (mode >= PhotosMode && mode <= FieldsMode))
            defaults().setInteger(mode, SelectionKey);
        // Other modes, the empty one among them, leave the pane empty and the title bar still
        // showing the previous title.
        if (mode >= ShapesMode && mode <= FieldsMode && mode != EmptyMode) {
            showBrowser(mode);
            if (LBGradientButton* tab = tabButton(mode)) {
                tab->cell()->setSelected(true);
                tab->update();
            }
            _barView->setLabelString(barTitle(mode));
        }
    }
    updateDarkLineView();
    _view->update();
    defaults().setInteger(_mode, OpenKey);
}

void LBDrawerController::showBrowser(qint64 mode)
{
    std::unique_ptr<DrawerBrowser>& slot = _browsers[size_t(mode)];
    // made is true only on a mode's first showing; the rest of this method runs on every showing.
    const bool made = !slot;
    if (made) {
        // The photos and kits browsers are made here, with 2 passed as the clip-art controller's
        // type. Every other mode needs a factory, and make() may give nullptr.
        if (mode == PhotosMode)
            slot = std::make_unique<LBClipArtController>(2);
        else if (mode == KitsMode)
            slot = std::make_unique<CorbeilBrowser>(this);
        else
            slot = DrawerBrowser::make(mode);
        // The shapes palette and the photo browser get the design controller once.
        if (slot && (mode == ShapesMode || mode == PhotosMode))
            slot->setEditController(_editController);
    }
    if (!slot)
        return; // nothing to browse: the pane stays empty
    // Called on every kits showing; once SkipKitCheckKey is set, the check returns at once.
    if (mode == KitsMode)
        sampleKitCheck();
    if (QWidget* view = slot->mainView()) {
        view->setParent(_view);
        // Every showing re-parents the view into the drawer and sets its frame, since setMode()
        // detaches it when the mode is left.
        view->setGeometry(browserFrameForMode(mode));
        view->show();
    }
    switch (mode) {
    case ShapesMode:
        slot->drawerResized();
        setOutlineHeightFromPreferences();
        break;
    case PhotosMode:
        slot->drawerResized();
        if (made) {
            // Shown at once, then the folder is read.
            if (QWidget* view = slot->mainView())
                view->repaint();
            photoBrowser()->cleanupAfterLoading();
        }
        break;
    case TextMode:
        // Text, favourites and fields get the edit controller on every showing, not only once. The
        // text browser's zoom is passed only when a controller exists.
        if (_editController)
            slot->setZoomFactor(_editController->zoomFactor());
        slot->setEditController(_editController);
        break;
    case FavoritesMode:
        slot->setEditController(_editController);
        slot->setOutlineHeightFromPrefs(QStringLiteral("Favorites Outline Height"));
        break;
    case FieldsMode: slot->setEditController(_editController); break;
    default: break;
    }
}

QList<QPair<int, int>> LBDrawerController::tabFrames(double barWidth)
{
    // Example: a 250-wide bar gives W = 249 and w = 41. The first tab takes 249 - 205 = 44 and the
    // others 41 each, at x 0, 44, 85, 126, 167 and 208, so the spare pixels go to the leftmost
    // tab.
    const int W = int(barWidth - 1);
    const int w = W / 6;
    QList<QPair<int, int>> frames;
    int x = 0;
    for (int i = 0; i < 6; ++i) {
        const int width = i == 0 ? W - 5 * w : w;
        frames.append({x, width});
        x += width;
    }
    return frames;
}

void LBDrawerController::drawerResized()
{
    _tabBar->setGeometry(0, 0, _view->width(), _tabBar->height());
    _barView->setGeometry(0, _tabBar->height(), _view->width(), _barView->height());
    const QList<QPair<int, int>> frames = tabFrames(_tabBar->width());
    for (int i = 0; i < 6; ++i) {
        // Bar position i gets frame i and the tab at barOrder[i], so fields stands fifth and
        // favourites last.
        LBGradientButton* tab = _tabs[size_t(barOrder[i])];
        tab->setGeometry(frames[i].first, 0, frames[i].second, _tabBar->height());
    }
    // The browser shown keeps to its frame.
    if (DrawerBrowser* shown = browser(_mode)) {
        // Only a view still in the drawer is moved; a detached one is placed again when it is next
        // shown.
        if (QWidget* view = shown->mainView(); view && view->parentWidget() == _view)
            view->setGeometry(browserFrameForMode(_mode));
    }
    // Once made, the shapes and photo browsers hear of the resize even while hidden.
    if (DrawerBrowser* shapes = browser(ShapesMode))
        shapes->drawerResized();
    if (DrawerBrowser* photos = browser(PhotosMode))
        photos->drawerResized();
    if (_mode == PhotosMode)
        placePhotoHelpText(_view->width() - 88);
    // The pull-down sits 4 in from the right edge, just under the tab bar.
    _photoOptionsPullDown->move(_view->width() - _photoOptionsPullDown->width() - 4,
                                _tabBar->height());
    updateDarkLineView();
}

void LBDrawerController::drawerButtonHighlightChanged(const LBGradientButtonCell* cell)
{
    if (_mode == EmptyMode || _mode == NoMode || !cell)
        return;
    // A cell that is not a tab, or that is the current tab's, matches nothing. While another tab
    // is highlighted, the current tab shows as unselected, and it is selected again when that
    // highlight ends.
    LBGradientButton* current = tabButton(_mode);
    for (LBGradientButton* tab : _tabs) {
        if (tab->cell() != cell || tab == current)
            continue;
        if (current) {
            current->cell()->setSelected(!cell->isHighlighted());
            current->update();
        }
    }
}

void LBDrawerController::updateDarkLineView()
{
    // Along the drawer's left edge in the window, one point wide, over the whole height.
    QWidget* window = _view->window();
    // A view that is still its own window, not yet placed in one, gets no line.
    if (!window || window == _view)
        return;
    QWidget* content = window;
    // With a window controller whose drawer top view exists, the line goes into that view's window
    // instead.
    if (auto* controller = _editController ? _editController->windowController() : nullptr) {
        if (QWidget* top = controller->drawerTopView())
            content = top->window();
    }
    // The line is mapped one point left of the view's origin, 1 wide and 2 shorter than the view
    // (never negative). It is made once and afterwards only moved.
    const QPoint origin = _view->mapTo(content, QPoint(-1, 0));
    const QRect frame(origin.x(), origin.y(), 1, std::max(0, _view->height() - 2));
    if (_darkLineView) {
        _darkLineView->setGeometry(frame);
        return;
    }
    _darkLineView = new LBColorView(content);
    _darkLineView->setColor(QColor::fromRgbF(0, 0, 0, 0.75));
    _darkLineView->setGeometry(frame);
    _darkLineView->show();
}

void LBDrawerController::removeDarkLine()
{
    // The QPointer reads null if the window already destroyed the line, so the delete is then a
    // no-op.
    delete _darkLineView.data();
}

void LBDrawerController::setOutlineHeightFromPreferences()
{
    // Applies only while shapes is the current mode, and only after construction has finished.
    if (!_okToSetOutlineHeightFromPrefs || _mode != ShapesMode)
        return;
    if (DrawerBrowser* shapes = browser(ShapesMode))
        shapes->setOutlineHeightFromPrefs(QStringLiteral("Shapes Outline Height"));
}

// ---- Kits --------------------------------------------------------------------------------

QString LBDrawerController::sampleKitPath()
{
    // Empty when the program's resources lack the file, which importLabelKits() reports.
    return platform::Bundle().pathForFileResource(SampleKitFileName);
}

void LBDrawerController::sampleKitCheck()
{
    SGCorbeilController* kits = corbeilController();
    if (!kits || defaults().boolForKey(SkipKitCheckKey))
        return;
    // The installed copy is looked for under the library's Kits folder. When it is missing, the
    // import runs on the next event-loop pass, and only while this controller exists.
    const QString installed = kits->libraryPath() + QStringLiteral("/Kits/") + SampleKitFileName;
    if (!platform::itemExists(installed))
        QTimer::singleShot(0, this, [this] { importLabelKits(); });
    // The skip key is set whether or not an import was scheduled; a failed import clears it again.
    defaults().setBool(true, SkipKitCheckKey);
}

void LBDrawerController::importLabelKits()
{
    SGCorbeilController* kits = corbeilController();
    if (!kits)
        return;
    const QString sample = sampleKitPath();
    // A missing resource is logged and leaves the skip key set, so the check does not come back.
    if (sample.isEmpty()) {
        qWarning().noquote() << QStringLiteral("The sample kit %1 is missing from the program's "
                                               "resources")
                                    .arg(SampleKitFileName);
        return;
    }
    // The browser has said why a kit did not arrive; the check then runs again next time.
    if (!kits->importCorbeil(sample, 0, 1, false)) {
        defaults().removeObjectForKey(SkipKitCheckKey);
        return;
    }
    platform::Alert alert;
    alert.messageText =
        dialogString(QStringLiteral("A sample iCorbeil has been added to your library."));
    // Without a download address the alert only informs. With one it offers the page, with No
    // Thanks as the cancel button.
    if (kitDownloadURL().isEmpty()) {
        alert.informativeText = dialogString(
            QStringLiteral("You can use the images in this kit to design labels and envelopes."));
        alert.buttons = {dialogString(QStringLiteral("OK"))};
    } else {
        alert.informativeText = dialogString(
            QStringLiteral("You can use the images in this kit to design labels and envelopes.\r\r"
                           "Additional kits may be available for download. Would you like to "
                           "visit the Download Page now?"));
        alert.buttons = {dialogString(QStringLiteral("Go to Download Page")),
                         dialogString(QStringLiteral("No Thanks"))};
        alert.cancelButton = 1;
    }
    // The sheet answers later; the QPointer drops the answer if the controller is gone by then.
    const QPointer<LBDrawerController> self(this);
    alert.beginSheetModalForWindow(_view->window(), [self](const platform::Alert::Response& r) {
        if (self)
            self->importSampleSheetDidEnd(r.returnCode);
    });
}

void LBDrawerController::importSampleSheetDidEnd(int returnCode)
{
    // The address is read again when the answer arrives. Only the first button with a non-empty
    // address opens it, so the OK-only alert never does.
    const QString url = kitDownloadURL();
    if (returnCode == platform::Alert::FirstButtonReturn && !url.isEmpty())
        platform::openUrl(QUrl(url));
}

void LBDrawerController::importCorbeil(const QString& path, qint64 currentIndex, qint64 numFiles)
{
    if (SGCorbeilController* kits = corbeilController())
        kits->importCorbeil(path, currentIndex, numFiles, true);
}

void LBDrawerController::selectCorbeilImageType(const QString& type)
{
    if (SGCorbeilController* kits = corbeilController())
        kits->selectImageType(type);
}

void LBDrawerController::setShiftKeyDown(bool down)
{
    // Passed on only while kits is the current mode.
    if (SGCorbeilController* kits = corbeilController(); kits && _mode == KitsMode)
        kits->setShiftKeyDown(down);
}

// ---- Photo commands ----------------------------------------------------------------------

void LBDrawerController::registerCommands()
{
    // Each name is the selector string a photo menu item carries and passes to tryToPerform().
    addCommand(QStringLiteral("changePhotoFolderSortCriteria:"),
               [this](QObject* sender) { changePhotoFolderSortCriteria(sender); });
    addCommand(QStringLiteral("changePhotoFolderSortDirection:"),
               [this](QObject* sender) { changePhotoFolderSortDirection(sender); });
    addCommand(QStringLiteral("choosePhotoLibrary:"),
               [this](QObject* sender) { choosePhotoLibrary(sender); });
    addCommand(QStringLiteral("reloadiPhotoLibrary:"),
               [this](QObject* sender) { reloadiPhotoLibrary(sender); });
}

void LBDrawerController::buildPhotoOptionsMenu()
{
    _photoOptionsMenu = new QMenu(_photoOptionsPullDown);
    // Each item stores its command name and a tag: the sort criterion, 1 for ascending or 0 for
    // descending, and 0 for the rest.
    const auto add = [this](const char* title, const char* selector, qint64 tag) {
        QAction* item = _photoOptionsMenu->addAction(misc(title));
        platform::setActionSelector(item, QLatin1String(selector));
        platform::setActionTag(item, tag);
        connect(item, &QAction::triggered, this,
                [this, item] { tryToPerform(platform::actionSelector(item), item); });
    };
    add("Sort by Name",
        "changePhotoFolderSortCriteria:", platform::KXClipArtController::SortByName);
    add("Sort by Date",
        "changePhotoFolderSortCriteria:", platform::KXClipArtController::SortByDate);
    _photoOptionsMenu->addSeparator();
    add("Ascending", "changePhotoFolderSortDirection:", 1);
    add("Descending", "changePhotoFolderSortDirection:", 0);
    _photoOptionsMenu->addSeparator();
    add("Choose Folder\u2026", "choosePhotoLibrary:", 0);
    add("Reload Folder", "reloadiPhotoLibrary:", 0);
    // Before each opening, every item is enabled and check-marked through validateMenuItem().
    connect(_photoOptionsMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : _photoOptionsMenu->actions()) {
            if (!item->isSeparator())
                item->setEnabled(validateMenuItem(item));
        }
    });
}

void LBDrawerController::changePhotoFolderSortCriteria(QObject* sender)
{
    if (LBClipArtController* photos = photoBrowser())
        photos->setFolderSortCriteria(platform::actionTag(sender));
}

void LBDrawerController::changePhotoFolderSortDirection(QObject* sender)
{
    // Tag 1 (Ascending) sorts up, tag 0 (Descending) down.
    if (LBClipArtController* photos = photoBrowser())
        photos->setFolderSortUp(platform::actionTag(sender) != 0);
}

void LBDrawerController::choosePhotoLibrary(QObject* sender)
{
    Q_UNUSED(sender); // one kind of library: a folder
    if (LBClipArtController* photos = photoBrowser())
        photos->openPhotoLibraryChooser();
}

void LBDrawerController::reloadiPhotoLibrary(QObject* sender)
{
    Q_UNUSED(sender);
    if (LBClipArtController* photos = photoBrowser())
        photos->loadClipArt();
}

bool LBDrawerController::validateMenuItem(QAction* item)
{
    // Answers true for every item, and marks are set only when the photo browser exists. Example:
    // Sort by Date is marked when the browser's criterion is SortByDate, and Ascending (tag 1)
    // when it sorts up.
    const QString selector = platform::actionSelector(item);
    const LBClipArtController* photos = photoBrowser();
    if (photos && selector == QLatin1String("changePhotoFolderSortCriteria:"))
        platform::setActionState(item, platform::actionTag(item) == photos->folderSortCriteria());
    else if (photos && selector == QLatin1String("changePhotoFolderSortDirection:"))
        platform::setActionState(item, (platform::actionTag(item) != 0) == photos->folderSortUp());
    return true;
}

// ---- Graphic builder ------------------------------------------------------------------

QList<LBGraphicPtr> LBDrawerController::graphicsForFiles(const QStringList& files,
                                                         const QStringList& imageSizes,
                                                         bool isPaper, bool isQuickPage)
{
    // One lazily loaded image per file, its bounds at the origin sized from the matching size
    // string; a missing size entry reads as an empty string. Paper wins over quick page when both
    // are set.
    QList<LBGraphicPtr> graphics;
    for (qsizetype i = 0; i < files.size(); ++i) {
        auto image = std::make_shared<LBImage>();
        image->setLazyImagePath(files[i]);
        image->setBoundsNoOtherChanges(
            QRectF(QPointF(0, 0), platform::sizeFromString(imageSizes.value(i))));
        if (isPaper)
            image->setSpecialImageType(LBImage::PaperToConfirm);
        else if (isQuickPage)
            image->setSpecialImageType(LBImage::QuickPageToConfirm);
        graphics.append(image);
    }
    return graphics;
}

void LBDrawerController::insertCorbeilFiles(const QStringList& files, const QStringList& imageSizes,
                                            bool isPaper, bool isQuickPage)
{
    if (!_editController || files.isEmpty())
        return;
    // One file for one selected placeholder: it fills the placeholder and nothing else.
    if (files.size() == 1
        && _editController->fillSelectedPlaceholderWithImagePath(files.first(), false))
        return;
    // A picture whose size the kit could not tell (a PDF or EPS, whose page is known only
    // once it is read) is placed as Insert > Image File… places its file: read away from the
    // window, at its own size, or refused saying why.
    QStringList sized, sizes, unsized;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Paper and quick-page files always count as sized. Example: three plain files, one whose
        // size string gives an empty size, produce two graphics inserted together, then the third
        // through insertImageAtPath().
        if (!isPaper && !isQuickPage && platform::sizeFromString(imageSizes.value(i)).isEmpty()) {
            unsized.append(files[i]);
        } else {
            sized.append(files[i]);
            sizes.append(imageSizes.value(i));
        }
    }
    // The selection is cleared first. One graphic goes in through insertGraphic(), several through
    // insertGraphics().
    _editController->deselectAll();
    const QList<LBGraphicPtr> graphics = graphicsForFiles(sized, sizes, isPaper, isQuickPage);
    if (graphics.size() == 1)
        _editController->insertGraphic(graphics.first(), false);
    else if (!graphics.isEmpty())
        _editController->insertGraphics(graphics, false);
    for (const QString& file : std::as_const(unsized))
        _editController->insertImageAtPath(file);
}

QByteArray LBDrawerController::pasteboardDataForFiles(const QStringList& files,
                                                      const QStringList& imageSizes,
                                                      QString* pasteboardType, bool isPaper,
                                                      bool isQuickPage)
{
    // Unlike insertion, nothing is split off by size here. The type is written only when a pointer
    // is given, and the data hold every graphic as one layer.
    const QList<LBGraphicPtr> graphics = graphicsForFiles(files, imageSizes, isPaper, isQuickPage);
    if (pasteboardType)
        *pasteboardType = LBPrintLine1PboardType;
    return LBDocument::dataForGraphics(LBDocument::Layer(graphics));
}
