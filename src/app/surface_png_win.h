// The Surface as a PNG picture in the palette's colours, through the Windows
// Imaging Component: korvel-sim's --png. The picture file is replaced whole
// or not at all, so that a run that is stopped or fails leaves the old one.
#pragma once

#include <windows.h>

// Whether path can take the picture, known before any frame runs: a file
// already there must open for writing and deleting, and its folder must take
// a new file. Touches nothing. 0 yes, else the Windows error code.
DWORD CheckSurfacePngTarget(const char* path);

// Encodes the Surface as an 8-bit indexed PNG whose palette is the program's
// colour table, writes it to a temporary file in path's folder and, once it
// is there whole, puts it in path's place. On a failure the temporary file is
// removed and path is as it was. 0 done, else the Windows error code or the
// HRESULT.
DWORD WriteSurfacePng(const char* path);
