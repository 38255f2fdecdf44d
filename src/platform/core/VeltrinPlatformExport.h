#pragma once

// The platform library is a shared library whose symbols are hidden unless marked: the
// classes, functions and shared variables its users call carry VELTRIN_PLATFORM_EXPORT.
// Its own sources are compiled with VELTRIN_PLATFORM_LIBRARY defined, so the mark exports
// there and imports everywhere else.
//
// An inline function's static local, an inline variable or a template's static member
// defined in a header exists once per library or program that uses it unless it is
// exported: state meant to be one for the process (a registry, a cache, a counter) lives
// in a source file of the library, or its declaration carries the mark.

#include <QtGlobal>

#if defined(VELTRIN_PLATFORM_LIBRARY)
#define VELTRIN_PLATFORM_EXPORT Q_DECL_EXPORT
#else
#define VELTRIN_PLATFORM_EXPORT Q_DECL_IMPORT
#endif
