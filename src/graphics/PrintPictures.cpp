/*
 * Keeps the graphics whose print-resolution fill pictures are read, in order of drawing, and puts
 * their screen pictures back once the bytes they take pass the budget. _adopted maps each
 * graphic's address to an Entry, whose heldAt iterator ties it to its node in _held. hold() moves
 * a graphic to the end of _held, or saves its screen state and reads its picture again before
 * adding it there. makeRoom() lets go from the front of _held until the budget fits. measure() and
 * letGo() keep _heldBytes equal to the sum of the held entries' bytes.
 */
#include "graphics/PrintPictures.h"

#include "graphics/LBProcessState.h"
#include "platform/drawing/Image.h"

namespace {

// Tests only: the budget in place of the default.
qint64 budgetForTesting = 0;

} // namespace

// A value of 0 or less gives the default: after setBudgetBytes(64 MiB) new jobs get 64 MiB, and
// after setBudgetBytes(0) they get 128 MiB again. A job keeps the budget it was constructed with.
qint64 PrintPictures::budgetBytes()
{
    return budgetForTesting > 0 ? budgetForTesting : DefaultBudgetBytes;
}

void PrintPictures::setBudgetBytes(qint64 bytes)
{
    budgetForTesting = bytes;
}

PrintPictures::PrintPictures(qint64 budgetBytes) : _budgetBytes(budgetBytes)
{}

PrintPictures::~PrintPictures()
{
    letGoAll();
}

// Only a weak_ptr is kept, so adopting does not keep the graphic alive. A second adopt of the same
// graphic leaves its entry, and any screen state saved in it, untouched.
void PrintPictures::adopt(const std::shared_ptr<LBGraphic>& graphic)
{
    // (A graphic adopted already may hold a picture of the job's.)
    if (graphic && graphic->readsFillImageFromFile() && !_adopted.contains(graphic.get()))
        _adopted.insert(graphic.get(), Entry{graphic, {}});
}

bool PrintPictures::hold(const LBGraphic& graphic)
{
    // (Between the sheets of a long export the window draws the same graphics for the
    // screen.)
    if (!LBProcessState::isPrinting() || !LBProcessState::useFullResolutionImages())
        return false;
    const auto entry = _adopted.find(&graphic);
    if (entry == _adopted.end())
        return false;
    // A graphic destroyed since it was adopted is drawn as it is, not from a picture of the job's.
    const std::shared_ptr<LBGraphic> g = entry->graphic.lock();
    if (!g)
        return false;
    // Before the budget is weighed, the graphic drawn before this one is measured again, since its
    // processed picture may have been built while it was drawn.
    measureLastDrawn();
    if (entry->heldAt) {
        // splice moves the node to the end without invalidating the iterator kept in heldAt, so
        // the graphic becomes the most recently drawn.
        _held.splice(_held.end(), _held, *entry->heldAt);
        return true;
    }
    // Room made first for what the picture will take at the least, then for what it took.
    makeRoom(g->fillImageBytesNeeded());
    // Saved before the picture is read again, so that letGo() can put the screen picture back.
    entry->screen = g->fillPictureState();
    g->readFillImageAgain();
    entry->heldAt = _held.insert(_held.end(), &graphic);
    entry->bytes = 0;
    // With bytes at 0, measure() adds the whole size to _heldBytes.
    measure(*entry);
    // The budget is checked again with the size actually read. With a budget of 128 MiB, 100 MiB
    // held and a new 40 MiB picture, 140 MiB is over, so the front graphics go until the total
    // fits or only the new one remains.
    makeRoom(0);
    return true;
}

void PrintPictures::makeRoom(qint64 coming)
{
    // With nothing coming, the loop stops at one held graphic, so the one just drawn stays
    // whatever its size.
    while (!_held.empty() && _heldBytes + coming > _budgetBytes
           && (coming > 0 || _held.size() > 1)) {
        const auto first = _adopted.find(_held.front());
        Q_ASSERT(first != _adopted.end());
        // Keeps the loop ending when asserts are compiled out: a node with no entry is dropped.
        if (first == _adopted.end()) {
            _held.pop_front();
            continue;
        }
        letGo(*first);
    }
}

void PrintPictures::letGoAll()
{
    measureLastDrawn();
    while (!_held.empty()) {
        const auto first = _adopted.find(_held.front());
        if (first == _adopted.end())
            _held.pop_front();
        else
            letGo(*first);
    }
    // Reset after the loop, because nodes without an entry are popped without their bytes being
    // subtracted.
    _heldBytes = 0;
}

void PrintPictures::letGo(Entry& entry)
{
    if (!entry.heldAt)
        return;
    _held.erase(*entry.heldAt);
    entry.heldAt.reset();
    _heldBytes -= entry.bytes;
    entry.bytes = 0;
    if (const std::shared_ptr<LBGraphic> g = entry.graphic.lock())
        g->restoreFillPictureState(entry.screen);
    entry.screen = {};
}

void PrintPictures::measureLastDrawn()
{
    if (_held.empty())
        return;
    if (const auto last = _adopted.find(_held.back()); last != _adopted.end())
        measure(*last);
}

void PrintPictures::measure(Entry& entry)
{
    const std::shared_ptr<LBGraphic> g = entry.graphic.lock();
    // A destroyed graphic counts as 0 bytes, so its old count is subtracted.
    const qint64 bytes = g ? bytesHeldBy(*g) : 0;
    _heldBytes += bytes - entry.bytes;
    entry.bytes = bytes;
}

qint64 PrintPictures::bytesHeldBy(const LBGraphic& graphic)
{
    const LBGraphic::ImagePtr picture = graphic.imageOfType(LBGraphic::FillImageType);
    const LBGraphic::ImagePtr processed = graphic.cachedImageOfType(LBGraphic::FillImageType);
    qint64 bytes = picture ? picture->bitmap().sizeInBytes() : 0;
    // (A plain picture's processed one shares its pixels.)
    if (processed && (!picture || processed->bitmap().cacheKey() != picture->bitmap().cacheKey()))
        bytes += processed->bitmap().sizeInBytes();
    return bytes;
}
