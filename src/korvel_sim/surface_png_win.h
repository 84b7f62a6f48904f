// The Surface as pictures in the palette's colours, through the Windows
// Imaging Component: korvel-sim's --png (a still PNG) and --gif (a looping
// animation). A picture file is replaced whole or not at all, so that a run
// that is stopped or fails leaves the old one.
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

// The animation is built in memory while the frames run and written as the
// PNG is, at the end. Each picture is the whole Surface in 8-bit indices with
// the colour table as the GIF's palette, each cell scale x scale pixels,
// shown for delay hundredths of a second, and the animation loops for ever.
// 0 done, else the HRESULT.
DWORD StartSurfaceGif(uint16_t delay, uint32_t scale);
// The Surface as it is now, as the next picture.
DWORD AddSurfaceGifPicture();
// Writes the animation into file as WriteSurfacePng writes its picture, or,
// with file null, drops it. Ends the animation either way.
DWORD FinishSurfaceGif(WholeFile* file);

// What the system's GIF encoder would not store (Wine's takes no metadata):
// the call that refused and its HRESULT, or a null call when it was stored.
// The pictures are right either way; a viewer then shows them at its own
// pace, and once.
struct GifRefusal {
    const char* call = nullptr;
    HRESULT result = S_OK;
};
extern GifRefusal GifDelayRefused;
extern GifRefusal GifLoopRefused;
