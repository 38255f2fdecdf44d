/*
 * Builds and drives the preview of label sheets. A scroll view holds a page view whose sheets are
 * drawn by a single rendering view, and a button bar and a warning bar are placed beside them in
 * whatever container the window supplies. The window controller provides the document, the zoom,
 * the repeat count and the selected people, and the sheet count, the cell grid and the start cell
 * are derived from these. A click on a sheet is traced back to a label cell and a text box: it
 * either opens a per-label text editor, once the box has posted its edited text, or shows an
 * address menu when text is locked. Notifications, an event filter on the main view and its
 * container, and a short timer on the start fields keep the layout and the drawing current;
 * showPageInView hands over the container that later layouts use, and hidePage takes the views out
 * of it again.
 */
#include "merge/LBCreateController.h"

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "layouts/LBPageView.h"
#include "merge/LBRenderingView.h"
#include "merge/LBTextEditorView.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/KXControlBar.h"
#include "platform/ui/KXPopUpImageButton.h"
#include "platform/ui/LargeScrollView.h"
#include "platform/ui/PrintInfo.h"
#include "window/LBEditController.h"
#include "window/LBWindowController.h"
#include "window/MergeServices.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Posted by the preferences when every preview is to redraw its sheets.
const QString RefreshRenderingViewNotification =
    QStringLiteral("LBRefreshRenderingViewNotification");
// The user info of a text box's "EditedTextSaved".
const QString EditedTextKey = QStringLiteral("EditedText");
// Read in loadTextEditor and handed back to the box through updateEditedText when the editor
// closes.
const QString EditedTextArrayIndexKey = QStringLiteral("EditedTextArrayIndex");
// Posted when the user's own card changes.
const QString MePersonChangedNotification = QStringLiteral("LBMePersonChangedNotification");

// The colour under the sheets.
const QColor UnderPageColor =
    QColor::fromRgbF(0.7294117647058823f, 0.7529411764705882f, 0.7803921568627451f, 1.0f);

// The warning bar's height is taken from the main view while the bar shows, and the button bar
// sits just above it.
constexpr int ButtonBarHeight = 34;
constexpr int WarningBarHeight = 26;

// Each side cut to whole points.
QSizeF truncated(const QSizeF& size)
{
    // std::trunc cuts toward zero, so 612.9 x 792.4 becomes 612 x 792; every sheet frame and the
    // desk size go through this, so they agree to the point.
    return QSizeF(std::trunc(size.width()), std::trunc(size.height()));
}

// Looks the key up in the "Miscellaneous" table; the page-count strings come from here.
QString miscellaneous(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("Miscellaneous"));
}

} // namespace

// The views are built first so that the mouse-down and live-resize observers can be registered
// against this controller's own page view.
LBCreateController::LBCreateController(QObject* parent) : QObject(parent)
{
    buildViews();
    observe();
}

// Observers go first so that no notification reaches a half-destroyed controller, and the debounce
// timer is stopped before anything else is torn down.
LBCreateController::~LBCreateController()
{
    _observers.clear();
    _editedTextObserver.reset();
    if (_textFieldTimer)
        _textFieldTimer->stop();
    // The main view (with the page view in it) is gone when a window it was in went first.
    const bool viewsLive = !_topLevelNibObjects.empty() && _topLevelNibObjects.front();
    // The front entry is _mainView held as a QPointer; when it is null, the page view inside it
    // went with it and must not be touched.
    if (viewsLive) {
        _pageView->setCreateController(nullptr);
        if (QWidget* container = _mainView->parentWidget())
            container->removeEventFilter(this);
    }
    removeTextPopupButton();
    // The sections are unparented first so that deleting the view holding them does not delete
    // them too; they are deleted on their own at the end.
    for (QWidget* section : {_numCopiesView, _startLabelView, _optionsView, _liveAddressView}) {
        if (section)
            section->setParent(nullptr);
    }
    // Views that sit in a window are taken out of it first.
    for (const QPointer<QWidget>& view : _topLevelNibObjects) {
        // The QPointer skips views already destroyed with a window; the help panel, once built, is
        // among these views as well.
        if (view) {
            view->setParent(nullptr);
            delete view.data();
        }
    }
    for (QWidget* section : {_numCopiesView, _startLabelView, _optionsView, _liveAddressView})
        delete section;
}

// ==== Building ===========================================================================

void LBCreateController::buildViews()
{
    // The main view filters its own resize events so that the scroll view keeps filling it (see
    // eventFilter).
    _mainView = new QWidget;
    _mainView->setObjectName(QStringLiteral("CreateL"));
    _mainView->installEventFilter(this);
    _scrollView = new platform::LargeScrollView(_mainView);
    _scrollView->setGeometry(_mainView->rect());
    QPalette palette = _scrollView->palette();
    palette.setColor(QPalette::Window, UnderPageColor);
    _scrollView->setPalette(palette);
    _scrollView->setBackgroundRole(QPalette::Window);
    _scrollView->setAutoFillBackground(true);
    _scrollView->viewport()->setBackgroundRole(QPalette::Window);
    _pageView = new LBPageView;
    // An empty page and a single sheet until updateViewWithNewRenderingView gives it the paper and
    // the sheet count.
    _pageView->setPageSize(QSizeF(0, 0), 1, 1);
    _scrollView->setDocumentView(_pageView);
    _pageView->setCreateController(this);
    // Scrolling moves the desk origin of the page view and keeps the open editor over its label.
    connect(_scrollView, &platform::LargeScrollView::boundsDidChange, this,
            [this] { visibleOriginChanged(); });

    // The button bar starts without a parent; layOutInContainer and the warning-bar code place it
    // at the bottom of the container.
    _buttonBar = new platform::KXControlBar;
    _buttonBar->setObjectName(QStringLiteral("ButtonBar"));
    _buttonBar->resize(600, ButtonBarHeight);
    _buttonBar->setBarImage(platform::Image::imageNamed(QStringLiteral("ButtonBar")));

    // The warning bar under the button bar, with its help sheet.
    _statusBar = new QWidget;
    // Shown only by showContactListWarningBarIfNecessary; until then it has no parent.
    _statusBar->setObjectName(QStringLiteral("ContactListWarningBar"));
    _statusBar->setAutoFillBackground(true);
    QPalette warning = _statusBar->palette();
    warning.setColor(QPalette::Window, QColor(255, 244, 189));
    warning.setColor(QPalette::WindowText, Qt::black);
    _statusBar->setPalette(warning);
    _statusBar->resize(600, WarningBarHeight);
    auto* warningLayout = new QHBoxLayout(_statusBar);
    warningLayout->setContentsMargins(8, 2, 8, 2);
    auto* warningText = new QLabel(
        tr("This design has no contact fields: Repeat each label sets how many labels print."),
        _statusBar);
    warningLayout->addWidget(warningText, 1);
    auto* helpButton = new QPushButton(tr("How do I print addresses?"), _statusBar);
    helpButton->setObjectName(QStringLiteral("ContactListHelpButton"));
    helpButton->setFlat(true);
    warningLayout->addWidget(helpButton);
    connect(helpButton, &QPushButton::clicked, this, [this] { contactListHelpAction(); });

    // (The help sheet is built when it is first shown: most windows never show it.)
    _topLevelNibObjects = {_mainView, _buttonBar, _statusBar};
    buildControlBarSections();
    // Created lazily by controlTextDidChange on the first edit of a start field.
    _textFieldTimer = nullptr;
}

void LBCreateController::buildContactListHelpPanel()
{
    // Built at most once; pushing it onto _topLevelNibObjects lets the destructor delete it along
    // with the other views.
    _contactListHelpPanel = new QDialog;
    _contactListHelpPanel->setObjectName(QStringLiteral("ContactListHelpPanel"));
    _contactListHelpPanel->setWindowTitle(tr("Printing addresses"));
    auto* helpLayout = new QVBoxLayout(_contactListHelpPanel);
    auto* helpText = new QLabel(
        tr("<p><b>To print a label for each of your contacts</b></p>"
           "<p>1. Click Design and open the Fields drawer.</p>"
           "<p>2. Drag an address block, or single fields such as the name and the street, "
           "into a text box of the label.</p>"
           "<p>3. Come back to Preview: the contact list shows beside the sheets. Select the "
           "people (or a group) to print; each gets a label of their own.</p>"
           "<p>You can also import a tab- or comma-separated text file: each of its lines "
           "fills one label.</p>"),
        _contactListHelpPanel);
    helpText->setTextFormat(Qt::RichText);
    helpText->setWordWrap(true);
    helpText->setMinimumWidth(380);
    helpLayout->addWidget(helpText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, _contactListHelpPanel);
    helpLayout->addWidget(buttons);
    // OK only hides the panel, so the same dialog is reused on the next request.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { dismissContactListHelpPanel(); });

    _topLevelNibObjects.push_back(_contactListHelpPanel);
}

QDialog* LBCreateController::contactListHelpPanel()
{
    // A panel is built only on first use, so later calls return the same dialog.
    if (!_contactListHelpPanel)
        buildContactListHelpPanel();
    return _contactListHelpPanel;
}

void LBCreateController::observe()
{
    // Each token is kept in _observers; clearing that list in the destructor ends these callbacks.
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    _observers.push_back(
        center.addObserver(LBPageViewMouseDown, _pageView,
                           [this](const platform::Notification& n) { mouseDownInPageView(n); }));
    // The live resizes of this window's page view only: another window's sheets go on
    // drawing their labels while this one changes size.
    _observers.push_back(center.addObserver(
        LBPageViewToggleLiveResize, _pageView, [this](const platform::Notification& n) {
            // Kept as well as forwarded, so that a renderer made later starts in the same mode
            // (see updateViewWithNewRenderingView).
            _inLiveResize = n.userInfo.value(LBPageViewInLiveResizeKey).toBool();
            if (_renderer)
                _renderer->toggleLiveResize(_inLiveResize);
            // (The page view redraws at the end, the cells left out meanwhile with it.)
        }));
    _observers.push_back(center.addObserver(RefreshRenderingViewNotification, nullptr,
                                            [this](const platform::Notification&) {
                                                // Only a main view that sits in a container, meaning
                                                // the preview is showing, redraws.
                                                if (_mainView && _mainView->parentWidget())
                                                    refreshRenderingView();
                                            }));
    // What the design's views redraw for (pictures prepared on a worker arriving among
    // them), the sheets showing it redraw for too.
    _observers.push_back(
        center.addObserver(LBRedrawGraphicViews, nullptr, [this](const platform::Notification& n) {
            // The notification's object must be this window's document; redraws asked for by other
            // documents are ignored.
            if (_mainView && _mainView->parentWidget() && n.object && n.object == document())
                refreshRenderingView();
        }));
    _observers.push_back(
        center.addObserver(MePersonChangedNotification, nullptr,
                           [this](const platform::Notification&) { mePersonChanged(); }));
}

bool LBCreateController::eventFilter(QObject* watched, QEvent* event)
{
    // Two sources arrive here: the main view, whose scroll view is resized, and the container,
    // whose bars are laid out again. The event is always passed on, never consumed.
    if (event->type() == QEvent::Resize) {
        if (watched == _mainView) {
            _scrollView->setGeometry(_mainView->rect());
            scrollerFrameChanged();
        } else if (_mainView && watched == _mainView->parentWidget()) {
            // Uses the margins saved by showPageInView.
            layOutInContainer(_mainView->parentWidget());
        }
    }
    return QObject::eventFilter(watched, event);
}

// ==== Preview mode as the window drives it ===============================================

void LBCreateController::setWindowController(LBWindowController* controller)
{
    _windowController = controller;
    setupRepeatPopupButton();
    // The previous connection is dropped so that a repeat call never connects the pop-up twice; a
    // new connection is made only when the window controller has a zoom pop-up.
    disconnect(_zoomPopupConnection);
    if (platform::KXPopUpImageButton* zoom =
            _windowController ? _windowController->zoomPopupButton() : nullptr)
        _zoomPopupConnection = connect(zoom, &platform::PopUpButton::activated, this,
                                       [this](int index) { zoomPopupAction(index); });
}

void LBCreateController::showPageInView(QWidget* view, const QRectF& viewFrame)
{
    // The old container's filter is removed first, otherwise its resizes would keep laying out a
    // view that has left it.
    if (QWidget* previous = _mainView->parentWidget())
        previous->removeEventFilter(this);
    _mainView->setParent(view);
    _mainView->setGeometry(viewFrame.toRect());
    _mainView->show();
    if (view) {
        const QRect frame = viewFrame.toRect();
        // The margins are measured from the frame to each edge; QRect::right() is left + width -
        // 1, hence the -1. For a 600-wide container and a frame at x 0 that is 600 wide, right()
        // is 599 and the right margin is 600 - 599 - 1 = 0.
        _containerMargins = QMargins(frame.left(), frame.top(), view->width() - frame.right() - 1,
                                     view->height() - frame.bottom() - 1);
        view->installEventFilter(this);
    }
    addQuarnLabelControls(view);
}

QRectF LBCreateController::hidePage()
{
    // Closing the editor first writes its text back to the box before the views leave.
    closeTextEditor();
    // The zoom pop-up is design mode's until the window comes back to preview.
    disconnect(_zoomPopupConnection);
    if (!_mainView)
        return {};
    // The frame is returned so that the caller can give it back to showPageInView later; without a
    // main view the result is an empty rect.
    const QRectF frame(_mainView->geometry());
    if (QWidget* container = _mainView->parentWidget())
        container->removeEventFilter(this);
    for (QWidget* view : {_mainView, static_cast<QWidget*>(_buttonBar), _statusBar}) {
        // The views are only unparented, never deleted, so a later showPageInView can reuse them.
        view->hide();
        view->setParent(nullptr);
    }
    return frame;
}

void LBCreateController::layOutInContainer(QWidget* container)
{
    if (!container)
        return;
    // The container's rect less the saved margins, with the warning bar's height taken off when
    // the bar shares this container. For a 600 x 400 container with no margins and a 26-point bar,
    // the main view gets 600 x 374, the button bar's top is 400 - 26 - 34 = 340, and the bar's top
    // is 374.
    const QRect inner = container->rect().marginsRemoved(_containerMargins);
    const int warning = _statusBar->parentWidget() == container ? _statusBar->height() : 0;
    _mainView->setGeometry(inner.x(), inner.y(), inner.width(),
                           std::max(0, inner.height() - warning));
    if (_buttonBar->parentWidget() == container)
        _buttonBar->setGeometry(0, container->height() - warning - _buttonBar->height(),
                                container->width(), _buttonBar->height());
    if (warning)
        _statusBar->setGeometry(0, container->height() - warning, container->width(), warning);
}

void LBCreateController::saveState(double zoomSliderValue)
{
    // Saves the zoom, the focused widget and the visible rect for restoreState to bring back.
    _savedZoomSliderVal = zoomSliderValue;
    QWidget* window = _windowController ? _windowController->window() : nullptr;
    _savedFirstResponder = window ? window->focusWidget() : nullptr;
    _savedVisibleRect = _scrollView->documentVisibleRect();
}

void LBCreateController::restoreState()
{
    if (_windowController)
        _windowController->setZoomSliderValue(_savedZoomSliderVal);
    if (_savedFirstResponder)
        _savedFirstResponder->setFocus();
    // The focus is restored only once; the saved widget is forgotten after that.
    _savedFirstResponder = nullptr;
    // A saved rect whose width is -1 or less counts as nothing saved, and the scroll position is
    // then left alone.
    if (_savedVisibleRect.width() > -1.0) {
        _scrollView->scrollToPoint(_savedVisibleRect.topLeft());
        refreshRenderingView();
    }
}

// ==== Layout and sheets ==================================================================

QVariantMap LBCreateController::layout() const
{
    const LBDocument* doc = document();
    return doc ? doc->dimensionInfo() : QVariantMap();
}

void LBCreateController::updateLabelSettings()
{
    const LBDocument* doc = document();
    if (!doc)
        return;
    // The type is updated even when it is not a sheet type, so numberOfPages and
    // prefillTextMultipliers see the current one.
    _dimensionType = doc->dimensionType();
    if (!DimensionInfo::isSheetDocumentType(_dimensionType))
        return;
    const QVariantMap& info = doc->dimensionInfo();
    _labelRows = std::max<qint64>(1, DimensionInfo::integer(info, DimensionInfo::numRows));
    _labelColumns = std::max<qint64>(1, DimensionInfo::integer(info, DimensionInfo::numColumns));
    _startLabel = DimensionInfo::integer(info, DimensionInfo::startLabel);
    // With 3 columns, 10 rows and start label 5, before is 4. Row by row gives row 4 / 3 + 1 = 2
    // and column 4 % 3 + 1 = 2. Column by column gives row 4 % 10 + 1 = 5 and column 4 / 10 + 1 =
    // 1.
    const qint64 before = std::max<qint64>(0, _startLabel - 1);
    qint64 row = 0;
    qint64 column = 0;
    if (DimensionInfo::integer(info, DimensionInfo::labelDirection)
        == DimensionInfo::ColumnByColumn) {
        row = before % _labelRows + 1;
        column = before / _labelRows + 1;
    } else {
        row = before / _labelColumns + 1;
        column = before % _labelColumns + 1;
    }
    if (_startRowField)
        _startRowField->setText(QString::number(row));
    if (_startColumnField)
        _startColumnField->setText(QString::number(column));
}

qint64 LBCreateController::numberOfPages() const
{
    // Only label-sheet documents span several sheets; every other type, and a controller without a
    // window, shows one page.
    if (_dimensionType != DimensionInfo::LabelSheetDocument || !_windowController)
        return 1;
    // The labels to print plus the cells skipped before the start label, then rounded up to whole
    // sheets. With repeat 2, 14 people, start 5 and 30 cells, n is 32, so the result is 32 / 30 =
    // 1 plus 1, giving 2 sheets. With no people and start 1, n is 0, and the result is still
    // clamped to 1.
    const qint64 n = _windowController->labelRepeatCount() * _windowController->numSelectedPeople()
                     + _startLabel - 1;
    const qint64 cells = std::max<qint64>(1, _labelRows * _labelColumns);
    const qint64 count = n / cells + (n % cells != 0 ? 1 : 0);
    return std::max<qint64>(1, count);
}

QSizeF LBCreateController::paperSize() const
{
    // Without a document, the shared print info's paper is used.
    if (const LBDocument* doc = document())
        return doc->documentSize();
    return platform::PrintInfo::sharedPrintInfo().paperSize();
}

LBRenderingView* LBCreateController::renderingView() const
{
    return _renderer.get();
}

QRectF LBCreateController::sheetRect(qint64 sheet) const
{
    return _pageView ? _pageView->pageRectForPageNum(sheet, SheetGap) : QRectF();
}

QRectF LBCreateController::firstSheetRect() const
{
    return sheetRect(0);
}

double LBCreateController::sheetPitch() const
{
    // Sheets are stacked down the desk with this pitch: the zoomed, truncated paper height plus
    // the gap. For 792 points at zoom 1.5 this is 1188 + SheetGap. clickAtPoint and
    // reachesPastLaidOutSheets both rely on it.
    return std::trunc(paperSize().height() * zoomFactor()) + SheetGap;
}

QSizeF LBCreateController::pageViewSizeForZoom(double zoomFactor) const
{
    const qint64 n = numberOfPages();
    const QSizeF sheet = truncated(paperSize() * zoomFactor);
    const QSizeF main = _mainView ? QSizeF(_mainView->size()) : QSizeF();
    // The desk is at least the main view less 2 points each way. Otherwise it is one sheet wide
    // plus the margin, and n sheets high with n - 1 gaps plus the margin; two 792-point sheets
    // give 1584 + SheetGap + PageViewMargin.
    return QSizeF(std::max(sheet.width() + PageViewMargin, main.width() - 2.0),
                  std::max(double(n) * sheet.height() + double(n - 1) * SheetGap + PageViewMargin,
                           main.height() - 2.0));
}

void LBCreateController::updateViewWithNewRenderingView(bool discardExisting)
{
    // 1.
    closeTextEditor();
    updateLabelSettings();
    const qint64 n = numberOfPages();
    // 2-3. One renderer draws every sheet, each in turn as it comes into view. A new one
    // takes the design's graphics as they are now, and the paper's size as its bounds (the
    // zoom only scales the sheets it draws).
    LBDocument* doc = document();
    const QSizeF paper = truncated(paperSize());
    // The renderer is kept only when no rebuild is asked for and its bounds still match the
    // truncated paper.
    if (discardExisting || !_renderer || _renderer->bounds().size() != paper) {
        _renderer = std::make_unique<LBRenderingView>(
            QRectF(QPointF(), paper), doc ? doc->documentGraphics() : LBDocument::Pages());
        _renderer->toggleLiveResize(_inLiveResize);
    }
    // 4.
    _pageView->setPageSize(paper, n, 1);
    // 5. The text-fit cache is emptied and fills as the records are drawn.
    _renderer->setDrawLabelOutlines(_drawLabelOutlinesInRenderingView);
    _renderer->setContactServer(_windowController);
    _renderer->updateLabelSettings();
    if (doc) {
        _renderer->setPostnetBarcodeLocation(doc->postnetBarcodeLocation());
        _renderer->setFIMType(doc->FIMType());
        _renderer->setDrawAuxiliaryInfo(doc->drawAuxiliaryInfo());
    }
    // With the multipliers removed, the text fits are measured again as the records draw.
    _renderer->removeMultiplierArrays();
    // 6.
    scrollerFrameChanged();
    const double z = zoomFactor();
    // setZoomFactor also hands the zoom to every graphic and sets the sheet size at that zoom.
    if (z != 1.0)
        setZoomFactor(z);
    // Scrolling to the top comes after the zoom step, so the re-centring there is replaced by the
    // top of the first sheet.
    _scrollView->scrollToPoint(QPointF(0, 0));
    refreshRenderingView();
}

void LBCreateController::updatePageCountText(QLabel* field)
{
    if (!field)
        return;
    const qint64 n = numberOfPages();
    // The localized "%d pages" has its %d replaced by the count; one sheet uses its own string.
    field->setText(n == 1 ? miscellaneous(QStringLiteral("1 page"))
                          : miscellaneous(QStringLiteral("%d pages"))
                                .replace(QLatin1String("%d"), QString::number(n)));
}

void LBCreateController::scrollerFrameChanged()
{
    if (!_pageView)
        return;
    // The page view shows the desk's part the scroll view scrolls to: both take its size.
    const QSizeF desk = pageViewSizeForZoom(zoomFactor());
    _pageView->setDeskSize(desk);
    _scrollView->setDocumentSize(desk);
    _pageView->update();
    // The desk may have moved under the editor, so the editor is placed again.
    placeEditor();
}

void LBCreateController::visibleOriginChanged()
{
    if (!_pageView)
        return;
    // The page view turns desk points into view points from this origin, so the origin is updated
    // before the editor is placed.
    _pageView->setDeskOrigin(_scrollView->visibleOrigin());
    placeEditor();
}

QPoint LBCreateController::viewPointForDeskPoint(const QPointF& point) const
{
    // Rounded and clamped to ±2^26 before the cast so that a desk point far off the view cannot
    // overflow int.
    constexpr double FarOff = double(1 << 26);
    const QPointF onView = _pageView->viewPointForDeskPoint(point);
    return QPoint(int(std::clamp(std::round(onView.x()), -FarOff, FarOff)),
                  int(std::clamp(std::round(onView.y()), -FarOff, FarOff)));
}

void LBCreateController::placeEditor()
{
    if (!_textEditor)
        return;
    // The offset is held in unzoomed points from the first sheet (see beginEditing), so it is
    // scaled by the current zoom on every placement.
    _textEditor->setFrameOrigin(
        viewPointForDeskPoint(_textEditorOffset * zoomFactor() + firstSheetRect().topLeft()));
}

// ==== Drawing ============================================================================

void LBCreateController::refreshRenderingView()
{
    // Only the part of the desk that is visible is redrawn.
    if (_pageView)
        renderGraphicsInRect(_scrollView->documentVisibleRect());
}

bool LBCreateController::reachesPastLaidOutSheets(const QRectF& rect) const
{
    // True when numberOfPages says more sheets exist than the page view has laid out, and the rect
    // reaches one of them.
    const qint64 laidOut = _pageView->numPages();
    const qint64 pages = numberOfPages();
    if (pages <= laidOut)
        return false;
    const double pitch = sheetPitch();
    // For example, with 2 laid out, 5 needed, a pitch of 1000 and a rect bottom 2500 below the
    // first sheet's top, last is 2.5 and min(4, 2.5) truncates to 2, which is at least 2, so a
    // rebuild is due. A zero pitch gives 0.
    const double last = pitch > 0.0 ? (rect.bottom() - firstSheetRect().top()) / pitch : 0.0;
    return std::trunc(std::min(double(pages - 1), last)) >= double(laidOut);
}

void LBCreateController::drawGraphicsInRect(const QRectF& updateRect)
{
    if (!_pageView || !_renderer)
        return;
    // Laying the sheets out again waits until the paint is over: no widget changes its
    // geometry in the middle of it.
    if (reachesPastLaidOutSheets(updateRect) && !_rebuildQueued) {
        // The flag keeps repeated paints from queuing more than one rebuild before the first one
        // runs.
        _rebuildQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                _rebuildQueued = false;
                updateViewWithNewRenderingView(true);
            },
            Qt::QueuedConnection);
    }
    const auto [first, last] = _pageView->pagesInRect(updateRect, SheetGap);
    // The range is recorded even when it is empty (first greater than last).
    _sheetsDrawnLast = {first, last};
    if (first > last)
        return;
    // The text fits for every record on these sheets are cached before any sheet draws.
    prefillTextMultipliers(first, last);
    for (qint64 sheet = first; sheet <= last; ++sheet)
        drawSheet(sheet, updateRect);
}

void LBCreateController::drawSheet(qint64 sheet, const QRectF& updateRect)
{
    platform::GraphicsContext* outer = platform::GraphicsContext::current();
    // Draws only inside a paint that has made a graphics context current with a painter.
    if (!outer || !outer->painter())
        return;
    const QSizeF bounds = _renderer->bounds().size();
    // The frame is the sheet's top-left with the renderer's bounds at the zoom. Sheets outside the
    // update rect, and a renderer with empty bounds, are skipped before the count goes up.
    const QRectF frame(sheetRect(sheet).topLeft(), truncated(bounds * zoomFactor()));
    const QRectF dirty = frame.intersected(updateRect);
    if (dirty.isEmpty() || bounds.isEmpty())
        return;
    ++_sheetsDrawnCount;
    QPainter& painter = *outer->painter();
    painter.save();
    // The painter is saved, moved to the sheet's corner and clipped to the sheet, and restored
    // after the context scope ends, so nothing leaks into the next sheet.
    painter.translate(frame.topLeft());
    painter.setClipRect(QRectF(QPointF(), frame.size()), Qt::IntersectClip);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
    {
        // The sheet's own context, as a view of its own would have it: shadows measured in
        // the screen's pixels, the sheet's points scaled into its frame at the zoom.
        platform::GraphicsContext context(&painter, true);
        platform::GraphicsContext::Scope scope(context);
        // With bounds of 612 x 792 at zoom 1.5, the frame is 918 x 1188 and both scale factors are
        // 1.5; the inverse maps the sheet-local dirty rect back into the renderer's unzoomed
        // points.
        const QTransform scale =
            QTransform::fromScale(frame.width() / bounds.width(), frame.height() / bounds.height());
        painter.setTransform(scale, true);
        // The sheet number is set before drawRect so that the renderer fills this sheet's cells
        // with their records.
        _renderer->setPageNum(sheet);
        _renderer->drawRect(scale.inverted().mapRect(dirty.translated(-frame.topLeft())));
    }
    painter.restore();
}

void LBCreateController::renderGraphicsInRect(const QRectF& rect)
{
    if (!_pageView)
        return;
    // Unlike drawGraphicsInRect, this runs outside a paint, so the sheets are laid out again at
    // once.
    if (reachesPastLaidOutSheets(rect))
        updateViewWithNewRenderingView(true);
    const auto [first, last] = _pageView->pagesInRect(rect, SheetGap);
    if (first > last)
        return;
    prefillTextMultipliers(first, last);
    // Asks the page view to repaint the rect; drawing happens in drawGraphicsInRect.
    _pageView->updateDeskRect(rect);
}

void LBCreateController::prefillTextMultipliers(qint64 firstSheet, qint64 lastSheet)
{
    if (!_renderer || _dimensionType != DimensionInfo::LabelSheetDocument || !_windowController)
        return;
    const qint64 cells = std::max<qint64>(1, _labelRows * _labelColumns);
    const qint64 repeat = std::max<qint64>(1, _windowController->labelRepeatCount());
    const qint64 records = _windowController->numSelectedPeople();
    // The records of the cells of those sheets.
    const qint64 firstLabel = std::max<qint64>(0, firstSheet * cells - (_startLabel - 1));
    const qint64 lastLabel = (lastSheet + 1) * cells - 1 - (_startLabel - 1);
    const qint64 firstRecord = firstLabel / repeat;
    const qint64 lastRecord = std::min(records - 1, lastLabel / repeat);
    if (lastRecord >= firstRecord)
        _renderer->cacheTextMultipliersForContactIndex(firstRecord, lastRecord);
}

// ==== Zoom ===============================================================================

void LBCreateController::zoomPopupAction(qint64 index)
{
    const double value = LBEditController::zoomSliderValueForPopupIndex(index);
    // A non-positive value from the pop-up index leaves the slider alone.
    if (value > 0 && _windowController)
        _windowController->setZoomSliderValue(value);
}

void LBCreateController::setZoomFactor(double z)
{
    // 1.
    const QSizeF before = _scrollView->documentSize();
    const QRectF visible = _scrollView->documentVisibleRect();
    const QPointF centre = visible.center();
    // 2.
    updateLabelSettings();
    // Sized at the zoom here, unlike updateViewWithNewRenderingView, which sets the unzoomed
    // paper.
    _pageView->setPageSize(truncated(paperSize() * z), numberOfPages(), 1);
    scrollerFrameChanged();
    // 3. The renderer draws its unzoomed bounds scaled into each sheet's frame at the zoom
    // (drawSheet()); the editor shows its bounds the same way.
    if (_textEditor) {
        // Only the frame takes the zoom; the bounds stay unzoomed, so the editor scales its text
        // as the sheets scale theirs.
        _textEditor->setFrameSize(truncated(_textEditor->boundsSize() * z));
        placeEditor();
    }
    // 4.
    if (LBDocument* doc = document()) {
        for (LBDocument::Page& page : doc->documentGraphics()) {
            for (LBDocument::Layer& layer : page) {
                for (const LBGraphicPtr& graphic : std::as_const(layer))
                    graphic->setZoomFactor(z);
            }
        }
    }
    // 5.
    if (_windowController)
        _windowController->setZoomPercent(qint64(std::trunc(z * 100.0)));
    // 6.
    const QSizeF after = _scrollView->documentSize();
    if (before.width() > 0 && before.height() > 0) {
        // The centre keeps its fraction of the desk. A 1000-wide desk centred at 500 that grows to
        // 2000, with a 400-wide view, scrolls to 1000 - 200 = 800. An empty old desk skips this.
        const QPointF target(centre.x() / before.width() * after.width() - visible.width() / 2.0,
                             centre.y() / before.height() * after.height()
                                 - visible.height() / 2.0);
        _scrollView->scrollToPoint(target);
    }
}

// ==== Clicks =============================================================================

void LBCreateController::mouseDownInPageView(const platform::Notification& notification)
{
    const QPointF upward = platform::pointFromString(
        notification.userInfo.value(QStringLiteral("MouseLocation")).toString());
    // The location's y is measured upward from the bottom of the desk; with a desk 2000 high, a y
    // of 300 becomes 1700 from the top.
    clickAtPoint(QPointF(upward.x(), _pageView->deskSize().height() - upward.y()));
}

void LBCreateController::clickAtPoint(const QPointF& click)
{
    // 1.
    const bool locked = _windowController && _windowController->textIsLocked();
    closeTextEditor();
    LBDocument* doc = document();
    if (!doc || !_windowController)
        return;
    // 2.
    const double z = zoomFactor();
    const QRectF first = firstSheetRect();
    const double pitch = sheetPitch();
    // trunc goes toward zero, so a click just above the first sheet gives sheet 0; the dy < 0
    // check below turns it away.
    const qint64 sheet = qint64(std::trunc((click.y() - first.top()) / pitch));
    if (sheet < 0 || sheet >= numberOfPages())
        return;
    const QRectF sheetFrame = first.translated(0.0, double(sheet) * pitch);
    const double dx = click.x() - sheetFrame.x();
    const double dy = click.y() - sheetFrame.y();
    if (dx < 0 || dy < 0 || dx > sheetFrame.width() || dy > sheetFrame.height())
        return;
    // 3.
    const QVariantMap& info = doc->dimensionInfo();
    const auto real = [&info](const QString& key) { return DimensionInfo::real(info, key); };
    const qint64 rows = std::max<qint64>(1, DimensionInfo::integer(info, DimensionInfo::numRows));
    const qint64 columns =
        std::max<qint64>(1, DimensionInfo::integer(info, DimensionInfo::numColumns));
    const double topMargin = real(DimensionInfo::topMargin) * z;
    const double leftMargin = real(DimensionInfo::leftMargin) * z;
    const double columnPitch =
        (real(DimensionInfo::labelWidth) + real(DimensionInfo::hLabelSpace)) * z;
    const double rowPitch =
        (real(DimensionInfo::labelHeight) + real(DimensionInfo::vLabelSpace)) * z;
    const bool byColumns = DimensionInfo::integer(info, DimensionInfo::labelDirection)
                           == DimensionInfo::ColumnByColumn;
    const qint64 repeat = std::max<qint64>(1, _windowController->labelRepeatCount());
    const qint64 total = _windowController->numSelectedPeople() * repeat;
    // 4.
    const qint64 designPages = std::max<qint64>(1, doc->numPages());
    const LBDocument::Page* page = doc->graphicsOnPage(sheet % designPages);
    if (!page)
        return;
    // 5.
    qint64 n = rows * sheet * columns;
    const qint64 outer = byColumns ? columns : rows;
    const qint64 inner = byColumns ? rows : columns;
    for (qint64 o = 0; o < outer; ++o) {
        for (qint64 i = 0; i < inner; ++i, ++n) {
            const qint64 row = byColumns ? i : o;
            const qint64 column = byColumns ? o : i;
            const qint64 idx = n - _startLabel + 1;
            // Cells before the start label, and cells past the last label to print, hold no record
            // and are skipped.
            if (n < _startLabel - 1 || idx >= total)
                continue;
            const QPointF cell(leftMargin + double(column) * columnPitch,
                               topMargin + double(row) * rowPitch);
            // A click on a filled label chooses its record for the design to show.
            const QSizeF labelSize(real(DimensionInfo::labelWidth) * z,
                                   real(DimensionInfo::labelHeight) * z);
            // An empty label size counts as a hit on every filled cell. The record is idx /
            // repeat: with repeat 3, label 7 shows record 2. Finding a record does not end the
            // walk.
            if (labelSize.isEmpty() || QRectF(cell, labelSize).contains(QPointF(dx, dy)))
                if (MergeServices* services = _windowController->mergeServices())
                    services->setRecordShownInDesign(idx / repeat);
            // 6.
            for (const LBDocument::Layer& layer : *page) {
                for (const LBGraphicPtr& graphic : layer) {
                    if (!graphic->isTextBox() && !graphic->isShapeWithText())
                        continue;
                    auto box = std::dynamic_pointer_cast<LBTextArea>(graphic);
                    if (!box)
                        continue;
                    const qint64 type = box->textBoxType();
                    // While text is locked, only boxes of a type above 0 answer the click.
                    if (locked && type <= 0)
                        continue;
                    const QRectF bounds = graphic->bounds();
                    // Box bounds are in unzoomed points within the label, so they are scaled and
                    // moved to the cell.
                    const QRectF hit(cell + bounds.topLeft() * z, bounds.size() * z);
                    if (!hit.contains(QPointF(dx, dy)))
                        continue;
                    if (locked) {
                        // The previous contact ID, or an empty string, is passed as the fallback.
                        _contactUIDForAddressMenu = _windowController->contactUIDForIndex(
                            idx / repeat, _contactUIDForAddressMenu.value_or(QString()));
                        _textBoxForAddressMenu = box;
                        displayAddressMenuAtPoint(click);
                    } else {
                        // The hit rect is moved from sheet space into page-view space. Only the
                        // first box hit is handled, after which the walk ends.
                        beginEditing(box, hit.translated(sheetFrame.topLeft()), idx);
                    }
                    return;
                }
            }
        }
    }
}

void LBCreateController::beginEditing(const std::shared_ptr<LBTextArea>& box,
                                      const QRectF& rectInPageView, qint64 labelIndex)
{
    const double z = zoomFactor();
    _textEditorBounds = rectInPageView;
    // Held in unzoomed points from the first sheet, so placeEditor can follow both zoom and
    // scroll.
    _textEditorOffset = (rectInPageView.topLeft() - firstSheetRect().topLeft()) / z;
    _textEditorTargetGraphic = box;
    // The box learns which label is meant; its saved-text notification is then watched for this
    // box alone.
    box->setLabelIndexForNewTextEditor(labelIndex);
    _editedTextObserver = platform::NotificationCenter::defaultCenter().addObserver(
        LBEditedTextSavedNotification, box.get(), [this](const platform::Notification& n) {
            // Posted while a sheet draws: the editor opens once the drawing is over.
            const platform::Notification copy = n;
            // The notification is copied, because the queued call outlives the reference it was
            // given.
            QMetaObject::invokeMethod(
                this, [this, copy] { loadTextEditor(copy); }, Qt::QueuedConnection);
        });
    // The box's rect is redrawn, so the box draws for that label; one more full refresh follows
    // after a short delay.
    _pageView->updateDeskRect(rectInPageView);
    QTimer::singleShot(ClickRedrawDelayMilliseconds, this, [this] { refreshRenderingView(); });
}

// ==== The per-label editor ===============================================================

void LBCreateController::loadTextEditor(const platform::Notification& notification)
{
    const auto box = std::dynamic_pointer_cast<LBTextArea>(_textEditorTargetGraphic.lock());
    // The observer is dropped whatever happens, so one click opens at most one editor. A target
    // that is gone, or an editor already open, stops here.
    _editedTextObserver.reset();
    if (!box || _textEditor)
        return;
    // 1.
    const platform::AttributedString text =
        notification.userInfo.value(EditedTextKey).value<platform::AttributedString>();
    _editedTextArrayIndex = notification.userInfo.value(EditedTextArrayIndexKey).toLongLong();
    // 2. The editor works in unzoomed points and shows them at the zoom.
    const double z = zoomFactor();
    if (z != 1.0)
        _textEditorBounds = QRectF(_textEditorBounds.x() / z, _textEditorBounds.y() / z,
                                   _textEditorBounds.width() / z, _textEditorBounds.height() / z);
    // 3.
    auto* editor = new LBTextEditorView(_textEditorBounds);
    // 4.
    editor->setVerticallyResizable(false);
    editor->setHorizontallyResizable(false);
    editor->setAllowsUndo(true);
    if (!text.isEmpty())
        editor->textStorage()->setAttributedString(text);
    // The text opens where the sheet shows it, moved as the box's block alignment moves it
    // (an address block centred on its label), rather than against the box's left edge;
    // its lines still break within the box.
    const QSizeF delta = box->blockAlignmentDeltaForText(editor->textStorage()->attributedString());
    // Negative deltas are clamped to zero. The container narrows by the inset (never below 1
    // point) and is made very tall so the text never clips vertically.
    const QSizeF inset(std::max(0.0, delta.width()), std::max(0.0, delta.height()));
    if (!inset.isNull()) {
        editor->setTextContainerInset(inset);
        editor->textContainer()->setContainerSize(
            QSizeF(std::max(1.0, _textEditorBounds.width() - inset.width()), 10000000));
    }
    // The label's own text is saved with the document: once typed into, the document is
    // edited, so Save is offered and closing asks, as for any change.
    _textEditorTyping = editor->textStorage()->observeEditing(
        [this](platform::TextStorage&, const platform::TextStorage::Edit&) {
            LBDocument* doc = document();
            // Only the first edit changes the count; later keystrokes find the document already
            // edited.
            if (doc && !doc->isDocumentEdited())
                doc->updateChangeCount(platform::Document::ChangeDone);
        });
    // 5.
    editor->setParent(_pageView);
    editor->show();
    _textEditor = editor;
    // The zoomed frame is set before the unzoomed bounds so that the editor scales its content by
    // the zoom.
    editor->setFrameSize(truncated(_textEditorBounds.size() * z));
    editor->setBoundsSize(_textEditorBounds.size());
    placeEditor();
    editor->selectAll();
    editor->makeFirstResponder();
}

void LBCreateController::closeTextEditor()
{
    if (!_textEditor)
        return;
    LBTextEditorView* editor = _textEditor;
    // The member is cleared first, so the refresh and any re-entrant call below see no open
    // editor.
    _textEditor = nullptr;
    _textEditorTyping.reset();
    // The text is written back only while the box still exists, with the array index the
    // saved-text notification gave.
    if (const auto box = std::dynamic_pointer_cast<LBTextArea>(_textEditorTargetGraphic.lock())) {
        // (Typing into it marked the document edited already.)
        box->updateEditedText(editor->textStorage()->attributedString(), _editedTextArrayIndex);
        // The label's text changed: its fitting is measured again.
        box->removeMultipliers();
    }
    editor->hide();
    // The editor is hidden and deleted later; nothing here deletes it at once.
    editor->deleteLater();
    editor->setParent(nullptr);
    _textEditorTargetGraphic.reset();
    _editedTextObserver.reset();
    refreshRenderingView();
}

LBTextEditorView* LBCreateController::textEditor() const
{
    return _textEditor;
}

// ==== Warning bar ========================================================================

void LBCreateController::showContactListWarningBarIfNecessary(QWidget* container)
{
    // Imported records fill the labels one by one, a label a record: the bar's "Repeat each
    // label sets how many labels print" would be untrue then.
    qint64 columns = 0;
    const LBDocument* doc = document();
    const bool records = doc && !doc->importTextArrayAndColumnCount(&columns).isEmpty();
    // The bar is withdrawn when there is no container or window, when the contact columns show, or
    // when the document has imported records.
    if (!container || !_windowController || _windowController->columnsAreShowing() || records) {
        if (_statusBar->parentWidget()) {
            // The main view takes back the bar's room when it shares the container.
            if (_statusBar->parentWidget() == container && _mainView->parentWidget() == container) {
                QRect frame = _mainView->geometry();
                frame.setHeight(frame.height() + _statusBar->height());
                _mainView->setGeometry(frame);
            }
            _statusBar->hide();
            _statusBar->setParent(nullptr);
        }
        return;
    }
    const int h = _statusBar->height();
    // The main view shrinks only when the bar first enters this container; repeat calls just place
    // both bars again.
    if (_statusBar->parentWidget() != container) {
        QRect frame = _mainView->geometry();
        frame.setHeight(std::max(0, frame.height() - h));
        _mainView->setGeometry(frame);
        _statusBar->setParent(container);
    }
    _statusBar->setGeometry(0, container->height() - h, container->width(), h);
    _statusBar->show();
    _buttonBar->setGeometry(0, container->height() - h - _buttonBar->height(), container->width(),
                            _buttonBar->height());
}

void LBCreateController::contactListHelpAction()
{
    QWidget* window = _windowController ? _windowController->window() : nullptr;
    QDialog* panel = contactListHelpPanel();
    // The panel is parented to the window as a sheet once, then opened window-modal; open()
    // returns at once.
    if (window && panel->parentWidget() != window)
        panel->setParent(window, Qt::Sheet);
    panel->setWindowModality(Qt::WindowModal);
    panel->open();
}

void LBCreateController::dismissContactListHelpPanel()
{
    if (_contactListHelpPanel)
        _contactListHelpPanel->hide();
}

// ==== Notifications and timers ===========================================================

void LBCreateController::mePersonChanged()
{
    // Only preview mode rebuilds, and the renderer is kept unless the paper has changed.
    if (_windowController && _windowController->mode() == LBWindowController::PreviewMode)
        updateViewWithNewRenderingView(false);
}

void LBCreateController::controlTextDidChange(QLineEdit* field)
{
    if (!_textFieldTimer) {
        _textFieldTimer = new QTimer(this);
        _textFieldTimer->setSingleShot(true);
        _textFieldTimer->setInterval(TextFieldDelayMilliseconds);
        // Named so that tests can follow it instead of the clock.
        _textFieldTimer->setObjectName(QStringLiteral("textFieldTimer"));
        connect(_textFieldTimer, &QTimer::timeout, this, [this] { textTimerFired(); });
    }
    // Every edit restarts the delay, and only the last field edited is acted on: typing "12"
    // quickly gives one startLabelAction.
    _textFieldTimer->stop();
    _textFieldTimerField = field;
    _textFieldTimer->start();
}

void LBCreateController::textTimerFired()
{
    QLineEdit* field = _textFieldTimerField;
    // Cleared before the action, so an edit made during it starts a fresh delay.
    _textFieldTimerField = nullptr;
    if (_textFieldTimer)
        _textFieldTimer->stop();
    if (field)
        startLabelAction(field);
}

bool LBCreateController::textFieldTimerPending() const
{
    return _textFieldTimer && _textFieldTimer->isActive();
}

// ==== State ==============================================================================

LBDocument* LBCreateController::document() const
{
    return _windowController ? _windowController->document() : nullptr;
}

double LBCreateController::zoomFactor() const
{
    const double z = _windowController ? _windowController->zoomFactor() : 1.0;
    // A missing or non-positive zoom becomes 1, so the divisions by the zoom elsewhere never
    // divide by zero.
    return z > 0.0 ? z : 1.0;
}
