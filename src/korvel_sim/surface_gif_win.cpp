// The animation's pictures: the Surface's cells go into the GIF writer
// unchanged, as palette indices, and its bytes straight into the new file.
#include "korvel_sim/surface_gif_win.h"

#include <array>

#include "korvel_sim/gif_writer.h"
#include "korvel_sim/sim_options.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

// Every scale that the command line takes, the writer takes.
static_assert(SIM_SCALE_MAX == GIF_SCALE_MAX);

namespace {

GifAnimation Animation;

uint32_t ToFile(void* context, const uint8_t* bytes, size_t size)
{
    return WriteWholeFile(*static_cast<WholeFile*>(context), bytes, size);
}

// The writer refuses only what korvel-sim never hands it (a Surface too
// large, a cell outside the palette); the system's words for that are these.
DWORD Written(uint32_t result)
{
    return result == GIF_REFUSED ? ERROR_INVALID_DATA : result;
}

} // namespace

DWORD StartSurfaceGif(WholeFile& file, uint16_t delay, uint32_t scale)
{
    std::array<GifColor, PALETTE_MAX_ENTRIES> palette = {};
    for (int i = 0; i < PaletteEntryCount; ++i)
        palette[i] = {ColorTable[i].rgbRed, ColorTable[i].rgbGreen, ColorTable[i].rgbBlue};
    return Written(StartGif(Animation, SurfaceWidth, SurfaceHeight, static_cast<int32_t>(scale),
        palette.data(), PaletteEntryCount, delay, ToFile, &file));
}

DWORD AddSurfaceGifPicture()
{
    // GDI may still hold drawing for the Surface in its batch.
    GdiFlush();
    // A DIB section's rows are whole 32-bit words.
    const int32_t stride = (SurfaceWidth + 3) & ~3;
    return Written(AddGifPicture(Animation, Surface, stride));
}

DWORD FinishSurfaceGif(WholeFile& file)
{
    const DWORD error = Written(FinishGif(Animation));
    if (error == 0)
        return FinishWholeFile(file, true);
    AbandonWholeFile(file);
    return error;
}
