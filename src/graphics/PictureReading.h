#pragma once

// What reading a graphic's picture (from its file or from its dictionary) does with a PDF or
// EPS picture that is not prepared in this run (platform::Image::needsPreparation()):
// preparing it makes the reading thread wait for a child or gs, up to its time limit.
enum class PictureReading {
    // Prepared where it is read: for readers that may wait (off the window's thread, or
    // with the picture prepared before, as the canvas's own placing does).
    PreparedHere,
    // Held as awaiting its preparation (platform::Image::awaitingPreparation()), with its
    // data, of the size it states or else of the graphic's own: the document the graphic is
    // placed in, or read into, prepares it on a worker and reads it again. For graphics
    // read on the window's thread: a document opened, a paste, a drop, a kit, the
    // favourites.
    LeftToTheDocument,
};
