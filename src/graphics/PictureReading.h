#pragma once

// What reading a graphic's picture (from its file or from its dictionary) does with a PDF or
// EPS picture that is not prepared in this run (platform::Image::needsPreparation()):
// preparing it makes the reading thread wait for a child or gs, up to its time limit.
enum class PictureReading {
    // Prepared where it is read, only when asked for: for a reader off the window's thread
    // that may wait for it.
    PreparedHere,
    // Held as awaiting its preparation (platform::Image::awaitingPreparation()), with its
    // data, of the size it states or else of the graphic's own: the document the graphic is
    // in, or is placed in or read into, prepares it on a worker and reads it again. What
    // every reader gets unless it asks otherwise, so that no caller (a document opened, a
    // paste, a drop, a kit, the favourites, a graphic given a file) waits for a picture.
    LeftToTheDocument,
};
