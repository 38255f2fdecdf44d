#pragma once

// The editing canvas of design mode: one face of the document's current page with its
// graphics, where the user selects, moves, resizes, rotates and groups them, with the page
// decorations, grid, alignment guides and selection handles.
//
// Coordinates: the canvas logic works in unzoomed page points of a flipped view (y grows
// downwards, so a graphic's bounds origin is its top-left corner). The widget itself is
// canvasSize() times the host's zoom in pixels and paints through a painter scaled by the
// zoom, pushed as the current platform::GraphicsContext. Sizes that must look the same at
// every zoom (handle zones, redraw margins, outlines) are divided by the zoom; a zoom of 0
// or less counts as 1.
//
// The canvas belongs to a CanvasHost (the window controller), through which it reaches the
// document, the zoom, the modes and the page decorations. Without a host it draws nothing
// and ignores input.
//
// The selection holds graphics of the document's selected layer of the shown page, in the
// order they were selected; every change posts LBGraphicViewSelectionWillChangeNotification
// before and LBGraphicViewSelectionDidChange after (object: the canvas) and registers its
// inverse with the document's undo manager. Selecting one member of a group selects the
// whole group, parent first.
//
// Mouse tracking: a press picks a tracker (a handle, a curve point or handle, a click of
// curve drawing, a rubber band, hand scrolling, a pending move, or nothing but swallowing
// the events until the release); each mouse move runs one step of it and the release a last
// step and its after-work. A tracker keeps what it changes in one undo group from press to
// release, named last. Moving the selection is a drag and drop onto the canvas itself: the
// canvas is the drag's source and destination, and the move is one undo step from the
// start of the drag to its end. Modifiers: Ctrl rotates at a handle, Alt resizes about the
// centre, copies on a move and makes the rubber band remove, Shift constrains and adds to
// or removes from the selection, the space bar scrolls by hand.
//
// Main thread only.

#include "canvas/CanvasHost.h"
#include "canvas/LBPlaceholderSettings.h"
#include "canvas/PictureFilesPlacing.h"
#include "controls/LBBlankPopUpButtonCell.h"
#include "document/LBDocument.h"
#include "graphics/CanvasView.h"
#include "platform/ui/RulerView.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QVariantList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class LBCurvedLine;
class LBImage;
class PastedGraphicsReading;
class LBTextArea;
class QMenu;
class QAction;
class QContextMenuEvent;
class QCursor;
class QKeyEvent;
class QMouseEvent;
class QTimer;

namespace platform {
class AttributedString;
struct Range;
class DraggingInfo;
class Pasteboard;
class PicturePreparation;
class ScrollView;
class UndoManager;
} // namespace platform

// Notifications the canvas posts (object: the canvas unless said).
inline const QString LBGraphicViewSelectionWillChangeNotification =
    QStringLiteral("LBGraphicViewSelectionWillChangeNotification");
inline const QString LBGraphicViewSelectionDidChange =
    QStringLiteral("LBGraphicViewSelectionDidChange");
// Every mouse press on the canvas.
inline const QString LBMouseDownInGraphicViewNotification =
    QStringLiteral("LBMouseDownInGraphicViewNotification");
// At every step of a handle drag or a move (object: the graphic).
inline const QString LBDraggingGraphicNotification =
    QStringLiteral("LBDraggingGraphicNotification");
// A double click on a placeholder or a page background (userInfo "placeholderTypeStr").
inline const QString LBPlaceholderDoubleClicked = QStringLiteral("LBPlaceholderDoubleClicked");
// A graphic entered the page from outside the canvas's own editing (object: the graphic).
inline const QString LBInsertGraphicNotification = QStringLiteral("LBInsertGraphicNotification");
// A graphic leaves the page by a command of the canvas (object: the graphic).
inline const QString LBDeleteGraphicNotification = QStringLiteral("LBDeleteGraphicNotification");
// Graphics were dropped into the favourites library (no object).
inline const QString LBGraphicAddedToFavorites = QStringLiteral("LBGraphicAddedToFavorites");
// The inspector palette hides while a placeholder dialog is up, and shows again after it
// (no object).
inline const QString LBHideHUD = QStringLiteral("LBHideHUD");
inline const QString LBShowHUD = QStringLiteral("LBShowHUD");

// Draws the grid: minor lines every `spacing` points from `origin` over the rectangle, a
// major line every `guideSpacing` minor steps, both in `color` (the minor ones at half its
// alpha on screen). forOutput: printed widths (0.3 and 0.6 points) instead of the thinnest
// line the device draws, and the colour as it is. At zoom 1.0 the lines lie at half-point
// positions. A spacing of 0 or less draws no lines of that kind. Into the current context.
void LBDrawGrid(qint64 guideSpacing, const QColor& color, bool forOutput, const QRectF& rect,
                double spacing, const QPointF& origin, double zoomFactor);
// Draws the alignment guides in blue, the thinnest line the device draws: each horizontal
// guide along the top of its rectangle plus half a point, each vertical one along its left.
void LBDrawDynamicGuides(const QList<QRectF>& horizontalGuides,
                         const QList<QRectF>& verticalGuides);
// The rectangle spanned by two points.
QRectF rectFromPoints(const QPointF& a, const QPointF& b);

class LBGraphicView : public QWidget,
                      public CanvasView,
                      public platform::RulerClient,
                      public PopUpMenuOwner,
                      public LBPlaceholderSettingsDelegate
{
    Q_OBJECT
public:
    explicit LBGraphicView(QWidget* parent = nullptr);
    // Stops observing, ends in-place editing and lets every inspector palette that shows
    // the canvas forget it.
    ~LBGraphicView() override;

    // Program-wide: on only while graphics are dragged out of a canvas. While it is on,
    // graphics keep their processed pictures and cached reflections so the drag image
    // stays valid. Kept in LBProcessState, where graphics read it.
    static bool isDraggingOut();
    static void setDraggingOut(bool draggingOut);

    // ==== Links ========================================================================
    CanvasHost* windowController() const { return _windowController; }
    void setWindowController(CanvasHost* controller);
    // The host's document; nullptr without one.
    LBDocument* document() const;
    // The layers of the page shown; nullptr without a document.
    LBDocument::Page* graphics() const;
    qint64 pageIndex() const { return _pageIndex; }
    void setPageIndex(qint64 index);
    // The host's zoom, 1 when there is none or it is 0 or less.
    double zoomFactor() const;

    // ==== Page geometry ================================================================
    bool drawBackground() const { return _drawBackground; }
    void setDrawBackground(bool draw) { _drawBackground = draw; }
    // While a print job runs the graphics stand at their page positions, which the canvas
    // does not draw (a text being edited moves with them); kept, the canvas shows the
    // picture it showed as the job began, rather than an empty page, under the print
    // panel. Not kept: it shows the page again.
    void keepPictureWhilePrinting(bool keep);
    bool drawOutline() const { return _drawOutline; }
    QVariantList faceNames() const { return _faceNames; }
    QVariantList facePositions() const { return _facePositions; }
    QVariantList faceRotations() const { return _faceRotations; }
    QSizeF faceOffset() const { return _faceOffset; }
    void setFaceOffset(const QSizeF& offset) { _faceOffset = offset; }
    void setFacePosition(qint64 position) { _facePosition = position; }
    // The page within the canvas, given zoomed: stored unzoomed, rounded to whole points;
    // every graphic of the page moves with the page's origin.
    void setVisiblePageRect(const QRectF& rect);
    QRectF visiblePageRect() const { return _visiblePageRect; }
    QRectF pageRect() const { return _visiblePageRect; }
    // Moves every graphic of the page to the page origin, without undo.
    void setVisiblePageOriginForGraphics(const QPointF& origin);
    // Tells a graphic about to be inserted the page origin (its bounds stay).
    void setVisiblePageOriginForGraphic(LBGraphic* graphic) const;
    // Takes a graphic put (back) on the canvas's page into the canvas's frame, keeping its
    // place on the page (one taken off while the canvas showed the page elsewhere).
    void takeIntoPageFrame(LBGraphic& graphic) const;

    // ==== Size and scrolling ===========================================================
    // The canvas's size in points; the widget takes it times the zoom (set it again after
    // the zoom changed).
    QSizeF canvasSize() const { return _canvasSize; }
    void setCanvasSize(const QSizeF& size);
    // The scroll view the canvas is the document view of, nullptr when none.
    platform::ScrollView* enclosingScrollView() const;
    // The part of the canvas that shows, in points: the scroll view's visible part, or the
    // whole canvas outside one.
    QRectF visibleRect() const;
    // Scrolls so that the point comes to the top-left corner of the visible part.
    void scrollPoint(const QPointF& point);
    // After the visible part moved: while a move drag of this canvas runs, the selection
    // follows the pointer again.
    void viewDidScroll();
    // Marks a rectangle of points for redrawing.
    void setNeedsDisplayInRect(const QRectF& rect);
    // Canvas points of a widget position, and back.
    QPointF convertFromWidget(const QPointF& position) const;
    QPointF convertToWidget(const QPointF& point) const;

    // ==== Drawing ======================================================================
    // Draws the dirty rectangle (points) into the current graphics context.
    void drawRect(const QRectF& dirtyRect);
    void drawDocumentOutline(const QRectF& pageRect);
    // The page's colour under its shadow, for the dirty rectangle.
    void drawPageBackground(const QRectF& dirtyRect);
    // Saves the graphics state and sets the page shadow; stopShadow() restores it.
    void startShadow();
    void stopShadow();
    // Redraws the area of the graphic (its group's for a member) with room for handles at
    // any zoom; a graphic no longer in the selected layer of the page leaves the selection.
    void invalidateGraphic(LBGraphic* graphic);
    void invalidateGraphics(const QList<LBGraphicPtr>& graphics);
    // The graphic's drawing area with room for its handles redrawn.
    void setNeedsDisplayInGraphicArea(const LBGraphic& graphic);
    // Gives each barcode of the page filled from records what the host says the records
    // show in it (asked afresh before every drawing, so that whatever changed the records
    // shows); a barcode whose area changed with it is drawn again whole, and the inspector
    // shows the size of a selected one again.
    void showRecordsInBarcodes();

    // ==== Selection ====================================================================
    // In selection order; without includeLocked, locked graphics are left out.
    QList<LBGraphicPtr> selectedGraphics(bool includeLocked) const;
    // The unlocked selection ordered by index in the selected layer, front-most first.
    QList<LBGraphicPtr> orderedSelectedGraphics() const;
    bool graphicIsSelected(const LBGraphic* graphic) const;
    // Group-aware: a member stands for its whole group, parent first. Both first end a
    // pending regroup.
    void selectGraphic(const LBGraphicPtr& graphic);
    void deselectGraphic(const LBGraphicPtr& graphic);
    // One graphic alone.
    void selectGraphic2(const LBGraphicPtr& graphic);
    void deselectGraphic2(const LBGraphicPtr& graphic);
    // As selectGraphic2() or deselectGraphic2() for each of the graphics in turn, told as one
    // change of the selection: what many graphics at once (a paste) cost grows with their
    // number alone.
    void selectGraphics2(const QList<LBGraphicPtr>& graphics);
    void deselectGraphics2(const QList<LBGraphicPtr>& graphics);
    // One undo step "Selection Change"; nothing for an empty selection.
    void clearSelection();
    // The offset of the next cascaded paste; every selection change resets it to (10, 10).
    QPointF pasteCascadeDelta() const { return _pasteCascadeDelta; }
    void setPasteCascadeDelta(const QPointF& delta) { _pasteCascadeDelta = delta; }

    // ==== Hit testing ==================================================================
    // The graphic a click at the point lands on: a handle (or a curve point) of a selected
    // graphic first, then the selected layer from the front. With checkForPlaceholder a
    // photo placeholder (or a "Text+Image" one) wins over graphics in front of it.
    LBGraphicPtr graphicUnderPoint(const QPointF& point, bool checkForPlaceholder);
    // The graphics (group parents for members) whose rotated bounds meet the rectangle
    // (drawing bounds for a rectangle of no width): of the selected layer, or of every
    // visible layer.
    QList<LBGraphicPtr> graphicsIntersectingRect(const QRectF& rect, bool checkSelectedLayerOnly);

    // ==== In-place editing =============================================================
    // Undoable pair: "Start Editing" and "End Editing". An open curve goes into point
    // editing instead.
    void startEditingGraphic(const LBGraphicPtr& graphic, QMouseEvent* event, bool selectContents);
    void endEditing();
    LBGraphic* editingGraphic() const override { return _editingGraphic; }
    platform::TextView* editorView() const override { return _editorView; }
    void setEditingGraphic(LBGraphic* graphic, platform::TextView* editorView) override
    {
        _editingGraphic = graphic;
        _editorView = editorView;
    }
    void addSubview(QWidget* view) override;
    // A click on the counter field over `field` of the box being edited: opens its counter
    // sheet, as a click on it does while the box is not edited; false for a field that is
    // no counter.
    bool openCounterSheetForEditedField(const platform::Range& field);
    // An import field shows the title of its column while the records have titles.
    QString shownFieldName(const QString& fieldText) const override;

    // ==== Rulers =======================================================================
    // The moving rectangle's edges and middle shown as lines on both rulers.
    void beginEchoingMoveToRulers(const QRectF& rect);
    void continueEchoingMoveToRulers(const QRectF& rect);
    void stopEchoingMoveToRulers();
    // Removes the rulers' markers while they show.
    void updateRulers();
    // Whether the enclosing scroll view shows its rulers.
    bool rulersVisible() const;

    // ==== Settings =====================================================================
    bool snapsToGrid() const { return _gvFlags.snapsToGrid; }
    void setSnapsToGrid(bool snaps);
    // 0 none, 1 above the graphics, 2 below; any other value none.
    qint64 showsGrid() const;
    void setShowsGrid(qint64 mode);
    // The document's, or "Grid Spacing" / "Grid Guide Spacing" without a document.
    double gridSpacing() const;
    qint64 guideSpacing() const;
    QColor gridColor() const;
    void setGridColor(const QColor& color);
    void trimToPageAction(QObject* sender);
    bool trimToPageIsOn() const { return _trimToPage; }
    void postalGuidelinesAction(QObject* sender);
    bool drawPostalGuidelines() const { return _drawPostalGuidelines; }

    // ==== Nudging and handles ==========================================================
    // Moves the unlocked selection (selected curve points instead of a curve with some),
    // snaps it to the guides by less than a point, names the step "Nudge".
    void moveSelectedGraphicsByPoint(const QPointF& delta);
    // Hides the handles (and the inspector palette) until 0.5 s after the last call.
    void hideKnobsMomentarily();
    void unhideKnobs();
    bool knobsHidden() const { return _gvFlags.knobsHidden; }
    // Sets the flag only; nothing is redrawn.
    void setKnobsHidden(bool hidden) { _gvFlags.knobsHidden = hidden; }
    // Each unlocked selected graphic refreshes its picture and announces a change.
    void refreshSelectedGraphics();
    bool spaceKeyIsDown() const { return _spaceKeyIsDown; }

    // ==== Handle tracking ==============================================================
    // Starts dragging a handle (1-8 resize, 9-10 modifier, 12-15 effect location) of the
    // graphic, or rotating it with Ctrl held at the press. A multi-selection is resized as
    // one temporary group.
    void trackKnob(qint64 knob, const LBGraphicPtr& graphic, QMouseEvent* event);
    // One resize step; returns the knob to go on with (another after a flip) and may
    // rewrite the pre-resize rectangle. A minimum of 65535 × 65535 means none.
    qint64 resizeGraphic(LBGraphic* graphic, qint64 byMovingKnob, const QPointF& toPoint,
                         QRectF* preResizeBounds, bool constrainProportions, bool constrainCenter,
                         bool resetStaticPoint, const QSizeF& minimumSize);
    // One rotation step; returns the angle the grip was taken at (65535 until known).
    double rotateGraphic(LBGraphic* graphic, qint64 byMovingKnob, const QPointF& toPoint,
                         double initialAngle, bool constrainAngle);
    // Turns or mirrors a whole group about its group bounds.
    void setRotation(double rotation, LBGraphic* forGroupWithParent);
    void flipHorizontally(bool horizontally, LBGraphic* forGroupWithParent);
    void trackBezierControlPointAtIndex(qsizetype index,
                                        const std::shared_ptr<LBCurvedLine>& graphic,
                                        QMouseEvent* event, bool wasSelected);
    void trackBezierModifierPointAtIndex(qsizetype index, bool isFirstModifier,
                                         const std::shared_ptr<LBCurvedLine>& graphic,
                                         QMouseEvent* event);
    // One click of point-by-point curve drawing.
    void trackBezierMouseWithEvent(QMouseEvent* event);
    // The open curve being drawn point by point, with the status window; nullptr ends it.
    void setEditingBezierGraphic(const std::shared_ptr<LBCurvedLine>& graphic);
    LBCurvedLine* editingBezierGraphic() const { return _editingBezierGraphic.get(); }
    // Ends point-by-point drawing by a double click: keeps a curve of two points or more,
    // takes a shorter one away again.
    void finishBezierCurve();

    // ==== Mouse ========================================================================
    void selectAndTrackMouseWithEvent(QMouseEvent* event);
    void rubberbandSelectWithEvent(QMouseEvent* event);
    void handDragWithEvent(QMouseEvent* event);
    // A right click: the graphic under the point, when not selected, becomes the selection
    // (as a left click makes it), so that the contextual menu is the menu for it.
    void selectGraphicForContextMenu(const QPointF& point);
    // Starts the move drag of the selection from the press; returns when it has ended.
    void startDrag(QMouseEvent* event);
    // One move step to the point; (-1, -1) takes the pointer's position.
    void performMoveLoop(const QPointF& point,
                         Qt::KeyboardModifiers modifiers = Qt::KeyboardModifiers());
    // The graphics under the point, front-most first, a group's members under its "GROUP"
    // item; nullptr for fewer than two items. Owned by the caller.
    QMenu* buildMenuOfGraphicsUnderPoint(const QPointF& point);
    void hitGraphicsMenuAction(QAction* item);
    // The kind name of the graphic, from the table "Graphic Type Names".
    static QString nameForGraphic(const LBGraphic& graphic);
    // Dissolves the selected group for a while and selects the member alone.
    void selectSubGraphicInGroup(const LBGraphicPtr& graphic);
    QRectF rubberbandRect() const { return _rubberbandRect; }

    // ==== Merge-field menus (LBGraphicView+FieldMenus.cpp) ==============================
    // A click on a merge field's run offers the field's formats in a menu at the run; a
    // click on an address box's tab offers pre-formatted address blocks. Each menu pops up
    // with its selected item checked under the pointer; a choice goes to
    // textPopupMenuAction(), and the menu is let go once it hides.
    // The field menu of the target field (set with setFieldMenuTarget(), which the click
    // does), at the point (canvas coordinates).
    void displayFieldMenuAtPoint(const QPointF& point, const QString& propertyName);
    static qint64 menuIndexForDateFormatIndex(qint64 formatIndex);
    static qint64 dateFormatIndexForMenuIndex(qint64 menuIndex);
    // The choice of the item at position (separators count) in one of the two menus.
    void textPopupMenuAction(QMenu* sender, qint64 position);
    // Lets go of whichever menu is up; safe to call twice. (The blank pop-up cell's owner
    // interface: a cell reporting to the canvas has it called once its menu has closed.)
    void removeTextPopupButton() override;
    // Opens the address-block menu when the point hits the tab of the one selected address
    // box; answers whether it did (the click is then used up).
    bool textTabUnderPoint(const QPointF& point);
    void displayTextTypeMenuAtPoint(const QPointF& point);
    // The text area and rollover entry (LBTextArea::fieldRolloverArray) of the field a menu
    // is for.
    void setFieldMenuTarget(const LBGraphicPtr& textArea, const QVariantMap& rolloverEntry);
    LBTextArea* targetTextObject() const;
    // The menus while up (built and kept even when not shown); nullptr otherwise.
    QMenu* fieldMenuButton() const;
    QMenu* textTypeMenuButton() const;
    // Whether the menus are shown when built (tests build them without showing).
    static void setShowsTextPopupMenus(bool shows);

    // ==== Alignment guides =============================================================
    // The point moved so that the moving selection (whose origin is point - selOriginOffset
    // and whose size is the dragged image's, in screen pixels) lines up with the nearest
    // edges or centres of the visible graphics, else of the page, within the sensitivity;
    // a guide shows for each match.
    QPointF checkDynamicGuidesAtPoint(const QPointF& point, const QPointF& selOriginOffset,
                                      const QSizeF& draggedImageSize, double sensitivity,
                                      const QList<LBGraphicPtr>& ignoreGraphics);
    // The matches of one search so far, per direction.
    struct GuideMatch
    {
        bool foundH = false;
        double hDistance = 0.0;
        bool foundV = false;
        double vDistance = 0.0;
    };
    QPointF checkPoint(const QPointF& point, const QPointF& selOriginOffset,
                       const QSizeF& draggedImageSize, double sensitivity,
                       const QRectF& againstBounds, GuideMatch& match);
    QPointF checkBezierGuidesAtPoint(const QPointF& point, double sensitivity,
                                     const LBCurvedLine* ignoreGraphic, qsizetype ignorePointIndex);
    // Adds a guide, or widens the one on the same line.
    void addDynamicGuide(const QRectF& rect, bool horizontal);
    void resetDynamicGuides();
    const QList<QRectF>& horizontalDynamicGuides() const { return _horizontalDynamicGuides; }
    const QList<QRectF>& verticalDynamicGuides() const { return _verticalDynamicGuides; }

    // ==== Drag destination =============================================================
    Qt::DropAction draggingEntered(platform::DraggingInfo& info);
    Qt::DropAction draggingUpdated(platform::DraggingInfo& info);
    void draggingExited(platform::DraggingInfo* info);
    bool prepareForDragOperation(platform::DraggingInfo& info);
    bool performDragOperation(platform::DraggingInfo& info);
    Qt::DropAction dragOperationForDraggingInfo(platform::DraggingInfo& info);
    QPointF draggedImageCorrectionForPoint(const QPointF& point,
                                           const QPointF& draggedImageLocation) const;
    bool dragOriginatedInThisView() const { return _dragOriginatedInThisView; }
    QPointF dropPoint() const { return _dropPoint; }
    // The types the canvas takes in drags, in its order of registration: colour, file
    // names, "Quarn Print Line", "Quarn Print Line 1", rich text, plain text, then every
    // picture type.
    static QStringList registeredDraggedTypes();
    // Whether a drag comes from a library palette (the favourites and shapes library or
    // the text drawer).
    static bool isLibraryDragSource(const QObject* source);
    // Observer of the in-place editor's drag notifications: on while a text drag started
    // in the editor is under way (the editor takes its own drop).
    void draggingTextFromTextView(const platform::Notification& notification);
    bool isDraggingTextFromTextView() const { return _draggingTextFromTextView; }
    // The text drop at the point: appended to the box being edited when it lies under the
    // drop, graphics when the pasteboard also holds some, else a new text box with its
    // top-left corner at the point, one and a half times as wide as its text. Merge fields
    // carried beside the text stay fields. False when nothing was inserted or changed.
    bool makeNewTextObjectFromPasteboard(platform::Pasteboard& pasteboard, const QPointF& atPoint);

    // ==== Inserting ====================================================================
    // The point (-1, -1) means no point: the graphics go to the middle of the visible part
    // of the page. originatedInShapesMatrix: they come from a library palette.
    // False when the pasteboard holds no readable graphics; then `unreadable`, when given,
    // says why for graphics that cannot be read. `leftOut`: as graphicsFromPasteboard().
    bool makeNewGraphicsFromPasteboard(platform::Pasteboard& pasteboard, const QPointF& atPoint,
                                       bool originatedInShapesMatrix, QString* unreadable = nullptr,
                                       qsizetype* leftOut = nullptr);
    void insertGraphics(const QList<LBGraphicPtr>& graphics, const QPointF& atPoint,
                        bool originatedInShapesMatrix);
    qsizetype insertGroupStartingAtIndex(qsizetype index, const QList<LBGraphicPtr>& inArray,
                                         const QPointF& atPoint, const QRectF& arrayBounds);
    void insertGraphic(const LBGraphicPtr& graphic, const QPointF& atPoint,
                       bool originatedInShapesMatrix, qint64 groupIndex);
    // The rectangle a graphic about to be placed at `rect` takes to lie inside the page: a
    // graphic larger than the page shrinks about its centre to fit it, a text box's text or
    // a shape's text with it (scaled here); one that fits is moved onto the page as far as
    // it lies beside it. Library graphics and text placed without a point, and barcodes
    // wherever they are dropped, land so.
    QRectF rectInsidePage(LBGraphic& graphic, const QRectF& rect) const;
    // The rectangle moved onto the page along each side as far as it fits there, centred on
    // the page along a side where it is longer.
    static QRectF placedInsidePage(const QRectF& rect, const QRectF& page);
    // Posts LBUpdateLayersView.
    void updateLayersView();
    // updateLayersView() 0.2 s from the first request that is not yet answered.
    void scheduleUpdateLayersView();

    // ==== Grouping =====================================================================
    // `sender` is the item of the user's command, and the smart palette follows the change
    // at once and whenever the step is undone or redone. Code that groups for a while (a
    // drag, a turn in the palette) passes nullptr and refreshes the palette itself when it
    // is done.
    void group(QObject* sender);
    void ungroup(QObject* sender);
    void regroupGraphics(const QList<LBGraphicPtr>& graphics);
    // The group's parent: the graphic itself when it leads a group, else the nearest
    // graphic in front of it with members; nullptr when none.
    LBGraphicPtr groupParentOfGraphic(const LBGraphic* graphic, bool checkSelectedLayerOnly) const;
    bool groupCommandEnabled() const;
    bool ungroupCommandEnabled() const;

    // ==== Edit commands (LBGraphicView+Commands.cpp) ====================================
    // Each acts on the selection of the page shown, makes its changes and names its one
    // undo step from the table "UndoStrings" last. The sender is ignored except by
    // distributeEvenly(), which reads its integer property "tag".
    // Selects every graphic of the selected layer, locked ones included.
    void selectAll(QObject* sender);
    void deselectAll(QObject* sender);
    // While a curve is drawn point by point: its last point, or the curve itself when it
    // has fewer than two. Otherwise the unlocked selection: selected curve points, or the
    // graphics. Named "delete" in the menus.
    void delete_(QObject* sender);
    // Copies 5 points right of and below their originals, in front of the front-most one,
    // selected.
    void duplicate(QObject* sender);
    void bringToFront(QObject* sender);
    void sendToBack(QObject* sender);
    // In front of (behind) the graphic or the whole group directly in front (behind).
    void bringForward(QObject* sender);
    void sendBackward(QObject* sender);
    // To the first selected graphic; a group moves rigidly, the reference's own group not.
    void alignLeftEdges(QObject* sender);
    void alignRightEdges(QObject* sender);
    void alignTopEdges(QObject* sender);
    void alignBottomEdges(QObject* sender);
    void alignHorizontalCenters(QObject* sender);
    void alignVerticalCenters(QObject* sender);
    void makeSameWidth(QObject* sender);
    void makeSameHeight(QObject* sender);
    void makeNaturalSize(QObject* sender);
    // Horizontally for the tags 12000 to 12999, vertically for any other; the outermost
    // two stay, the others are spaced evenly between them. Under three moves nothing.
    void distributeEvenly(QObject* sender);
    void lock(QObject* sender);
    // Frees the locked graphics of the selection and selects exactly those.
    void unlock(QObject* sender);
    void addTextToShape(QObject* sender);
    void removeTextFromShape(QObject* sender);
    // Shows or hides the enclosing scroll view's rulers; the first time, room for markers
    // and an accessory view is reserved.
    void toggleRuler(QObject* sender);
    // As the rulers' client: markers can be dragged, change nothing and stay on.
    bool rulerViewShouldMoveMarker(platform::RulerView* ruler,
                                   const platform::RulerMarker& marker) override;
    double rulerViewWillMoveMarker(platform::RulerView* ruler, const platform::RulerMarker& marker,
                                   double toLocation) override;
    void rulerViewDidMoveMarker(platform::RulerView* ruler,
                                const platform::RulerMarker& marker) override;
    bool rulerViewShouldRemoveMarker(platform::RulerView* ruler,
                                     const platform::RulerMarker& marker) override;

    // ==== Copy, cut and paste (LBGraphicView+Pasteboard.cpp) ===========================
    // Copy: the unlocked selection as "Quarn Print Line" (and TIFF for one graphic) on the
    // general pasteboard, its picture files first duplicated into the system's temporary
    // folder. Paste: graphics kept on the page, each repeat of the same contents 10 points
    // further; else files or any picture, centred on the page. Graphics of
    // longPasteBytes() or more of text are read while the window goes on answering, with a
    // progress sheet whose Cancel pastes nothing once it has taken a quarter of a second;
    // they are placed once all are read. Contents another program holds are asked for once
    // as the first step of such a paste (platform::ClipboardExchange): a program that does
    // not answer in time, or offers more than a paste reads, is told, and nothing is
    // pasted. One paste at a time: another meanwhile is refused with a beep.
    void copy(QObject* sender);
    void cut(QObject* sender);
    void paste(QObject* sender);
    static constexpr qint64 LongPasteBytes = 1'000'000;
    qint64 longPasteBytes() const { return _longPasteBytes; }
    // For tests: a lower bound makes a small paste a long one, a shorter delay shows its
    // progress sooner, and the hook runs on its worker (PastedGraphicsReading).
    void setLongPasteBytes(qint64 bytes) { _longPasteBytes = bytes; }
    void setLongPasteProgressDelay(int milliseconds) { _longPasteProgressDelayMs = milliseconds; }
    void setLongPasteHook(std::function<void(const std::atomic<bool>& cancelled)> hook)
    {
        _longPasteHook = std::move(hook);
    }
    // Whether a long paste is under way (another program's contents being asked for and
    // read, or the program's own being read).
    bool isPasting() const { return bool(_pasting); }
    // The graphics with each one that has a picture file replaced by a copy naming a
    // duplicate of the file (one duplicate per file); the list itself when none has one.
    QList<LBGraphicPtr> duplicateImageFilesInSelectedGraphics(const QList<LBGraphicPtr>& graphics);
    // The graphics of the pasteboard's "Quarn Print Line" (else "Quarn Print Line 1")
    // data, a page's layers flattened; nullopt when there is none, or, with the reason in
    // `unreadable`, when it cannot be read. Read to be placed: their PDF and EPS pictures
    // not prepared yet are left to the document they are placed in. `leftOut`, when given,
    // counts the graphics that could not be made beside those given.
    static std::optional<QList<LBGraphicPtr>>
    graphicsFromPasteboard(const platform::Pasteboard& pasteboard, QString* unreadable = nullptr,
                           qsizetype* leftOut = nullptr);
    // The same for text of the pasteboard's type.
    static std::optional<QList<LBGraphicPtr>>
    graphicsFromPasteboardText(const QByteArray& text, QString* unreadable = nullptr,
                               qsizetype* leftOut = nullptr);
    // The graphics a read list gives to place: flat, or its first page's layers flattened;
    // nullopt, with the reason, when it held graphics and none of them could be made (they
    // are damaged, or of a later version); else `leftOut` (when given) counts those of them
    // that could not be.
    static std::optional<QList<LBGraphicPtr>> graphicsToPlace(const LBDocument::GraphicsList& list,
                                                              QString* unreadable,
                                                              qsizetype* leftOut = nullptr);
    // Tells the user, on `window`, that the graphics pasted (`dropped`: dropped) cannot be
    // read and nothing was placed, or, with `leftOut`, that so many of them could not be
    // and the others were placed; a drop's is told once the drop is over.
    static void alertGraphicsNotRead(QWidget* window, bool dropped, qsizetype leftOut = 0);

    // ==== Pictures from files and pasteboards (LBGraphicView+Images.cpp) ===============
    // Dropped files from this many on are placed while the window goes on answering, with a
    // progress sheet once it has taken a quarter of a second (as a paste's), whose Cancel
    // places none of them.
    static constexpr int ManyFiles = 20;
    // For tests: fewer files make a drop of many, a shorter delay shows its progress sooner,
    // and the hook runs on its worker before each file (PictureFilesPlacing).
    void setManyFiles(int count) { _manyFiles = count; }
    void setPlacingFilesProgressDelay(int milliseconds)
    {
        _placingFilesProgressDelayMs = milliseconds;
    }
    void setPlacingFilesHook(std::function<void(const std::atomic<bool>& cancelled)> hook)
    {
        _placingFilesHook = std::move(hook);
    }
    // Whether many picture files are being placed.
    bool isPlacingFiles() const { return _placingFiles != nullptr; }
    // An image graphic from the pasteboard's best picture (PDF, PostScript, TIFF, PNG, then
    // any other), written to a working file and centred on the page; names the step
    // "Paste". False when there is none or it cannot be inserted; then `refusal`, when
    // given, says why a picture there was refused (empty when there was none).
    bool makeNewImageFromPasteboard(platform::Pasteboard& pasteboard, const QPointF& atPoint,
                                    QString* refusal = nullptr);
    // An image graphic from the file: a "pict" file is refused, an "eps" file converted to
    // a PDF working file. Its natural size (shrunk to the page when far larger) or the
    // given size at the zoom; centred on the point, or on the page for (-1, -1). Names no
    // step. False when the file is not a picture the program reads.
    // A PDF or EPS picture not prepared yet in this run (platform::Image::needsPreparation())
    // is placed once it is, the window answering meanwhile under a progress sheet whose
    // Cancel places nothing: the answer is then true, and a file refused after all is told
    // in an alert. One that took longer than its time limit to convert or draw is placed as
    // it is, marked with the reason.
    bool makeNewImageFromContentsOfFile(const QString& path, const QPointF& atPoint,
                                        const QSizeF& imageSize);
    // The file extensions (lower case) of the pictures platform::Image reads.
    static const QStringList& imageFileTypes();
    // Tells the user, in a sheet on the window, that the file at the path cannot be
    // imported, and why (pictureFileRefusal()). Said wherever a picture file is refused.
    static void alertPictureFileRefused(const QString& path, QWidget* window);
    // Why the picture file at the path cannot be placed: a picture too large to read, with
    // its size; a damaged one, as its decoder says; a PICT picture, which this system has no
    // decoder for; else no picture the program reads.
    static QString pictureFileRefusal(const QString& path);
    // Tells the user, in a sheet on the window, that the picture pasted or dropped cannot
    // be placed, and why.
    static void alertPictureDataRefused(const QString& message, const QString& refusal,
                                        QWidget* window);

    // ==== Cursors (LBGraphicView+Cursors.cpp) =========================================
    enum class CursorKind {
        Arrow,
        IBeam,
        OpenHand,
        BezierTool,
        BezierControl,
        BezierModifier,
        DottedIBeam,
        HResize,
        VResize,
        UpperLeftResize,
        UpperRightResize,
        ModifierKnob,
        FieldPopup,
        UpperMiddleRotate,
        UpperRightRotate,
        MiddleRightRotate,
        LowerRightRotate,
        LowerMiddleRotate,
        LowerLeftRotate,
        MiddleLeftRotate,
        UpperLeftRotate,
    };
    // A rectangle of the canvas (points) and the cursor it shows.
    struct CursorZone
    {
        QRectF rect;
        CursorKind cursor;
    };
    // The zones, rebuilt when invalidated: the hand over everything while the space bar is
    // down; the curve tool while a curve is drawn; else the I-beam and merge-field zones of
    // the text boxes, the arrow, then the handles of a single selected graphic.
    const QList<CursorZone>& cursorZones();
    void resetCursorRects();
    void invalidateCursorRects();
    // The cursor at the point: the last zone added that holds it; the arrow outside all.
    CursorKind cursorKindAtPoint(const QPointF& point);
    // The picture of each kind, with its hot spot (the system's for the arrow, I-beam and
    // hand).
    static QCursor cursorForKind(CursorKind kind);
    // Ctrl pressed or released: handle zones show rotate instead of resize cursors.
    void flagsChanged(Qt::KeyboardModifiers modifiers);

    // ==== Keys (LBGraphicView+Settings.cpp) ==========================================
    // A typing key on the one selected text box (not being edited) starts editing it with
    // all its text selected when the key is released, without typing it. Otherwise the
    // space bar holds the hand, and other keys are mapped to the actions below.
    void keyDown(QKeyEvent* event);
    void keyUp(QKeyEvent* event);
    void moveLeft(QObject* sender);
    void moveRight(QObject* sender);
    void moveUp(QObject* sender);
    void moveDown(QObject* sender);
    // By the grid spacing (10 points when it is 1 or less).
    void moveLeftAndModifySelection(QObject* sender);
    void moveRightAndModifySelection(QObject* sender);
    void moveUpAndModifySelection(QObject* sender);
    void moveDownAndModifySelection(QObject* sender);
    void deleteForward(QObject* sender);
    void deleteBackward(QObject* sender);
    // Escape: ends the editing of a text (its box stays selected), cancels a crop (a re-crop
    // is taken back whole), ends curve drawing.
    void cancelOperation(QObject* sender);
    // Return: finishes a crop.
    void insertNewline(QObject* sender);

    // ==== Menus (LBGraphicView+Menus.cpp) ============================================
    // Sets the action's enabled state, check mark and title for the selection; the
    // action's objectName is its command's name ("makeSameWidth:"). Returns the enabled
    // state.
    bool validateMenuItem(QAction* item);
    // The contextual menu at the point: the inspector palette's menu with the graphics
    // under the pointer as a submenu; with nothing selected the graphics menu alone;
    // nullptr when there is nothing to offer. Owned by the caller.
    QMenu* menuForEvent(const QPointF& point);
    bool movieIsSelected() const { return false; }

    // ==== Special pictures (LBGraphicView+Confirmations.cpp) ==========================
    // Asks how a quick page or a paper from a kit is placed (or answers from the user's
    // remembered choice), then inserts it at the point; other graphics are ignored.
    void confirmInsertSpecialGraphic(const LBGraphicPtr& graphic);
    void confirmInsertSpecialGraphic(const LBGraphicPtr& graphic, const QPointF& atPoint);
    // The ends of the two questions (1000 first button, 1001 second).
    void insertQuickPageSheetDidEnd(bool suppress, int returnCode, const LBGraphicPtr& graphic,
                                    const QPointF& atPoint);
    void insertPaperSheetDidEnd(int returnCode, const LBGraphicPtr& graphic,
                                const QPointF& atPoint);
    // After graphics were dropped into the favourites: the copies an Alt-drag of this
    // canvas put on the page go again (inside the drag's step).
    void graphicAddedToFavorites(const platform::Notification& notification);
    // The kept mouse-down event (a copy); nullptr clears it.
    QMouseEvent* downEvent() const { return _downEvent.get(); }
    void setDownEvent(const QMouseEvent* event);

    // ==== Placeholders (LBGraphicView+Placeholders.cpp) ===============================
    // With the sender's state on (platform::senderState: the menu item's tick, the pane's
    // check box) the selection stops being placeholders, in one undo step; otherwise the
    // text-kind question (a text box first) or the settings sheet opens.
    void defineAsPlaceholder(QObject* sender);
    void editPlaceholderSettings(QObject* sender);
    // 1000 "Regular Text", 1001 "Text+Image", anything else cancels.
    void textPlaceholderSheetDidEnd(int returnCode);
    void placeholderSheetDidDismissWithSave(LBPlaceholderSettings* sheet, bool saved) override;
    LBPlaceholderSettings* placeholderSheet() const { return _placeholderSheet.get(); }
    // The stored prompt position of a vertical prompt at a sheet location, and back.
    static qint64 storedPositionForSheetLocation(qint64 location);
    static qint64 sheetLocationForStoredPosition(qint64 position);

    // ==== Filling placeholders (LBGraphicView+Placeholders.cpp) =======================
    // Puts the picture (or the file's) into the placeholder: an image placeholder takes it
    // scaled to cover it and cropped to its rectangle; a shape or text box takes it as its
    // photo, asking first when it already shows one. True when done, false when it goes
    // on after the user's answer (or a re-crop). A PDF or EPS file not prepared yet fills it
    // once it is (as a picture is placed), and `whenDone` is then called where the answer
    // would have been true.
    bool replacePlaceholderGraphic(const LBGraphicPtr& graphic, const LBGraphic::ImagePtr& image,
                                   const QString& imagePath, const QPointF& dropPoint,
                                   const std::function<void()>& whenDone = {});
    struct PendingReplacement
    {
        LBGraphicPtr placeholder;
        LBGraphic::ImagePtr image;
        QString imagePath;
        QPointF dropPoint;
    };
    void finishReplacingPlaceholderGraphic(const PendingReplacement& replacement);
    // 1000 replaces; otherwise the picture is placed on the canvas at the drop point.
    void replacePlaceholderImageSheetDidEnd(int returnCode, const PendingReplacement& replacement);
    // The photo's rectangle in a shape of the bounds: covering it (aspect fill) or inside
    // it (aspect fit).
    static QRectF placeholderPhotoRect(const QSizeF& imageSize, const QRectF& bounds,
                                       bool aspectFill);

    // ==== Crop mode (LBGraphicView+Crop.cpp) ==========================================
    // 0 none, 1 crop (a photo), 2 uncrop (an image crop).
    qint64 cropUncropCommandType() const;
    // 0 none, 1 a photo and a shape, 2 a photo and a text box.
    qint64 cropWithShapeCommandType() const;
    void cropUncrop(QObject* sender);
    void crop();
    void cropWithRect(const QRectF& rect);
    void cropWithShape(QObject* sender);
    void cropImage(const std::shared_ptr<LBImage>& photo, const LBGraphicPtr& shape,
                   bool usingShapeOrText);
    void recrop();
    void uncrop(bool keepCropGraphic);
    void finishCroppingImage();
    void cancelCrop();
    LBImage* croppingImage() const;
    LBGraphic* croppingShape() const { return _shapeGraphicForCrop.get(); }
    bool croppingWithShapeOrText() const { return _croppingWithShapeOrText; }
    bool recropping() const { return _recropping; }
    // Undoable together: the photo, the crop graphic, its fill type before, and whether it
    // is a graphic of the design.
    void setImageGraphicForCrop(const std::shared_ptr<LBImage>& photo, const LBGraphicPtr& shape,
                                qint64 shapeFillType, bool usingShapeOrText);
    // The crop pane's adjustments.
    void zoomCroppedImageToWidth(double width);
    void rotateCroppedImageByDegrees(double degrees);
    void constrainCropImageProportions(bool constrain);
    void constrainCropProportionsToRatio(double ratio);
    void tileCroppedImage(bool tile);
    bool tilesCroppedImage() const { return _tileCroppedImage; }
    void maskImage(QObject* sender);

    // ==== Downsampling (LBGraphicView+Downsample.cpp) =================================
    // Saves the document at 300 dpi and, once the save has answered, puts the downsampled
    // copies of this page's pictures in place of the originals inside the saved package;
    // the report counts the pictures found and swapped, and is given to `done` (and shown
    // when asked) after the save. A save that failed or was cancelled swaps nothing and
    // shows no report.
    struct DownsampleReport
    {
        qint64 found = 0;
        qint64 downsampled = 0;
        bool saved = false;
    };
    void applyDestructiveDownsample(bool showReport,
                                    std::function<void(const DownsampleReport& report)> done = {});
    // The report's text.
    static QString downsampleReportText(qint64 found, qint64 downsampled);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Whether the document is busy with an operation (an export) and takes no drop now.
    bool takesNoDropWhileBusy() const;

private:
    // --- Trackers (LBGraphicView+Tracking.cpp, LBGraphicView+Mouse.cpp) ---
    struct TrackingEvent
    {
        QPointF point;       // canvas points
        QPointF globalPoint; // screen pixels
        Qt::KeyboardModifiers modifiers;
    };
    class Tracker;
    class KnobTracker;
    class BezierPointTracker;
    class BezierModifierTracker;
    class BezierClickTracker;
    class RubberbandTracker;
    class HandScrollTracker;
    class PendingMoveTracker;
    class SwallowTracker;
    TrackingEvent trackingEvent(const QMouseEvent* event) const;
    void mouseDown(QMouseEvent* event, int clickCount);
    // Leaves point-by-point curve drawing.
    void endBezierMode();
    // Takes a curve of fewer than two points away again without leaving a redo step.
    void removeUnfinishedCurve(const std::shared_ptr<LBCurvedLine>& curve);
    // Watches for the undo step that inserted a curve just begun, to take it back later.
    void rememberCurveInsertion(const std::shared_ptr<LBCurvedLine>& curve);
    void mouseDragged(const TrackingEvent& event);
    void finishTracking(QMouseEvent* event);

    // --- Downsampling (LBGraphicView+Downsample.cpp) ---
    // Puts the twins of this page's pictures in place in the saved document's package.
    DownsampleReport swapDownsampledPictures();

    // --- Helpers ---
    platform::UndoManager* undoManager() const;
    // Names the open undo step from the table "UndoStrings".
    void setUndoActionName(const QString& key) const;
    // The selected layer of the page shown; nullptr when there is none.
    LBDocument::Layer* selectedLayer() const;
    qint64 selectedLayerIndex() const;
    bool selectedLayerIsVisible() const;
    qsizetype indexInSelectedLayer(const LBGraphic* graphic) const;
    LBGraphicPtr sharedGraphic(LBGraphic* graphic) const;
    // The parent and its members in the selected layer, in order.
    QList<LBGraphicPtr> groupMembers(const LBGraphicPtr& parent) const;
    // The members of the group the graphic leads, or the graphic alone.
    QList<LBGraphicPtr> groupLedBy(LBGraphic* parent) const;
    // The graphics with every member of the groups of the selected layer they belong to,
    // as selectGraphic() and deselectGraphic() take them, in one walk of the layer.
    QList<LBGraphicPtr> withWholeGroups(const QList<LBGraphicPtr>& graphics) const;
    void postSelectionWillChange();
    void postSelectionDidChange();
    void setGroupSelected(const LBGraphicPtr& graphic, bool select);
    // The page origin the graphics are placed against: the page rectangle's origin plus
    // the face offset.
    QPointF pageOriginForGraphics() const;
    // The inspector palette's window hidden for a drag (or the handles' hiding).
    static void orderOutInspectorWindow();
    // The placeholder settings sheet opened on the window, the palette hidden while it is
    // up; nullptr where the shell provides none.
    LBPlaceholderSettings* openPlaceholderSheet();
    void updateInspectorFromCanvas();
    // For Group and Ungroup chosen by the user: an undo action that redraws the canvas and
    // refreshes the palette when `whenRun`, and registers itself again with the flag reversed.
    void registerGroupingRefresh(bool whenRun);
    // Shows the selected layer when hidden and inserts the graphic (or the graphics, in their
    // order) at its front, then announces each.
    void insertAtFrontOfSelectedLayer(const LBGraphicPtr& graphic);
    void insertAtFrontOfSelectedLayer(const QList<LBGraphicPtr>& graphics);
    // Makes the graphic's picture files the document's own (a kit picture first copied to a
    // working file), their PDF and EPS pictures not prepared yet left to the document; false,
    // after telling the user, when that copy fails.
    bool makeImageFilesOwn(LBGraphic& graphic, bool copyLazyImage);
    void presentError(const QString& description);
    // --- Drops (LBGraphicView+DragDrop.cpp) ---
    void observeTextViewDrags();
    // Where a drop inserts what it carries (performDragOperation() has set _dropPoint).
    QPointF dropInsertionPoint(const platform::DraggingInfo& info) const;
    // The drop by what it carries, at _dropPoint, each making the canvas first responder;
    // whether it changed the design. A picture file or picture data on a placeholder fills
    // it, or on an image whose picture is missing takes its place.
    bool dropOnPlaceholder(platform::Pasteboard& pasteboard, const LBGraphicPtr& g);
    bool dropInMissingPicture(const LBGraphicPtr& g, const QString& path,
                              const LBGraphic::ImagePtr& image);
    // Picture data, in the middle of the page; what cannot be placed (a web address alone
    // among them) is told once the drop is over.
    bool dropPictureData(platform::Pasteboard& pasteboard, const QPointF& at,
                         const QString& address);
    // A colour fills the graphic under the drop, opaque.
    bool dropColor(const platform::Pasteboard& pasteboard);
    // Picture files centred on the drop, cascading by 10 points.
    bool dropFiles(const QStringList& paths);
    bool dropText(platform::Pasteboard& pasteboard, const QPointF& at);
    // Graphics: this canvas's own moved selection meets the guides; others are inserted.
    bool dropGraphics(platform::DraggingInfo& info, const QPointF& at);
    // Ends in-place editing for a drop, unless text lands in the box being edited.
    void endEditingForDrop(bool textDrop);
    // While another program's drag is over the canvas, which would take it there: its drop
    // is read away from the window (platform::OtherProgramDrop), for the formats the drop
    // at that point uses. Withdrawn otherwise.
    void offerDropOfOtherProgram(platform::DraggingInfo& info, Qt::DropAction action);
    // The formats of the pasteboard types that the drop uses, by what the drag `offered` and
    // what was `read` so far (files first: the rest only when they name no file here); on a
    // placeholder (`fillsPlaceholder`), its picture's file or data.
    static QStringList dropFormatsToRead(const platform::Pasteboard& offered,
                                         const platform::Pasteboard& read, bool fillsPlaceholder);
    // Another program's drop at the location, read whole: taken as any drop is. Whether it
    // was taken.
    bool takeDropOfOtherProgram(platform::Pasteboard& read, const QPointF& location);
    // Whether the drag is this canvas's own move.
    bool isOwnDrag(const platform::DraggingInfo& info) const;
    // The text of the pasteboard with the merge fields carried beside it; nullopt when it
    // holds none.
    static std::optional<platform::AttributedString>
    textFromPasteboard(const platform::Pasteboard& pasteboard);
    // --- Commands (LBGraphicView+Commands.cpp) ---
    // A copy of the graphic for this page: the document, the zoom, its own picture files
    // and the page origin; not inserted.
    LBGraphicPtr copyForThisPage(const LBGraphic& original) const;
    // Announces the removal, deselects the graphic and removes it from the selected layer.
    void removeGraphicFromPage(const LBGraphicPtr& graphic);
    // The same for each of the graphics, as one change of the selection and one removal.
    void removeGraphicsFromPage(const QList<LBGraphicPtr>& graphics);
    // Moves the ordered selection together, in its order, to stand before the first graphic
    // not selected at or after the index (LBDocument::moveGraphicsTogether()).
    void moveSelectionInLayer(qint64 toIndex);
    void alignSelection(double (*coordinate)(const QRectF&), bool horizontal,
                        const QString& actionName);
    void makeSameSize(bool width, const QString& actionName);
    void snapMovedSelectionToGuides();
    // Turns a setting kept in the user defaults over and redraws.
    void toggleSetting(bool& setting, const QString& key);
    // Accepts a drag with the operation, or refuses it when there is none.
    static void answerDrag(QDragMoveEvent* event, Qt::DropAction action);
    // Walks the graphics menu's order at the point: each graphic or group member listed,
    // with the item index it gets.
    struct MenuEntry
    {
        LBGraphicPtr graphic;
        enum Kind { Single, Group, Member } kind;
    };
    QList<MenuEntry> graphicsMenuEntries(const QPointF& point);
    void popUpMenu(QMenu* menu, const QPointF& atPoint);
    // Shows a merge-field or address menu with the item under the pointer, and wires its
    // choice and its hiding.
    void popUpTextMenu(QMenu* menu, const QPointF& atPoint, QAction* atAction);
    // The merge-field click of a press on g (a text box or shape with text): true when a
    // field's run took the click (a counter's opens its sheet). Never called with Shift held.
    bool handleFieldClick(const LBGraphicPtr& g, const QPointF& point);
    QPointF rulerPoint(platform::RulerView* ruler, const QPointF& point) const;
    // The six ruler locations (min, mid, max) of a rectangle on each ruler.
    void echoToRulers(const QRectF& rect, bool begin);

    // --- Links ---
    CanvasHost* _windowController = nullptr;
    qint64 _pageIndex = 0;

    // --- Page ---
    QRectF _visiblePageRect;
    // No offset unless a face is set: a default QSizeF is (-1, -1), which would move
    // every graphic by a point each time it leaves the canvas.
    QSizeF _faceOffset{0.0, 0.0};
    qint64 _facePosition = 0;
    QVariantList _faceNames;
    QVariantList _facePositions;
    QVariantList _faceRotations;
    bool _drawBackground = true;
    bool _drawOutline = true;
    // Over the canvas while a print job runs: the part on the screen as the job began.
    QPointer<QWidget> _pictureWhilePrinting;
    QSizeF _canvasSize;

    // --- Selection ---
    QList<LBGraphicPtr> _selectedGraphics;
    // The same graphics by identity, kept with the list: whether a graphic is selected is
    // asked for each graphic a command changes.
    QSet<const LBGraphic*> _selectedSet;
    // Where graphics stood in the selected layer when last looked for, each answer checked
    // against the layer before it is given; made again from the whole layer once a few
    // look-ups found their graphic elsewhere, and after longer runs while the graphics
    // keep moving (each made again then serves few).
    mutable QHash<const LBGraphic*, qsizetype> _layerIndexHints;
    mutable qsizetype _layerIndexHits = 0;
    mutable qsizetype _layerIndexMisses = 0;
    mutable qsizetype _layerIndexMissesAllowed = 8;
    QRectF _rubberbandRect;
    std::optional<QList<LBGraphicPtr>> _rubberbandGraphics;

    // --- Editing ---
    LBGraphic* _editingGraphic = nullptr;
    platform::TextView* _editorView = nullptr;
    std::shared_ptr<LBCurvedLine> _editingBezierGraphic;

    // --- Paste ---
    qint64 _pasteboardChangeCount = -1;
    qint64 _pasteCascadeNumber = 0;
    QPointF _pasteCascadeDelta{10.0, 10.0};
    qint64 _longPasteBytes = LongPasteBytes;
    int _longPasteProgressDelayMs = 250;
    std::function<void(const std::atomic<bool>& cancelled)> _longPasteHook;
    // A long paste under way (an operation of the document, its progress sheet once it has
    // taken a quarter of a second).
    std::unique_ptr<PastedGraphicsReading> _pasting;
    // The graphics read from the general pasteboard's "Quarn Print Line" text, placed as a
    // paste of contents whose change count was `changeCount`.
    void placePastedGraphics(const QList<LBGraphicPtr>& graphics, qint64 changeCount);
    void startLongPaste(std::unique_ptr<PastedGraphicsReading> reading, qint64 changeCount);
    void stopPasting();
    // While many pasted graphics are placed, the whole canvas is marked to be redrawn, and
    // no part of it is marked again.
    bool _wholeCanvasMarked = false;
    // The MIME types a paste takes from another program, in its order of preference.
    static QStringList pastedMimeTypes();
    // Pastes the pasteboard's contents, whose change count was `changeCount`.
    void pasteFromPasteboard(platform::Pasteboard& pasteboard, qint64 changeCount);

    // --- Grid, timers, settings ---
    QColor _gridColor;
    QTimer* _unhideKnobsTimer = nullptr;
    QTimer* _hideDynamicGuidesTimer = nullptr;
    QTimer* _updateLayersViewTimer = nullptr;
    bool _trimToPage = false;
    bool _drawPostalGuidelines = false;
    bool _spaceKeyIsDown = false;

    // --- Rulers ---
    QRectF _horizontalRulerLineRect;
    QRectF _verticalRulerLineRect;

    // --- Tracking ---
    std::unique_ptr<Tracker> _tracker;
    std::unique_ptr<QMouseEvent> _downEvent;
    QPointF _lastPoint;
    QPointF _origPoint;
    QPointF _dropPoint;
    bool _constrainedH = false;
    bool _constrainedV = false;
    QPointF _selOriginOffset;
    QRectF _selBounds;
    QRectF _selShadowBounds;
    bool _dragOriginatedInThisView = false;
    // Whether the move drag running ended in a drop on this canvas.
    bool _dragDroppedHere = false;

    // The undo step that inserted the curve being drawn: its state and name once closed.
    struct CurveInsertion
    {
        std::weak_ptr<LBCurvedLine> curve;
        quint64 state = 0;
        QString actionName;
    } _bezierInsertion;

    // --- Guides ---
    QList<QRectF> _horizontalDynamicGuides;
    QList<QRectF> _verticalDynamicGuides;

    // --- Drags onto the canvas ---
    QSizeF _fieldTextSize{0.0, 0.0};
    LBGraphicPtr _dragImageTarget;
    bool _draggingTextFromTextView = false;
    platform::ObserverToken _textDragStartedObserver;
    platform::ObserverToken _textDragEndedObserver;

    // --- Crop ---
    std::shared_ptr<LBImage> _imageGraphicForCrop;
    LBGraphicPtr _shapeGraphicForCrop;
    qint64 _origShapeGraphicForCropFillType = 0;
    bool _croppingWithShapeOrText = false;
    bool _recropping = false;
    int _recropUndoDepth = 0; // undo steps before the re-crop began
    QRectF _origPlaceholderImageBounds;
    bool _tileCroppedImage = false;
    std::optional<QList<LBGraphicPtr>> _postCropGroupedGraphics;
    int _cropUndoGroups = 0;           // open: the crop's own, and a placeholder fill's around it
    bool _keepCropOnSelection = false; // a click on the photo or its shape clears the rest
    std::optional<std::pair<QPointF, QRectF>> _cropDrag; // pointer and bounds at the start
    void closeCropUndoGroups();
    // After a shape or text box got a photo: the re-crop that lets the user place it (a
    // grouped one leaves its group meanwhile).
    void recropFilledPlaceholder(const LBGraphicPtr& graphic);
    // The graphic a drag or drop at the point is about to: with checkForPlaceholder (a
    // picture is dragged) a placeholder under it wins; target says it takes the picture.
    struct PlaceholderHit
    {
        LBGraphicPtr graphic;
        bool checkForPlaceholder = false;
        bool target = false;
    };
    PlaceholderHit placeholderTest(const platform::Pasteboard& pasteboard, const QPointF& point,
                                   const platform::DraggingInfo* whileDragging);

    // --- Pictures placed once prepared (LBGraphicView+Images.cpp) ---
    // The file, and its placing: false when it is refused after all.
    struct PictureToPlace
    {
        QString path;
        std::function<bool()> place;
    };
    QList<PictureToPlace> _picturesToPlace;
    std::unique_ptr<platform::PicturePreparation> _picturePreparation;
    // Whether the file holds a PDF or EPS picture not prepared yet (its bytes into *data).
    static bool needsPreparation(const QString& path, QByteArray* data = nullptr);
    void placeWhenPrepared(const PictureToPlace& picture, const QByteArray& data);
    void placePreparedPictures();
    void stopPlacingPictures();

    // --- Many picture files placed at once (LBGraphicView+Images.cpp) ---
    int _manyFiles = ManyFiles;
    int _placingFilesProgressDelayMs = 250;
    std::function<void(const std::atomic<bool>& cancelled)> _placingFilesHook;
    // The placing under way (an operation of the document, its progress sheet once it has
    // taken a moment).
    std::unique_ptr<PictureFilesPlacing> _placingFiles;
    // Picture files centred on their points, read while the window goes on answering; false
    // when it cannot start (the document is busy: the user was told why).
    bool placeManyFiles(const QList<PictureFilesPlacing::File>& files);
    // The image graphic of a picture file read beforehand, at the size, centred on the
    // point; not in the document yet. nullptr when its picture does not load.
    LBGraphicPtr imageOfPictureFile(const QString& path, const QPointF& centre, const QSizeF& size,
                                    const LBGraphic::ImagePtr& picture);

    // --- Placeholders, favourites ---
    std::unique_ptr<LBPlaceholderSettings> _placeholderSheet;
    QList<LBGraphicPtr> _dragCopies; // an Alt-drag's copies while the drag runs
    platform::ObserverToken _favoritesObserver;

    // --- Cursors ---
    QList<CursorZone> _cursorZones;
    bool _cursorRectsValid = false;
    bool _showRotateCursor = false;
    bool _triggerBezierToolCursor = false;
    bool _typingKeyDown = false;
    void updateCursorFromZones(const QPointF& point);

    // --- Groups ---
    std::optional<QList<LBGraphicPtr>> _graphicsToRegroup;

    // --- Menus ---
    QPointF _hitGraphicsMenuPoint;
    QPointer<QMenu> _fieldMenuButton;
    QPointer<QMenu> _textTypeMenuButton;
    std::weak_ptr<LBGraphic> _targetTextObject; // not kept alive by the menu
    QVariantMap _fieldMenuRolloverDict;

    struct Flags
    {
        unsigned rubberbandIsDeselecting : 1;
        unsigned initedRulers : 1;
        unsigned snapsToGrid : 1;
        unsigned showsGridAbove : 1;
        unsigned showsGridBelow : 1;
        unsigned knobsHidden : 1;
    } _gvFlags = {0, 0, 0, 0, 0, 0};

    // --- Observers ---
    platform::ObserverToken _setPageIndexObserver;
    QPointer<platform::ScrollView> _observedScrollView;
    QMetaObject::Connection _scrollConnection;
};
