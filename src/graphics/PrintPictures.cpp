#include "graphics/PrintPictures.h"

#include "graphics/LBProcessState.h"
#include "platform/drawing/Image.h"

namespace {

// Tests only: the budget in place of the default.
qint64 budgetForTesting = 0;

} // namespace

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

void PrintPictures::adopt(const std::shared_ptr<LBGraphic>& graphic)
{
    if (graphic && graphic->readsFillImageFromFile())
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
    const std::shared_ptr<LBGraphic> g = entry->graphic.lock();
    if (!g)
        return false;
    if (const qsizetype at = _held.indexOf(&graphic); at >= 0) {
        _held.move(at, _held.size() - 1);
        return true;
    }
    // Room made first for what the picture will take at the least, then for what it took.
    makeRoom(g->fillImageBytesNeeded());
    entry->screen = g->fillPictureState();
    g->readFillImageAgain();
    _held.append(&graphic);
    makeRoom(0);
    return true;
}

void PrintPictures::makeRoom(qint64 coming)
{
    qint64 bytes = coming;
    for (const LBGraphic* held : std::as_const(_held))
        bytes += bytesHeldBy(*held);
    while (!_held.isEmpty() && bytes > _budgetBytes && (coming > 0 || _held.size() > 1)) {
        bytes -= bytesHeldBy(*_held.first());
        letGo(_held.first());
    }
}

void PrintPictures::letGoAll()
{
    while (!_held.isEmpty())
        letGo(_held.first());
}

void PrintPictures::letGo(const LBGraphic* graphic)
{
    _held.removeOne(graphic);
    const auto entry = _adopted.find(graphic);
    if (entry == _adopted.end())
        return;
    if (const std::shared_ptr<LBGraphic> g = entry->graphic.lock())
        g->restoreFillPictureState(entry->screen);
    entry->screen = {};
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
