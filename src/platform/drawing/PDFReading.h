#pragma once

// PDF pictures come from outside: dropped, pasted, imported, or inside a document or kit.
// Damaged PDF data can keep poppler busy for minutes (its repair of a broken cross-reference
// table has no time limit and cannot be stopped from outside), or crash it, and a few
// kilobytes can hold a million strokes, which take a minute to draw each time the picture
// is shown. So a PDF picture is first read and drawn by a child process of the program,
// which is stopped when that takes longer than a few seconds; only data the child read and
// drew in time is then read here. Data that made the child fail is refused as damaged, and
// data that took too long is refused for the rest of the run. Each distinct PDF is read by a
// child once while its verdict is kept.

#include "platform/core/VeltrinPlatformExport.h"

#include <optional>

namespace platform {

// A program offers itself as that child by calling this first thing in main(), before
// anything else starts. Started as the child, it reads the PDF handed on its standard
// input, says what it found, and gives the exit code to return. Otherwise it gives nothing,
// and the PDF pictures of this process are read by children of this program from then on.
// A program that never calls it reads PDF pictures in its own process, each first on a
// thread of its own given the child's time limit: the drawing is stopped at the limit, and
// the data refused as a child's would be (a reading that passes it cannot be stopped, and is
// left to end on that thread).
VELTRIN_PLATFORM_EXPORT std::optional<int> servePDFReadingIfAsked(int argc, char** argv);

// For tests: how long the child may take to read and draw, in milliseconds (10,000 unless
// set).
VELTRIN_PLATFORM_EXPORT void setPDFReadingTimeLimit(int milliseconds);
// For tests: whether PDF pictures are read by children of the program, as once
// servePDFReadingIfAsked() has offered it, or in this process, as when it never has.
VELTRIN_PLATFORM_EXPORT void setPDFReadingInChildren(bool inChildren);

} // namespace platform
