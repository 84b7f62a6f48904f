// The Surface as pictures in the palette's colours, through the Windows
// Imaging Component: korvel-sim's --png (a still PNG) and --gif (a looping
// animation). A picture file is replaced whole or not at all, so that a run
// that is stopped or fails leaves the old one.
#pragma once

#include <cstdint>
#include <windows.h>

// Whether path can take a picture, known before any frame runs: a file
// already there must open for writing and deleting, and its folder must take
// a new file. Touches nothing. 0 yes, else the Windows error code.
DWORD CheckSurfacePngTarget(const char* path);

// Encodes the Surface as an 8-bit indexed PNG whose palette is the program's
// colour table, each cell a square of scale x scale pixels, writes it to a
// temporary file in path's folder and, once it is there whole, puts it in
// path's place. On a failure the temporary file is removed and path is as it
// was. 0 done, else the Windows error code or the HRESULT.
DWORD WriteSurfacePng(const char* path, uint32_t scale);

// The animation is built in memory while the frames run and written as the
// PNG is, at the end. Each picture is the whole Surface in 8-bit indices with
// the colour table as the GIF's palette, each cell scale x scale pixels,
// shown for delay hundredths of a second, and the animation loops for ever.
// 0 done, else the HRESULT.
DWORD StartSurfaceGif(uint16_t delay, uint32_t scale);
// The Surface as it is now, as the next picture.
DWORD AddSurfaceGifPicture();
// Writes the animation to path as WriteSurfacePng writes its picture, or,
// with path null, drops it. Ends the animation either way.
DWORD FinishSurfaceGif(const char* path);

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
