// The commands that act on the selection as a whole: select all, delete, duplicate, the
// stacking order, alignment, same size, natural size, even distribution, locking, the text
// of shapes and the rulers. Every change goes through the undoable setters of the graphics
// and the document; each command is one undo step, named last.

#include "canvas/LBGraphicView.h"

#include "graphics/InspectorPalette.h"
#include "graphics/LBProcessState.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/RulerView.h"
#include "platform/ui/ScrollView.h"
#include "shapes/LBCurvedLine.h"
#include "shapes/LBImage.h"
#include "shapes/LBShape.h"

#include <QTimer>

#include <algorithm>

namespace {

// Tags of the menu items that distribute horizontally.
constexpr qint64 kHorizontalDistributeTagFirst = 12000;
constexpr qint64 kHorizontalDistributeTagLast = 12999;

// Room the rulers keep for markers and for an accessory view once they were first shown.
constexpr double kRulerMarkerThickness = 8.0;
constexpr double kRulerAccessoryThickness = 10.0;

// The rectangle alignment compares: a group member's group, else the graphic itself.
QRectF alignmentRect(const LBGraphic& graphic)
{
    return graphic.isGrouped() ? graphic.groupBounds() : graphic.bounds();
}

} // namespace

// The copy belongs to this view's document and keeps the original's zoom factor and image file
// paths. It is also placed against this view's visible page origin, so a graphic from another page
// or view lands here.
LBGraphicPtr LBGraphicView::copyForThisPage(const LBGraphic& original) const
{
    LBGraphicPtr copy = original.copy();
    copy->setDocument(document());
    copy->setZoomFactor(original.zoomFactor());
    copy->copyImageFilePathsFromGraphic(original);
    setVisiblePageOriginForGraphic(copy.get());
    return copy;
}

void LBGraphicView::removeGraphicFromPage(const LBGraphicPtr& graphic)
{
    // Observers hear of the removal before the graphic leaves the selection and the document.
    // Without a document, only the notice and the deselection happen.
    platform::NotificationCenter::defaultCenter().post(LBDeleteGraphicNotification, graphic.get());
    scheduleUpdateLayersView();
    deselectGraphic(graphic);
    if (LBDocument* doc = document())
        doc->removeGraphic(graphic, selectedLayerIndex(), _pageIndex);
}

void LBGraphicView::removeGraphicsFromPage(const QList<LBGraphicPtr>& graphics)
{
    // An empty list changes nothing and posts no notices. A single graphic takes the one-graphic
    // path, so it gets the same treatment as a lone removal.
    if (graphics.isEmpty())
        return;
    if (graphics.size() == 1) {
        removeGraphicFromPage(graphics.first());
        return;
    }
    for (const LBGraphicPtr& graphic : graphics)
        platform::NotificationCenter::defaultCenter().post(LBDeleteGraphicNotification,
                                                           graphic.get());
    scheduleUpdateLayersView();
    // One change of the selection, one removal: each in turn would tell the window of
    // every one, and move the graphics behind it in the layer.
    deselectGraphics2(withWholeGroups(graphics));
    if (LBDocument* doc = document())
        doc->removeGraphics(graphics, selectedLayerIndex(), _pageIndex);
}

// ==== Selection ===========================================================================

void LBGraphicView::selectAll(QObject* sender)
{
    Q_UNUSED(sender);
    // The action name is set before the empty-layer check, so it is set even when nothing gets
    // selected.
    setUndoActionName(QStringLiteral("Selection Change"));
    const LBDocument::Layer* layer = selectedLayer();
    if (!layer || layer->isEmpty())
        return;
    // Every graphic of the layer, each group whole, as one change of the selection: what
    // selecting them one by one would do, at the cost of as many graphics as there are.
    const LBDocument::Layer graphics = *layer;
    // An open crop ends when the layer holds any graphic besides the photo and its crop graphic,
    // unless `_keepCropOnSelection` is set. A layer holding only that pair leaves the crop open.
    if (_imageGraphicForCrop && !_keepCropOnSelection
        && std::any_of(graphics.cbegin(), graphics.cend(), [this](const LBGraphicPtr& graphic) {
               return graphic != _imageGraphicForCrop && graphic != _shapeGraphicForCrop;
           }))
        finishCroppingImage();
    if (_graphicsToRegroup && !_recropping) {
        // A pending regroup runs before selecting, on a copy of the pending list.
        const QList<LBGraphicPtr> pending = *_graphicsToRegroup;
        regroupGraphics(pending);
    }
    selectGraphics2(graphics);
    // When any graphic of the layer is grouped and the user default is on, the inspector is
    // switched to its group tools.
    if (std::any_of(graphics.cbegin(), graphics.cend(),
                    [](const LBGraphicPtr& graphic) { return graphic->isGrouped(); })
        && platform::UserDefaults::standardUserDefaults().boolForKey(
            QStringLiteral("Show Group HUD Window"))) {
        if (InspectorPalette* palette = LBProcessState::inspectorPalette())
            palette->forceSelectGroupTools(true);
    }
}

void LBGraphicView::deselectAll(QObject* sender)
{
    Q_UNUSED(sender);
    clearSelection();
}

// ==== Delete and duplicate ================================================================

void LBGraphicView::delete_(QObject* sender)
{
    Q_UNUSED(sender);
    if (!document())
        return;
    // While a photo is being cropped, Delete cancels the crop and deletes nothing.
    if (_imageGraphicForCrop) {
        cancelCrop();
        return;
    }
    if (_windowController && _windowController->bezierMode() && _editingBezierGraphic) {
        // The curve being drawn loses its last point, or goes when it has no line yet.
        const std::shared_ptr<LBCurvedLine> curve = _editingBezierGraphic;
        // Example: a curve with one control point is removed whole, and bezier mode ends. A curve
        // with four points keeps three.
        if (curve->numControlPoints() < 2) {
            removeGraphicFromPage(curve);
            setEditingBezierGraphic(nullptr);
            _windowController->setBezierMode(false);
            unsetCursor();
        } else {
            curve->removeControlPointOrModifierAtIndex(curve->numControlPoints() - 1);
        }
        setUndoActionName(QStringLiteral("Delete"));
        return;
    }

    std::optional<QList<LBGraphicPtr>> regroup;
    // The pending regroup is taken out and emptied for the length of the delete, then run at the
    // end on what it held.
    std::swap(regroup, _graphicsToRegroup);
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    QList<LBGraphicPtr> leaving;
    leaving.reserve(selection.size());
    for (const LBGraphicPtr& graphic : selection) {
        auto* curve = dynamic_cast<LBCurvedLine*>(graphic.get());
        // A curve with chosen control points loses only those points and stays on the page.
        if (curve && !curve->selectedControlPoints().isEmpty()) {
            const QList<qsizetype> points = curve->selectedControlPoints();
            // The removal runs from the end of the list backwards. For a list in rising order,
            // each removal leaves the indices still to come where they were.
            for (qsizetype i = points.size() - 1; i >= 0; --i)
                curve->removeControlPointOrModifierAtIndex(points.at(i));
            continue;
        }
        leaving.append(graphic);
    }
    // Whatever was not trimmed leaves in one removal. An empty list does nothing.
    removeGraphicsFromPage(leaving);
    // With an empty selection no undo name is set.
    if (!selection.isEmpty())
        setUndoActionName(QStringLiteral("Delete"));
    if (regroup)
        regroupGraphics(*regroup);
}

void LBGraphicView::duplicate(QObject* sender)
{
    Q_UNUSED(sender);
    LBDocument* doc = document();
    const LBDocument::Layer* layer = selectedLayer();
    if (!doc || !layer)
        return;
    // The sources come in their stacking order.
    const QList<LBGraphicPtr> sources = orderedSelectedGraphics();
    QList<LBGraphicPtr> copies;
    qsizetype first = -1;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const LBGraphicPtr& source = sources.at(i);
        const qsizetype index = layer->indexOf(source);
        // A source outside the selected layer gets no copy.
        if (index < 0)
            continue;
        if (first < 0)
            first = index;
        LBGraphicPtr copy = copyForThisPage(*source);
        // A member's group rectangle moves with it, so a duplicated group stays whole.
        copy->setBoundsNoOtherChanges(source->bounds().translated(5.0, 5.0));
        // Copies go in from the index of the first source found, one place further back for each
        // source after it. Example: sources at 2 and 5 give copies at 2 and 3.
        doc->insertGraphic(copy, first + i, selectedLayerIndex(), _pageIndex);
        copies.append(copy);
    }
    clearSelection();
    // Selection goes from the last copy to the first.
    for (qsizetype i = copies.size() - 1; i >= 0; --i)
        selectGraphic(copies.at(i));
    setUndoActionName(QStringLiteral("Duplicate"));
}

// ==== Stacking order ======================================================================

void LBGraphicView::moveSelectionInLayer(qint64 toIndex)
{
    // Index 0 is the front of the layer: bringToFront passes 0, and sendToBack passes the layer's
    // size.
    document()->moveGraphicsTogether(orderedSelectedGraphics(), toIndex, selectedLayerIndex(),
                                     _pageIndex);
}

void LBGraphicView::bringToFront(QObject* sender)
{
    Q_UNUSED(sender);
    if (!document() || !selectedLayer() || orderedSelectedGraphics().isEmpty())
        return;
    moveSelectionInLayer(0);
    setUndoActionName(QStringLiteral("Bring To Front"));
}

void LBGraphicView::sendToBack(QObject* sender)
{
    Q_UNUSED(sender);
    const LBDocument::Layer* layer = selectedLayer();
    if (!document() || !layer || orderedSelectedGraphics().isEmpty())
        return;
    moveSelectionInLayer(layer->size());
    setUndoActionName(QStringLiteral("Send To Back"));
}

void LBGraphicView::bringForward(QObject* sender)
{
    Q_UNUSED(sender);
    const LBDocument::Layer* layer = selectedLayer();
    const QList<LBGraphicPtr> selection = orderedSelectedGraphics();
    if (!document() || !layer || selection.isEmpty())
        return;
    // The frontmost selected graphic sets the step. Example: at index 3, the target is 2. If the
    // graphic at 2 is a group member, the target becomes its group parent's index, so the
    // selection passes the whole group.
    const qsizetype front = layer->indexOf(selection.first());
    qsizetype target = 0;
    // A selection already at index 0, or not found in the layer, gets target 0.
    if (front > 0) {
        target = front - 1;
        const LBGraphicPtr& before = layer->at(target);
        if (before->isGrouped()) {
            if (const LBGraphicPtr parent = groupParentOfGraphic(before.get(), true))
                target = layer->indexOf(parent);
        }
    }
    moveSelectionInLayer(target);
    setUndoActionName(QStringLiteral("Bring Forward"));
}

void LBGraphicView::sendBackward(QObject* sender)
{
    Q_UNUSED(sender);
    const LBDocument::Layer* layer = selectedLayer();
    const QList<LBGraphicPtr> selection = orderedSelectedGraphics();
    if (!document() || !layer || selection.isEmpty())
        return;
    const qsizetype back = layer->indexOf(selection.last());
    // A selection already at the back, or not found in the layer, goes to the back.
    qsizetype target = layer->size() - 1;
    if (back >= 0 && back < layer->size() - 1) {
        target = back + 1;
        const LBGraphicPtr& behind = layer->at(target);
        if (behind->isGrouped()) {
            if (const LBGraphicPtr parent = groupParentOfGraphic(behind.get(), true))
                target = layer->indexOf(parent) + parent->groupedChildrenCount();
        }
    }
    // The selection goes in before target + 1, capped at the layer's size. Example: in a layer of
    // 5, the back of the selection at 2 with an ungrouped neighbour at 3 gives target 3, so 4 is
    // passed.
    moveSelectionInLayer(std::min<qsizetype>(target + 1, layer->size()));
    setUndoActionName(QStringLiteral("Send Backward"));
}

// ==== Alignment and size ==================================================================

void LBGraphicView::alignSelection(double (*coordinate)(const QRectF&), bool horizontal,
                                   const QString& actionName)
{
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    // A single graphic has nothing to align with, so no undo name is set.
    if (selection.size() < 2)
        return;
    // The first selected graphic is the reference and does not move.
    const double reference = coordinate(alignmentRect(*selection.first()));
    for (qsizetype i = 1; i < selection.size(); ++i) {
        LBGraphic& graphic = *selection.at(i);
        // Example: reference left edge 10, graphic left edge 25. d is -15, so the graphic moves 15
        // to the left.
        const double d = reference - coordinate(alignmentRect(graphic));
        if (d == 0.0)
            continue;
        const QPointF delta = horizontal ? QPointF(d, 0.0) : QPointF(0.0, d);
        graphic.setBounds(graphic.bounds().translated(delta));
        if (graphic.isGrouped())
            graphic.setGroupBounds(graphic.groupBounds().translated(delta));
    }
    setUndoActionName(actionName);
}

void LBGraphicView::alignLeftEdges(QObject* sender)
{
    Q_UNUSED(sender);
    alignSelection([](const QRectF& r) { return r.x(); }, true, QStringLiteral("Align Left Edges"));
}

void LBGraphicView::alignRightEdges(QObject* sender)
{
    Q_UNUSED(sender);
    alignSelection([](const QRectF& r) { return r.x() + r.width(); }, true,
                   QStringLiteral("Align Right Edges"));
}

void LBGraphicView::alignTopEdges(QObject* sender)
{
    Q_UNUSED(sender);
    alignSelection([](const QRectF& r) { return r.y(); }, false, QStringLiteral("Align Top Edges"));
}

void LBGraphicView::alignBottomEdges(QObject* sender)
{
    Q_UNUSED(sender);
    alignSelection([](const QRectF& r) { return r.y() + r.height(); }, false,
                   QStringLiteral("Align Bottom Edges"));
}

void LBGraphicView::alignHorizontalCenters(QObject* sender)
{
    Q_UNUSED(sender);
    alignSelection([](const QRectF& r) { return r.x() + r.width() / 2.0; }, true,
                   QStringLiteral("Align Horizontal Centers"));
}

void LBGraphicView::alignVerticalCenters(QObject* sender)
{
    Q_UNUSED(sender);
    alignSelection([](const QRectF& r) { return r.y() + r.height() / 2.0; }, false,
                   QStringLiteral("Align Vertical Centers"));
}

void LBGraphicView::makeSameSize(bool width, const QString& actionName)
{
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    if (selection.size() < 2)
        return;
    // Every graphic's own bounds, group members too: the menu offers neither command for
    // groups, and the inspector's arrange tools size members one by one.
    const QSizeF reference = selection.first()->bounds().size();
    for (qsizetype i = 1; i < selection.size(); ++i) {
        LBGraphic& graphic = *selection.at(i);
        // Only one dimension changes, and `setWidth`/`setHeight` keep the top-left corner in
        // place.
        QRectF b = graphic.bounds();
        if (width && b.width() != reference.width())
            b.setWidth(reference.width());
        else if (!width && b.height() != reference.height())
            b.setHeight(reference.height());
        else
            continue;
        // Graphics already at the reference size are skipped without a setter call.
        graphic.setBounds(b);
    }
    setUndoActionName(actionName);
}

void LBGraphicView::makeSameWidth(QObject* sender)
{
    Q_UNUSED(sender);
    makeSameSize(true, QStringLiteral("Make Same Width"));
}

void LBGraphicView::makeSameHeight(QObject* sender)
{
    Q_UNUSED(sender);
    makeSameSize(false, QStringLiteral("Make Same Height"));
}

void LBGraphicView::makeNaturalSize(QObject* sender)
{
    Q_UNUSED(sender);
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    if (selection.isEmpty())
        return;
    for (const LBGraphicPtr& graphic : selection)
        graphic->makeNaturalSize();
    setUndoActionName(QStringLiteral("Make Natural Size"));
}

void LBGraphicView::distributeEvenly(QObject* sender)
{
    // Only a sender tag from 12000 to 12999 gives horizontal. No sender means tag 0, which gives
    // vertical.
    const qint64 tag = sender ? sender->property("tag").toLongLong() : 0;
    const bool horizontal =
        tag >= kHorizontalDistributeTagFirst && tag <= kHorizontalDistributeTagLast;
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    if (selection.isEmpty())
        return;
    const auto origin = [horizontal](const LBGraphic& g) {
        return horizontal ? g.bounds().x() : g.bounds().y();
    };
    const auto length = [horizontal](const LBGraphic& g) {
        return horizontal ? g.bounds().width() : g.bounds().height();
    };
    const qsizetype n = selection.size();
    // With fewer than three there is nothing between the outer two to space.
    if (n >= 3) {
        // Sorted by origin; equal origins keep the selection order.
        QList<LBGraphicPtr> sorted = selection;
        // The outer two graphics, by origin, stay put. Only the ones between them move.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&origin](const LBGraphicPtr& a, const LBGraphicPtr& b) {
                             return origin(*a) < origin(*b);
                         });
        const LBGraphic& first = *sorted.first();
        double free = origin(*sorted.last()) - (origin(first) + length(first));
        for (qsizetype i = 1; i < n - 1; ++i)
            free -= length(*sorted.at(i));
        // Example: graphics at x=0 (w 10), x=30 (w 20) and x=100 (w 10). The free space is 100 −
        // 10 − 20 = 70, so the gap is 35 and the middle one moves to x=45. That leaves 35 on each
        // side of it.
        const double gap = free / double(n - 1);
        double p = origin(first) + length(first);
        for (qsizetype i = 1; i < n - 1; ++i) {
            LBGraphic& graphic = *sorted.at(i);
            p += gap;
            QRectF b = graphic.bounds();
            horizontal ? b.moveLeft(p) : b.moveTop(p);
            graphic.setBounds(b);
            p += length(graphic);
        }
    }
    // Fewer than three graphics still get the undo name, though nothing moved.
    setUndoActionName(horizontal ? QStringLiteral("Distribute Horizontally")
                                 : QStringLiteral("Distribute Vertically"));
}

// ==== Locking =============================================================================

void LBGraphicView::lock(QObject* sender)
{
    Q_UNUSED(sender);
    for (const LBGraphicPtr& graphic : selectedGraphics(false))
        graphic->setLocked(true);
    // The selection is cleared after locking, so no locked graphic stays selected.
    clearSelection();
    setUndoActionName(QStringLiteral("Lock"));
}

void LBGraphicView::unlock(QObject* sender)
{
    Q_UNUSED(sender);
    bool cleared = false;
    // Graphics that are not locked are skipped. The selection is cleared once, at the first locked
    // graphic, so with no locked graphic it stays as it was.
    for (const LBGraphicPtr& graphic : selectedGraphics(true)) {
        if (!graphic->locked())
            continue;
        if (!cleared) {
            clearSelection();
            cleared = true;
        }
        graphic->setLocked(false);
        // Each freed graphic is added back to the selection.
        selectGraphic(graphic);
    }
    setUndoActionName(QStringLiteral("Unlock"));
}

// ==== Text of shapes ======================================================================

void LBGraphicView::addTextToShape(QObject* sender)
{
    Q_UNUSED(sender);
    for (const LBGraphicPtr& graphic : selectedGraphics(false)) {
        auto* shape = dynamic_cast<LBShape*>(graphic.get());
        // Non-shapes, and shapes that already carry text, are skipped.
        if (!shape || shape->isShapeWithText())
            continue;
        shape->addTextToShape();
        // Editing starts on each shape that got text.
        startEditingGraphic(graphic, nullptr, true);
    }
    clearSelection();
    setUndoActionName(QStringLiteral("Add Text to Shape"));
}

void LBGraphicView::removeTextFromShape(QObject* sender)
{
    Q_UNUSED(sender);
    for (const LBGraphicPtr& graphic : selectedGraphics(false)) {
        auto* shape = dynamic_cast<LBShape*>(graphic.get());
        // Only shapes that carry text lose it.
        if (shape && shape->isShapeWithText())
            shape->removeTextFromShape();
    }
    clearSelection();
    setUndoActionName(QStringLiteral("Remove Text From Shape"));
}

// ==== Rulers ==============================================================================

void LBGraphicView::toggleRuler(QObject* sender)
{
    Q_UNUSED(sender);
    platform::ScrollView* scrollView = enclosingScrollView();
    if (!scrollView)
        return;
    // Visible rulers are hidden, and nothing else changes.
    if (scrollView->rulersVisible()) {
        scrollView->setRulersVisible(false);
        return;
    }
    scrollView->setHasHorizontalRuler(true);
    scrollView->setHasVerticalRuler(true);
    // Both rulers get this view as their client each time they are shown.
    for (platform::RulerView* ruler :
         {scrollView->horizontalRulerView(), scrollView->verticalRulerView()})
        ruler->setClientView(this);
    // The room for markers and the accessory view is reserved only the first time; the flag keeps
    // it from being set again.
    if (!_gvFlags.initedRulers) {
        for (platform::RulerView* ruler :
             {scrollView->horizontalRulerView(), scrollView->verticalRulerView()}) {
            ruler->setReservedThicknessForMarkers(kRulerMarkerThickness);
            ruler->setReservedThicknessForAccessoryView(kRulerAccessoryThickness);
        }
        _gvFlags.initedRulers = 1;
    }
    scrollView->setRulersVisible(true);
    updateRulers();
}

bool LBGraphicView::rulerViewShouldMoveMarker(platform::RulerView*, const platform::RulerMarker&)
{
    // Any marker may move.
    return true;
}

double LBGraphicView::rulerViewWillMoveMarker(platform::RulerView*, const platform::RulerMarker&,
                                              double toLocation)
{
    // The marker goes where it was dragged, unchanged.
    return toLocation;
}

void LBGraphicView::rulerViewDidMoveMarker(platform::RulerView*, const platform::RulerMarker&)
{}

bool LBGraphicView::rulerViewShouldRemoveMarker(platform::RulerView*, const platform::RulerMarker&)
{
    // Markers can never be removed by dragging them off the ruler.
    return false;
}
