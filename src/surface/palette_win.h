// The four-colour palette: built once in index order, kept as the program's
// own colour table, loaded into the Surface's colour table and realized in the
// window. PaletteColor(i) names index i in every drawing call.
#pragma once

#include <windows.h>

extern int PaletteEntryCount; // colours of the current or last build; > 0: a palette exists
extern LOGPALETTE* PaletteBuilder; // open only between BeginPalette and EndPalette
extern RGBQUAD* ColorTable; // 256 entries, kept through later builds
extern HPALETTE AppPalette;

inline constexpr int PALETTE_MAX_ENTRIES = 256;

void BeginPalette();
// Appends one colour (0x00BBGGRR; the top byte is ignored). 0 added, 1 refused.
int AddPaletteColor(COLORREF colour);
// 0 done, 1 when no build is open.
int EndPalette();
// The palette-relative colour reference of entry i: a figure drawn with it
// stores the byte i in every cell it covers.
COLORREF PaletteColor(int index);
