#pragma once

// A document's "Contents.quarnd" of this size or more (a large merge's records) is read a
// piece at a time on a worker thread, its records straight into the record list, while a
// progress sheet with Cancel shows on the window the Open command came from (a small
// window of its own when none). Cancel fails the reading with an error of
// platform::CancelledErrorDomain, the document left as it was.

#include <QtGlobal>

inline constexpr qint64 ContentsReadInPiecesBytes = 2'000'000;
