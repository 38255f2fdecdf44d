// The graphics tree: pages, layers and graphics, with the per-page layer lists and the
// undo of the graphic operations.

#include "document/LBDocument.h"

#include "document/DocumentWindowController.h"
#include "platform/core/FileNames.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Beep.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

#include <utility>

namespace {

// The name given to each layer that matchLayerListsToLayers adds when a page's name list is
// shorter than its layer list. insertLayerWithName takes its name from the caller instead.
const QString newLayerName = QStringLiteral("New Layer");

// Moves entry a of the list to index b: inserted before the entry at b + 1 when it moves
// down the list, before the entry at b when it moves up, then removed from its old place.
template <typename List>
void moveEntry(List& list, qint64 a, qint64 b)
{
    // Example with [A,B,C,D], a=0, b=2: insertAt is 3, giving [A,B,C,A,D]. removeAt is 0, giving
    // [B,C,A,D], so A ends at index 2. Moving up with a=3, b=1: D is inserted at 1, giving
    // [A,D,B,C,D], and removed at 4, giving [A,D,B,C].
    const qint64 insertAt = a < b ? b + 1 : b;
    // Moving up, the insertion lies before the old entry and pushes it one place further, so the
    // removal index shifts by one.
    const qint64 removeAt = a < b ? a : a + 1;
    // Copied by value, because the insert below may reallocate the list and leave a reference from
    // at() dangling.
    const auto entry = list.at(a);
    list.insert(insertAt, entry);
    list.removeAt(removeAt);
}

// Removes the entry at index when the list has one.
template <typename List>
void removeEntry(List& list, qint64 index)
{
    // An index past the end is ignored, because the per-page lists may be shorter than the page
    // list. Its only caller, removePageAtIndex, has already rejected negative indexes.
    if (index < list.size())
        list.removeAt(index);
}

// Pads the list with `filler` up to `count` entries and drops what lies past them.
template <typename List, typename T>
void fitList(List& list, qint64 count, const T& filler)
{
    // Padding comes before the resize because resize alone would default-construct the new
    // entries, for example false where visibility should default to true. Example: [x,y] with
    // count 4 and filler true gives [x,y,true,true]. With a smaller count, resize truncates
    // instead.
    while (list.size() < count)
        list.append(filler);
    list.resize(count);
}

} // namespace

// ==== Pages ==============================================================================

LBDocument::Page* LBDocument::graphicsOnPage(qint64 n)
{
    // Out of range, this returns null without beeping, unlike the setters below.
    return n >= 0 && n < numPages() ? &_documentGraphics[n] : nullptr;
}

LBDocument::Page& LBDocument::pageGraphics()
{
    // There is no range check. It relies on setPageIndex, insertPageWithGraphics and
    // removePageAtIndex keeping _pageIndex within [0, numPages()).
    return _documentGraphics[_pageIndex];
}

void LBDocument::setPageIndex(qint64 index, bool refreshLayersView)
{
    if (index < 0 || index >= numPages()) {
        platform::beep();
        return;
    }
    _pageIndex = index;
    // The notification is optional so that a caller switching pages only briefly can skip
    // rebuilding the layers view.
    if (refreshLayersView)
        platform::NotificationCenter::defaultCenter().post(LBUpdateLayersView);
}

void LBDocument::setGraphics(const Page& layers, qint64 onPage)
{
    if (onPage < 0 || onPage >= numPages()) {
        platform::beep();
        return;
    }
    // The caller may hand in the page itself, which the removals below change.
    const Page given = layers;
    // The page is made current because the two-argument removeGraphicAtIndex and insertGraphic act
    // on _pageIndex. Their undo closures record the page explicitly, so undo still reaches this
    // page after _pageIndex is restored.
    const qint64 previousPage = std::exchange(_pageIndex, onPage);
    Page& page = _documentGraphics[onPage];
    // Removal runs from the last layer and last index down, so the indexes still to be visited
    // stay valid. Layers are only emptied, never removed.
    for (qint64 l = page.size() - 1; l >= 0; --l) {
        for (qint64 i = page[l].size() - 1; i >= 0; --i)
            removeGraphicAtIndex(i, l);
    }
    // Layers are only ever added. If the given page has fewer layers than this one, the surplus
    // layers stay on the page, empty.
    while (page.size() < given.size())
        page.append(Layer());
    matchLayerListsToLayers(onPage);
    // Within each layer, graphics are inserted at increasing indexes, so each lands at its
    // position in the given page.
    for (qint64 l = given.size() - 1; l >= 0; --l) {
        for (qint64 i = 0; i < given[l].size(); ++i)
            insertGraphic(given[l][i], i, l);
    }
    _pageIndex = previousPage;
}

void LBDocument::addPageWithGraphics(const Page& layers, const QStringList& layerNames)
{
    // Passing numPages() is accepted, since insertPageWithGraphics allows atIndex to equal the
    // page count.
    insertPageWithGraphics(layers, layerNames, numPages());
}

void LBDocument::padPageLists(qint64 count)
{
    // qMax keeps these lists from ever shrinking here; they only grow to count. Added entries are
    // empty lists, and layer 0 is selected.
    fitList(_layerNames, qMax(count, _layerNames.size()), QStringList());
    fitList(_layerVisibility, qMax(count, _layerVisibility.size()), QList<bool>());
    fitList(_layerPrinting, qMax(count, _layerPrinting.size()), QList<bool>());
    fitList(_selectedLayers, qMax(count, _selectedLayers.size()), qint64(0));
}

void LBDocument::insertPageWithGraphics(const Page& layers, const QStringList& layerNames,
                                        qint64 atIndex)
{
    // atIndex may equal numPages(), which appends the page.
    if (atIndex < 0 || atIndex > numPages()) {
        platform::beep();
        return;
    }
    // The lists are padded first so that the inserts below land at the same index as the page. If
    // a list were shorter than atIndex, inserting there would be out of range.
    padPageLists(atIndex);
    _documentGraphics.insert(atIndex, layers);
    for (const Layer& layer : layers) {
        for (const LBGraphicPtr& graphic : layer)
            graphic->setDocument(this);
    }
    _layerNames.insert(atIndex, layerNames);
    // Each layer named by the caller starts visible and printing.
    _layerVisibility.insert(atIndex, QList<bool>(layerNames.size(), true));
    _layerPrinting.insert(atIndex, QList<bool>(layerNames.size(), true));
    _selectedLayers.insert(atIndex, 0);
    // If the name list and the layer count differ, this pads the lists with newLayerName and true,
    // or trims them, to the page's layer count.
    matchLayerListsToLayers(atIndex);
    // The current page stays the page it was.
    if (atIndex <= _pageIndex && numPages() > 1)
        ++_pageIndex;
}

void LBDocument::removePageAtIndex(qint64 index)
{
    // The last page can never be removed, because pageGraphics and layerCount index the current
    // page without checks.
    if (index < 0 || index >= numPages() || numPages() == 1) {
        platform::beep();
        return;
    }
    _documentGraphics.removeAt(index);
    removeEntry(_layerNames, index);
    removeEntry(_layerVisibility, index);
    removeEntry(_layerPrinting, index);
    removeEntry(_selectedLayers, index);
    // Example: with pages 0 to 3 and current page 2, removing page 1 makes the index 1, which is
    // still the same page. Removing page 3 while it is current leaves the index past the end, so
    // it drops to 2.
    if (index < _pageIndex || _pageIndex >= numPages())
        --_pageIndex;
}

void LBDocument::setPageCount(qint64 count)
{
    // Pages are removed from the end. Added pages take the current page's layer structure (names,
    // visibility, printing and selected layer) but no graphics.
    if (count < 1) {
        platform::beep();
        return;
    }
    // This loop ends because count is at least 1 and removePageAtIndex only refuses when one page
    // remains.
    while (numPages() > count)
        removePageAtIndex(numPages() - 1);
    if (numPages() >= count)
        return;

    // The lists are synced first so that the reads below find a real entry for each layer of the
    // current page.
    matchLayerListsToLayers(_pageIndex);
    const qint64 layers = layerCount();
    QStringList names;
    QList<bool> visibility;
    QList<bool> printing;
    for (qint64 i = 0; i < layers; ++i) {
        names.append(layerNameAtIndex(i));
        visibility.append(layerAtIndexIsVisible(i));
        printing.append(layerAtIndexWillPrint(i));
    }
    // This is read after the sync, which padded _selectedLayers to cover _pageIndex.
    const qint64 selected = _selectedLayers.at(_pageIndex);
    // The lists are padded to the existing page count so that each append below lines up with the
    // page appended beside it.
    padPageLists(numPages());
    while (numPages() < count) {
        // The new page gets the same number of layers, all empty.
        _documentGraphics.append(Page(layers, Layer()));
        _layerNames.append(names);
        _layerVisibility.append(visibility);
        _layerPrinting.append(printing);
        _selectedLayers.append(selected);
    }
}

// ==== Graphics ===========================================================================

LBDocument::Layer* LBDocument::layerOrBeep(qint64 layer, qint64 page)
{
    // The page is checked before the layer, so indexing the page list is in range. The returned
    // pointer stays valid only until the page or layer lists change.
    if (page < 0 || page >= numPages() || layer < 0 || layer >= _documentGraphics[page].size()) {
        platform::beep();
        return nullptr;
    }
    return &_documentGraphics[page][layer];
}

bool LBDocument::layerIndexIsValid(qint64 index) const
{
    // Checks against the current page's layers only.
    return index >= 0 && index < layerCount();
}

void LBDocument::insertGraphic(const LBGraphicPtr& graphic, qint64 atIndex, qint64 onLayer,
                               qint64 onPage)
{
    Layer* layer = layerOrBeep(onLayer, onPage);
    if (!layer)
        return;
    // Passing the layer's size appends. A null graphic is refused before any change is made.
    if (!graphic || atIndex < 0 || atIndex > layer->size()) {
        platform::beep();
        return;
    }
    layer->insert(atIndex, graphic);
    graphic->setDocument(this);
    graphicEnteredPage(*graphic, onPage);
    // A picture placed awaiting its preparation (a paste, a kit, the favourites) is
    // prepared as those of the document's own are.
    preparePicturesOfGraphic(*graphic);
    invalidateGraphic(graphic.get());
    // The undo captures the index, not the graphic, so it depends on the layer being as it was
    // when undone. removeGraphicAtIndex registers the re-insert in turn.
    registerUndo(
        [this, atIndex, onLayer, onPage] { removeGraphicAtIndex(atIndex, onLayer, onPage); });
}

void LBDocument::insertGraphic(const LBGraphicPtr& graphic, qint64 atIndex, qint64 onLayer)
{
    insertGraphic(graphic, atIndex, onLayer, _pageIndex);
}

void LBDocument::insertGraphics(const Layer& graphics, qint64 atIndex, qint64 onLayer,
                                qint64 onPage)
{
    Layer* layer = layerOrBeep(onLayer, onPage);
    if (!layer)
        return;
    // Everything is checked before any change, so one null entry rejects the whole batch.
    if (atIndex < 0 || atIndex > layer->size()
        || std::any_of(graphics.cbegin(), graphics.cend(),
                       [](const LBGraphicPtr& graphic) { return !graphic; })) {
        platform::beep();
        return;
    }
    // An empty batch changes nothing and registers no undo.
    if (graphics.isEmpty())
        return;
    // The layer made again around them: inserting each in turn would move the graphics
    // behind them once for every one.
    Layer joined;
    // Example: layer [A,B] with atIndex 1 and graphics [X,Y] gives [A,X,Y,B].
    joined.reserve(layer->size() + graphics.size());
    joined.append(layer->mid(0, atIndex));
    joined.append(graphics);
    joined.append(layer->mid(atIndex));
    *layer = std::move(joined);
    graphicsBroughtIn(graphics, onPage);
    // The count is captured so that the undo removes exactly the contiguous run that was inserted.
    const qint64 count = graphics.size();
    registerUndo([this, atIndex, count, onLayer, onPage] {
        removeGraphicsAtIndex(atIndex, count, onLayer, onPage);
    });
}

void LBDocument::graphicsBroughtIn(const Layer& graphics, qint64 onPage)
{
    // These are the same per-graphic steps as the single insertGraphic, shared by insertGraphics
    // and insertGraphicsAtIndexes.
    for (const LBGraphicPtr& graphic : graphics) {
        graphic->setDocument(this);
        graphicEnteredPage(*graphic, onPage);
        preparePicturesOfGraphic(*graphic);
        invalidateGraphic(graphic.get());
    }
}

void LBDocument::removeGraphicsAtIndex(qint64 index, qint64 count, qint64 onLayer, qint64 onPage)
{
    Layer* layer = layerOrBeep(onLayer, onPage);
    if (!layer)
        return;
    // A count of 0 is accepted. It removes nothing but still goes through graphicsTakenOut.
    if (index < 0 || count < 0 || index + count > layer->size()) {
        platform::beep();
        return;
    }
    // The graphics are copied before removal so that the undo can put back the same run at the
    // same index.
    const Layer removed = layer->mid(index, count);
    layer->remove(index, count);
    graphicsTakenOut(removed, [this, removed, index, onLayer, onPage] {
        insertGraphics(removed, index, onLayer, onPage);
    });
}

void LBDocument::graphicsTakenOut(const Layer& removed, std::function<void()> undo)
{
    // Gone all together: a file only they used is no one's.
    pruneImageFileBookkeeping(removed);
    for (const LBGraphicPtr& graphic : removed)
        invalidateGraphic(graphic.get());
    registerUndo(std::move(undo));
    // Leaves bezier mode, if the window is in it, whenever graphics are taken out.
    if (DocumentWindowController* controller = windowController();
        controller && controller->bezierMode())
        controller->setBezierMode(false);
}

void LBDocument::removeGraphics(const QList<LBGraphicPtr>& graphics, qint64 onLayer, qint64 onPage)
{
    Layer* layer = layerOrBeep(onLayer, onPage);
    if (!layer)
        return;
    // Graphics are matched by pointer identity. Null entries, and graphics not on this layer, are
    // ignored.
    QSet<const LBGraphic*> leaving;
    leaving.reserve(graphics.size());
    for (const LBGraphicPtr& graphic : graphics) {
        if (graphic)
            leaving.insert(graphic.get());
    }
    // The layer made again without them: removing each in turn would move the graphics
    // behind it once for every one.
    Layer kept;
    kept.reserve(layer->size());
    Layer removed;
    QList<qint64> indexes;
    for (qsizetype i = 0; i < layer->size(); ++i) {
        const LBGraphicPtr& graphic = layer->at(i);
        if (leaving.contains(graphic.get())) {
            removed.append(graphic);
            // The indexes are the original positions, recorded in ascending order, which
            // insertGraphicsAtIndexes needs for its undo.
            indexes.append(i);
        } else {
            kept.append(graphic);
        }
    }
    // If none were on the layer, the layer is left alone and no undo is registered.
    if (removed.isEmpty())
        return;
    *layer = std::move(kept);
    graphicsTakenOut(removed, [this, removed, indexes, onLayer, onPage] {
        insertGraphicsAtIndexes(removed, indexes, onLayer, onPage);
    });
}

void LBDocument::insertGraphicsAtIndexes(const Layer& graphics, const QList<qint64>& indexes,
                                         qint64 onLayer, qint64 onPage)
{
    Layer* layer = layerOrBeep(onLayer, onPage);
    if (!layer)
        return;
    // Ascending, each within the layer as it grows, no graphic missing.
    bool valid = graphics.size() == indexes.size();
    for (qsizetype k = 0; valid && k < indexes.size(); ++k) {
        // Indexes are final positions in the grown layer. Example: a layer of 2 with indexes
        // [0,2,4] for three graphics passes, since at k=2, 4-2=2 is within the size. The result
        // has 5 entries.
        valid = graphics.at(k) && indexes.at(k) >= k && indexes.at(k) - k <= layer->size()
                && (k == 0 || indexes.at(k) > indexes.at(k - 1));
    }
    if (!valid) {
        platform::beep();
        return;
    }
    if (graphics.isEmpty())
        return;
    Layer joined;
    joined.reserve(layer->size() + graphics.size());
    qsizetype from = 0;
    for (qsizetype k = 0; k < graphics.size(); ++k) {
        // Old graphics are copied until the next target index is reached. Example: [A,B] with
        // [X,Y] at [1,3] gives [A], then [A,X], then [A,X,B], then [A,X,B,Y].
        while (joined.size() < indexes.at(k))
            joined.append(layer->at(from++));
        joined.append(graphics.at(k));
    }
    // Old graphics past the last target index follow in order.
    while (from < layer->size())
        joined.append(layer->at(from++));
    *layer = std::move(joined);
    graphicsBroughtIn(graphics, onPage);
    // The undo removes the same graphics by identity, and removeGraphics records their indexes
    // again for the redo.
    registerUndo([this, graphics, onLayer, onPage] { removeGraphics(graphics, onLayer, onPage); });
}

void LBDocument::removeGraphicAtIndex(qint64 index, qint64 onLayer, qint64 onPage)
{
    Layer* layer = layerOrBeep(onLayer, onPage);
    if (!layer)
        return;
    if (index < 0 || index >= layer->size()) {
        platform::beep();
        return;
    }
    const LBGraphicPtr graphic = layer->takeAt(index);
    // The undo puts the same graphic object back at the index it was taken from.
    graphicsTakenOut({graphic}, [this, graphic, index, onLayer, onPage] {
        insertGraphic(graphic, index, onLayer, onPage);
    });
}

void LBDocument::removeGraphicAtIndex(qint64 index, qint64 onLayer)
{
    removeGraphicAtIndex(index, onLayer, _pageIndex);
}

void LBDocument::pruneImageFileBookkeeping(const Layer& removed)
{
    // _newImageFilePaths and _originalImageFilePaths are parallel lists, matched here by file name
    // rather than by full path.
    const std::array<qint64, 3> types{LBGraphic::FillImageType, LBGraphic::ObjectMaskType,
                                      LBGraphic::ExternalMaskType};
    // How many entries of each name may go: one for each picture of a removed graphic.
    QHash<QString, qsizetype> names;
    for (const LBGraphicPtr& graphic : removed) {
        for (qint64 type : types) {
            const QString path = graphic->imageFilePathOfType(type);
            if (!path.isEmpty())
                ++names[platform::fileNameOfPath(path)];
        }
    }
    // Graphics without a picture file need no pruning.
    if (names.isEmpty())
        return;
    // Which of their files the graphics left in the document still use.
    QSet<QString> used;
    // The removed graphics are already gone from their layers, so any use found here belongs to a
    // graphic that stays.
    for (const Page& page : std::as_const(_documentGraphics)) {
        for (const Layer& layer : page) {
            for (const LBGraphicPtr& graphic : layer) {
                for (qint64 type : types) {
                    const QString path = graphic->imageFilePathOfType(type);
                    if (path.isEmpty())
                        continue;
                    const QString name = platform::fileNameOfPath(path);
                    if (names.contains(name))
                        used.insert(name);
                }
            }
        }
    }
    // As for each graphic in turn: the first entries of a name no graphic uses go.
    QStringList newPaths;
    QStringList originalPaths;
    for (qsizetype entry = 0; entry < _newImageFilePaths.size(); ++entry) {
        const QString name = platform::fileNameOfPath(_newImageFilePaths[entry]);
        // Only as many entries per name as the removed graphics had are candidates. Example: two
        // removed graphics use a.png and three entries name it. The first two entries are
        // candidates and the third is always kept. A used name keeps its candidates too, though
        // each still uses up one count.
        if (auto left = names.find(name); left != names.end() && *left > 0) {
            --*left;
            if (!used.contains(name)) {
                // The name it was placed as outlives the entry: Redo puts the graphic back.
                _pictureNames.insert(name,
                                     platform::fileNameOfPath(_originalImageFilePaths[entry]));
                continue;
            }
        }
        newPaths.append(_newImageFilePaths[entry]);
        // value() gives an empty string if the original list is shorter, keeping the two lists
        // parallel.
        originalPaths.append(_originalImageFilePaths.value(entry));
    }
    _newImageFilePaths = std::move(newPaths);
    _originalImageFilePaths = std::move(originalPaths);
}

void LBDocument::removeGraphic(const LBGraphicPtr& graphic, qint64 onLayer, qint64 onPage)
{
    Layer* layer = layerOrBeep(onLayer, onPage);
    if (!layer)
        return;
    const qint64 index = layer->indexOf(graphic);
    // A graphic not on the layer is ignored without a beep; only a bad layer or page beeps.
    if (index >= 0)
        removeGraphicAtIndex(index, onLayer, onPage);
}

void LBDocument::removeGraphic(const LBGraphicPtr& graphic, qint64 onLayer)
{
    removeGraphic(graphic, onLayer, _pageIndex);
}

void LBDocument::moveGraphic(const LBGraphicPtr& graphic, qint64 toIndex, qint64 onLayer,
                             qint64 onPage)
{
    Layer* layer = layerOrBeep(onLayer, onPage);
    if (!layer)
        return;
    const qint64 from = layer->indexOf(graphic);
    if (from < 0)
        return;
    // toIndex counts positions before the removal, so the layer's size moves the graphic to the
    // end.
    if (toIndex < 0 || toIndex > layer->size()) {
        platform::beep();
        return;
    }
    if (from == toIndex)
        return;
    // Example: [A,B,C,D], moving D from 3 to 1. After removal the layer is [A,B,C], and D is
    // inserted at 1, giving [A,D,B,C]. back is 4. The undo then moves D from 1 to 4, which puts it
    // at 3 after its removal. Moving A from 0 to 3 gives [B,C,A,D], and back 0 restores it.
    const qint64 back = from > toIndex ? from + 1 : from;
    // The undo is registered before the layer changes. Only captured values are used, so the order
    // does not matter to it.
    registerUndo(
        [this, graphic, back, onLayer, onPage] { moveGraphic(graphic, back, onLayer, onPage); });
    layer->removeAt(from);
    layer->insert(from < toIndex ? toIndex - 1 : toIndex, graphic);
    invalidateGraphic(graphic.get());
}

void LBDocument::moveGraphicsTogether(const QList<LBGraphicPtr>& graphics, qint64 toIndex,
                                      qint64 onLayer, qint64 onPage)
{
    Layer* layer = layerOrBeep(onLayer, onPage);
    if (!layer)
        return;
    if (toIndex < 0 || toIndex > layer->size()) {
        platform::beep();
        return;
    }
    QSet<const LBGraphic*> moving;
    moving.reserve(graphics.size());
    for (const LBGraphicPtr& graphic : graphics)
        moving.insert(graphic.get());
    // The others in their order, and where among them the moved ones go.
    Layer order;
    order.reserve(layer->size());
    QSet<const LBGraphic*> present;
    // at is the position in the reduced order of the first remaining graphic that stood at or
    // after toIndex. The block goes before it.
    qsizetype at = -1;
    for (qsizetype i = 0; i < layer->size(); ++i) {
        const LBGraphicPtr& graphic = layer->at(i);
        if (moving.contains(graphic.get())) {
            present.insert(graphic.get());
            continue;
        }
        if (at < 0 && i >= toIndex)
            at = order.size();
        order.append(graphic);
    }
    if (present.isEmpty())
        return;
    // If no remaining graphic stood at or after toIndex, the block goes at the end.
    if (at < 0)
        at = order.size();
    Layer block;
    block.reserve(present.size());
    // The block follows the order of the list passed in, not the layer's order. remove() succeeds
    // only once per graphic, so duplicates are placed once and graphics absent from the layer are
    // skipped.
    for (const LBGraphicPtr& graphic : graphics) {
        if (present.remove(graphic.get()))
            block.append(graphic);
    }
    // Null slots are opened and then overwritten with the block.
    order.insert(at, block.size(), LBGraphicPtr());
    std::copy(block.cbegin(), block.cend(), order.begin() + at);
    // The whole move goes through setLayerOrder, so it becomes one undo step.
    setLayerOrder(std::move(order), onLayer, onPage);
}

void LBDocument::setLayerOrder(Layer order, qint64 onLayer, qint64 onPage)
{
    Layer* layer = layerOrBeep(onLayer, onPage);
    // A list of a different size, or the current order itself, changes nothing and registers no
    // undo.
    if (!layer || order.size() != layer->size() || order == *layer)
        return;
    QSet<const LBGraphic*> unplaced;
    unplaced.reserve(layer->size());
    for (const LBGraphicPtr& graphic : std::as_const(*layer))
        unplaced.insert(graphic.get());
    for (const LBGraphicPtr& graphic : std::as_const(order)) {
        // remove() fails for a graphic not on the layer or one listed twice. So only a reordering
        // of exactly the current graphics is applied.
        if (!unplaced.remove(graphic.get()))
            return;
    }
    Layer before = std::exchange(*layer, std::move(order));
    // Only graphics whose slot changed are invalidated.
    for (qsizetype i = 0; i < layer->size(); ++i) {
        if (layer->at(i) != before.at(i))
            invalidateGraphic(layer->at(i).get());
    }
    // The undo calls setLayerOrder with the old order, which registers the reverse order in turn.
    registerUndo([this, before = std::move(before), onLayer, onPage]() mutable {
        setLayerOrder(std::move(before), onLayer, onPage);
    });
}

void LBDocument::moveGraphic(const LBGraphicPtr& graphic, qint64 toIndex, qint64 onLayer)
{
    moveGraphic(graphic, toIndex, onLayer, _pageIndex);
}

qint64 LBDocument::indexOfGraphic(const LBGraphicPtr& graphic, qint64 onLayer)
{
    const Layer* layer = layerOrBeep(onLayer, _pageIndex);
    // -1 means the layer is bad (after a beep) or the graphic is not on it.
    return layer ? layer->indexOf(graphic) : -1;
}

qint64 LBDocument::numGraphicsOnLayer(qint64 layer)
{
    const Layer* graphics = layerOrBeep(layer, _pageIndex);
    return graphics ? graphics->size() : 0;
}

void LBDocument::moveGraphics(const QList<LBGraphicPtr>* graphics, qint64 fromLayer, qint64 toLayer)
{
    if (!layerIndexIsValid(fromLayer) || !layerIndexIsValid(toLayer)) {
        platform::beep();
        return;
    }
    if (fromLayer == toLayer)
        return;
    // A null list moves every graphic. Going from last to first, with each inserted at index 0 of
    // the target, keeps their relative order on top of the target's graphics. Removing from the
    // end keeps the lower indexes valid. Each step registers its own undo.
    for (qint64 i = pageGraphics()[fromLayer].size() - 1; i >= 0; --i) {
        const LBGraphicPtr graphic = pageGraphics()[fromLayer][i];
        if (graphics && !graphics->contains(graphic))
            continue;
        insertGraphic(graphic, 0, toLayer);
        removeGraphicAtIndex(i, fromLayer);
    }
}

void LBDocument::deleteGraphicsOnLayer(qint64 layer)
{
    if (!layerIndexIsValid(layer)) {
        platform::beep();
        return;
    }
    // Removal from the end keeps the lower indexes valid. Each graphic is a separate undo step.
    for (qint64 i = pageGraphics()[layer].size() - 1; i >= 0; --i)
        removeGraphicAtIndex(i, layer);
}

// ==== Layers =============================================================================

void LBDocument::matchLayerListsToLayers(qint64 page)
{
    // A bad page is ignored silently, without a beep.
    if (page < 0 || page >= numPages())
        return;
    // Guarantees the page has an entry in every per-page list before that entry is fitted below.
    padPageLists(page + 1);
    const qint64 layers = _documentGraphics[page].size();
    fitList(_layerNames[page], layers, newLayerName);
    fitList(_layerVisibility[page], layers, true);
    fitList(_layerPrinting[page], layers, true);
}

qint64 LBDocument::layerCount() const
{
    // No range check; this relies on _pageIndex being valid.
    return _documentGraphics[_pageIndex].size();
}

QString LBDocument::layerNameAtIndex(qint64 index) const
{
    // Read-only: it doesn't pad the lists, so an out-of-range page or index returns an empty
    // string.
    if (_pageIndex >= _layerNames.size() || index < 0 || index >= _layerNames[_pageIndex].size())
        return QStringLiteral("");
    return _layerNames[_pageIndex][index];
}

bool LBDocument::storingLayerIndexIsValid(qint64 index)
{
    // The writers below call this before indexing their per-page entries with [], which are in
    // range only after the padding.
    if (!layerIndexIsValid(index)) {
        platform::beep();
        return false;
    }
    matchLayerListsToLayers(_pageIndex);
    return true;
}

void LBDocument::replaceLayerNameAtIndex(qint64 index, const QString& withName)
{
    if (!storingLayerIndexIsValid(index))
        return;
    QString& name = _layerNames[_pageIndex][index];
    // The old name is captured by value before it is overwritten.
    registerUndo([this, index, old = name] { replaceLayerNameAtIndex(index, old); });
    name = withName;
}

qint64 LBDocument::selectedLayerIndex() const
{
    // Returns 0 when the current page has no entry yet.
    if (_pageIndex >= _selectedLayers.size()) {
        platform::beep();
        return 0;
    }
    return _selectedLayers[_pageIndex];
}

void LBDocument::selectLayerAtIndex(qint64 index)
{
    if (!storingLayerIndexIsValid(index))
        return;
    qint64& selected = _selectedLayers[_pageIndex];
    // The previous selection is captured before it changes, so undo reselects it through the same
    // checks.
    registerUndo([this, old = selected] { selectLayerAtIndex(old); });
    selected = index;
    platform::NotificationCenter::defaultCenter().post(LBStopEditingTextDuringDrag, this);
}

bool LBDocument::layerAtIndexIsVisible(qint64 index)
{
    matchLayerListsToLayers(_pageIndex);
    // Unlike the overload taking a page, this pads the lists first. An invalid index counts as
    // visible.
    return layerIndexIsValid(index) ? _layerVisibility[_pageIndex][index] : true;
}

bool LBDocument::layerAtIndexWillPrint(qint64 index)
{
    matchLayerListsToLayers(_pageIndex);
    // As with visibility, the lists are padded first and an invalid index counts as printing.
    return layerIndexIsValid(index) ? _layerPrinting[_pageIndex][index] : true;
}

void LBDocument::showLayerAtIndex(qint64 index, bool show)
{
    if (!storingLayerIndexIsValid(index))
        return;
    // No undo is registered for visibility, unlike printing. The views are redrawn instead.
    _layerVisibility[_pageIndex][index] = show;
    postRedrawGraphicViews();
}

void LBDocument::printLayerAtIndex(qint64 index, bool print)
{
    if (!storingLayerIndexIsValid(index))
        return;
    bool& flag = _layerPrinting[_pageIndex][index];
    registerUndo([this, index, old = flag] { printLayerAtIndex(index, old); });
    flag = print;
}

void LBDocument::insertLayerWithName(const QString& name, qint64 atIndex)
{
    // atIndex may equal layerCount(), which appends the layer.
    if (atIndex < 0 || atIndex > layerCount()) {
        platform::beep();
        return;
    }
    // The lists are synced first so that the inserts below line up with the new layer.
    matchLayerListsToLayers(_pageIndex);
    pageGraphics().insert(atIndex, Layer());
    _layerNames[_pageIndex].insert(atIndex, name);
    _layerVisibility[_pageIndex].insert(atIndex, true);
    _layerPrinting[_pageIndex].insert(atIndex, true);
}

void LBDocument::deleteLayerAtIndex(qint64 index)
{
    if (!storingLayerIndexIsValid(index))
        return;
    // The layer's graphics go with it. Neither this nor insertLayerWithName registers an undo.
    pageGraphics().removeAt(index);
    _layerNames[_pageIndex].removeAt(index);
    _layerVisibility[_pageIndex].removeAt(index);
    _layerPrinting[_pageIndex].removeAt(index);
}

void LBDocument::duplicateLayerAtIndex(qint64 index)
{
    if (!layerIndexIsValid(index)) {
        platform::beep();
        return;
    }
    insertLayerWithName(layerNameAtIndex(index), index + 1);
    // This snapshot of the originals is taken after the insert at index + 1, which leaves index
    // unchanged.
    const Layer originals = pageGraphics()[index];
    // Copies are inserted last to first at index 0, so they keep the originals' order.
    for (qint64 i = originals.size() - 1; i >= 0; --i) {
        const LBGraphic& original = *originals[i];
        const LBGraphicPtr copy = original.copy();
        copy->setDocument(this);
        // The copy is given the original's zoom, picture paths and page origin explicitly.
        copy->setZoomFactor(original.zoomFactor());
        copy->copyImageFilePathsFromGraphic(original);
        copy->setVisiblePageOrigin(original.visiblePageOrigin());
        insertGraphic(copy, 0, index + 1);
    }
}

void LBDocument::moveLayerAtIndex(qint64 index, qint64 toIndex)
{
    // toIndex is the layer's final index, so both must be existing layers.
    if (!layerIndexIsValid(index) || !layerIndexIsValid(toIndex)) {
        platform::beep();
        return;
    }
    if (index == toIndex)
        return;
    matchLayerListsToLayers(_pageIndex);
    // The same move is applied to the graphics and to the three per-page lists, keeping them
    // aligned.
    moveEntry(pageGraphics(), index, toIndex);
    moveEntry(_layerNames[_pageIndex], index, toIndex);
    moveEntry(_layerVisibility[_pageIndex], index, toIndex);
    moveEntry(_layerPrinting[_pageIndex], index, toIndex);
}
