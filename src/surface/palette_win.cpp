// The palette builder and the colour references that name palette indices.
#include "surface/palette_win.h"

#include <cstdlib>

#include "surface/surface_win.h"
#include "wing/wing_win.h"

// A build is BeginPalette, one AddPaletteColor per colour, then EndPalette, which makes the GDI
// palette and loads the same colours into SurfaceDC. During a build PaletteEntryCount is the next
// free index; afterwards it is the palette's size. PaletteColor reads the program's own table, so
// it needs no GDI call.
int PaletteEntryCount = 0;
LOGPALETTE* PaletteBuilder = nullptr;
RGBQUAD* ColorTable = nullptr;
HPALETTE AppPalette = nullptr;

namespace {
constexpr WORD PALETTE_VERSION = 0x300;
constexpr size_t BUILDER_BYTES = 4 + PALETTE_MAX_ENTRIES * sizeof(PALETTEENTRY); // 1032
constexpr size_t TABLE_BYTES = PALETTE_MAX_ENTRIES * sizeof(RGBQUAD); // 1024
} // namespace

void BeginPalette()
{
    // The stock palette goes into both DCs first, because a palette must not be deleted while a DC
    // still has it selected.
    if (PaletteEntryCount > 0) {
        HGDIOBJ stock = GetStockObject(DEFAULT_PALETTE);
        SelectPalette(WindowDC, static_cast<HPALETTE>(stock), FALSE);
        SelectPalette(SurfaceDC, static_cast<HPALETTE>(stock), FALSE);
        DeleteObject(AppPalette);
        AppPalette = nullptr;
        PaletteEntryCount = 0;
    }
    PaletteBuilder = static_cast<LOGPALETTE*>(std::calloc(1, BUILDER_BYTES));
    if (PaletteBuilder != nullptr)
        PaletteBuilder->palVersion = PALETTE_VERSION;
    // Allocated once: a later build overwrites entries from index 0, and those past its end keep
    // their old colours.
    if (ColorTable == nullptr)
        ColorTable = static_cast<RGBQUAD*>(std::calloc(1, TABLE_BYTES));
}

int AddPaletteColor(COLORREF colour)
{
    if (PaletteEntryCount >= PALETTE_MAX_ENTRIES || PaletteBuilder == nullptr || ColorTable == nullptr)
        return 1;
    const BYTE red = GetRValue(colour);
    const BYTE green = GetGValue(colour);
    const BYTE blue = GetBValue(colour);
    PALETTEENTRY* entries = PaletteBuilder->palPalEntry;
    entries[PaletteEntryCount] = {red, green, blue, PC_NOCOLLAPSE};
    // RGBQUAD puts blue first, PALETTEENTRY red: 0x000000FF becomes {255, 0, 0} above and {0, 0,
    // 255, 0} here.
    ColorTable[PaletteEntryCount] = {blue, green, red, 0};
    ++PaletteEntryCount;
    return 0;
}

int EndPalette()
{
    if (PaletteBuilder == nullptr)
        return 1;
    PaletteBuilder->palNumEntries = static_cast<WORD>(PaletteEntryCount);
    AppPalette = CreatePalette(PaletteBuilder);
    std::free(PaletteBuilder);
    PaletteBuilder = nullptr;
    WinGSetDIBColorTable(SurfaceDC, 0, static_cast<UINT>(PaletteEntryCount), ColorTable);
    SelectPalette(WindowDC, AppPalette, FALSE);
    RealizePalette(WindowDC);
    return 0;
}

// The index is used unchecked: it must be 0 to 255, after BeginPalette has allocated the table.
COLORREF PaletteColor(int index)
{
    const RGBQUAD& entry = ColorTable[index];
    return PALETTERGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}
