// The Surface as a PNG picture in the palette's colours, through the Windows
// Imaging Component: korvel-sim's --png.
#pragma once

// Creates (or empties) the picture file, so that a file that cannot be
// written is known before any frame runs. 0 done, 1 refused.
int OpenSurfacePng(const char* path);

// Encodes the Surface into the opened file as an 8-bit indexed PNG whose
// palette is the program's colour table, then closes the file. 0 done, 1
// failed.
int WriteSurfacePng();
