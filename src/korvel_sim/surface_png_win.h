// korvel-sim's picture files, and the Surface as its --png: a still PNG in
// the palette's colours, through the Windows Imaging Component. A picture
// file (the PNG or the --gif animation) is replaced whole or not at all, so
// that a run that is stopped or fails leaves the old one.
#pragma once

#include <cstdint>
#include <windows.h>

#include "files/whole_file_win.h"

// Starts a picture file: the new file beside the file that path (UTF-8)
// leads to is made and kept open from before the first frame to the end, so
// that a long run knows at once whether its picture can be put in place: a
// file already there must open for writing and deleting, held by no other
// program, and the folder must take the new file. 0 yes, else the Windows
// error code, with the refusal in file.
DWORD StartSurfacePicture(const char* path, WholeFile& file);

// Encodes the Surface as an 8-bit indexed PNG whose palette is the program's
// colour table, each cell a square of scale x scale pixels, into file and,
// once it is there whole, puts it in its target's place. On a failure before
// that last step the new file is removed and the target is as it was; when
// the last step fails, the finished picture is kept and named in file.kept.
// 0 done, else the Windows error code or the HRESULT.
DWORD WriteSurfacePng(WholeFile& file, uint32_t scale);
