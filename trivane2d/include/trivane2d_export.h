/// \file
/// Symbol export of the trivane2d shared library. The library builds with
/// hidden visibility; only what is marked with CLASS_DECLSPEC is part of its
/// interface. For users the macro expands to nothing.
#pragma once

#if defined(TRIVANE2D_BUILDING)
#define CLASS_DECLSPEC __attribute__((visibility("default")))
#else
#define CLASS_DECLSPEC
#endif
