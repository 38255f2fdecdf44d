#pragma once

// While one lives on a thread, a PDF or EPS picture a graphic reads there (from a file or
// from its dictionary) that is not prepared in this run is not prepared there, which would
// make that thread wait for a child or gs up to its time limit: the graphic holds it as
// awaiting its preparation (platform::Image::awaitingPreparation()), of the size it states
// or else of the graphic's own, and the document the graphic is placed in prepares it and
// reads it again. Made by what places graphics from outside the canvas's own editing (a
// paste, a drop, a kit, the favourites) on the window's thread.

class PicturesAwaitPreparation
{
public:
    PicturesAwaitPreparation();
    ~PicturesAwaitPreparation();
    PicturesAwaitPreparation(const PicturesAwaitPreparation&) = delete;
    PicturesAwaitPreparation& operator=(const PicturesAwaitPreparation&) = delete;
    // Whether one lives on the calling thread.
    static bool here();
};
