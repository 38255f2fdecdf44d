#pragma once

// The fill pictures a print job reads at the print resolution, a few at a time. A document's
// graphics hold their pictures at the resolution the screen needs; a job needs them finer
// (four times the pixels at the usual settings), but only while it draws them. The job's
// document adopts the graphics whose pictures come from files; each is read at the print
// resolution when the job first draws it, and let go again, its screen picture put back,
// once the pictures read since take more than the budget: a sheet of many large photos
// costs the job a few of them at a time, not all. A picture is read from the bytes its
// graphic keeps of its file, which it shares. A picture drawn on every sheet, as a
// label's logo is, stays read as long as it is among the last the job drew.
//
// Owned by the document for the time of the job, on the window's thread; graphics find it
// through their document (GraphicDocument::printPictures()).

#include "graphics/LBGraphic.h"

#include <QHash>

#include <list>
#include <memory>
#include <optional>

class PrintPictures
{
public:
    // What the pictures read at the print resolution take together, beyond which the
    // least recently drawn are let go: room for a few photos the size of a page (a Letter
    // page at 300 dpi takes 32 MiB), while the largest picture read is held alone.
    static constexpr qint64 DefaultBudgetBytes = 128 * 1024 * 1024;

    explicit PrintPictures(qint64 budgetBytes = PrintPictures::budgetBytes());
    // Lets every picture go (letGoAll()).
    ~PrintPictures();
    PrintPictures(const PrintPictures&) = delete;
    PrintPictures& operator=(const PrintPictures&) = delete;

    // Takes the graphic among those whose fill picture the job reads at the print
    // resolution, when it reads its picture from a file; nothing is read yet.
    void adopt(const std::shared_ptr<LBGraphic>& graphic);
    bool adopts(const LBGraphic& graphic) const { return _adopted.contains(&graphic); }
    // The graphic is about to be drawn for the job (the process is printing at full
    // resolution): an adopted one gets its picture at the print resolution, read now
    // unless it holds it already, and the pictures drawn longest ago are let go while the
    // ones held take more than the budget (the graphic's own is kept whatever its size).
    // Whether the graphic is drawn from a picture of the job's.
    bool hold(const LBGraphic& graphic);
    // Puts back the screen picture of every graphic holding one of the job's.
    void letGoAll();

    // How many graphics hold a picture of the job's now.
    qsizetype heldCount() const { return qsizetype(_held.size()); }

    // The budget of the jobs set up from now on: DefaultBudgetBytes, unless a test set
    // another (setBudgetBytes(), 0 puts the default back).
    static qint64 budgetBytes();
    static void setBudgetBytes(qint64 bytes);

private:
    // The graphics holding a picture of the job's, the one drawn longest ago first.
    using HeldList = std::list<const LBGraphic*>;
    struct Entry
    {
        std::weak_ptr<LBGraphic> graphic;
        // The graphic's picture for the screen, while it holds the job's.
        LBGraphic::FillPictureState screen;
        // Its place in the held list, while it holds a picture of the job's.
        std::optional<HeldList::iterator> heldAt;
        // What its pictures took when last looked at, counted in _heldBytes.
        qint64 bytes = 0;
    };
    void letGo(Entry& entry);
    // Lets the pictures drawn longest ago go until those held and `coming` bytes more fit
    // the budget; the one drawn last stays when nothing is coming.
    void makeRoom(qint64 coming);
    // Looks again at what the graphic drawn last takes: its processed picture is built as
    // it is drawn, after it was held.
    void measureLastDrawn();
    void measure(Entry& entry);
    static qint64 bytesHeldBy(const LBGraphic& graphic);

    qint64 _budgetBytes;
    QHash<const LBGraphic*, Entry> _adopted;
    HeldList _held;
    // What the held pictures take together, as last looked at.
    qint64 _heldBytes = 0;
};
