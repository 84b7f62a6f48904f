// Text, clearing and the clipboard copy: the rest of what the drawing layer
// offers an application. Korvel's own application uses none of them.
#pragma once

#include <windows.h>

extern HFONT TextFont; // the current text font, null until the first SetTextHeight

void SetTextHeight(int height);
// Offered to applications: Korvel itself draws no text.
// Draws a zero-terminated Shift-JIS string with its top-left corner at (x, y);
// returns the result of the last text call (non-zero on success).
int DrawString(int x, int y, int height, const char* text);
// Offered to applications: Korvel never wipes its world.
void ClearSurface();
// Offered to applications: Korvel has no copy command.
void CopyToClipboard();

// For Shutdown: puts back into both DCs the fonts that the text font replaced,
// then (a separate step, after the shutdown hooks) deletes the text font.
void PutBackTextFonts();
void DeleteTextFont();
