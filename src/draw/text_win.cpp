// Text, clearing and the clipboard copy of the Surface. The text font is the
// one GDI object that outlives a call: it stays selected in both DCs until the
// next SetTextHeight or Shutdown replaces it.
#include "draw/text_win.h"

#include <cstring>
#include <vector>

#include "draw/primitives_win.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

HFONT TextFont = nullptr;

namespace {

// The fonts that the text font replaced; always those the DCs held before the
// first SetTextHeight, since every later call puts them back before storing.
HGDIOBJ WindowFont = nullptr;
HGDIOBJ SurfaceFont = nullptr;
bool TextFontMade = false;

// The Japanese serif face MS Mincho, named in UTF-16 so that it is found
// whatever the system's code page.
constexpr wchar_t TEXT_FACE[] = L"\uFF2D\uFF33 \u660E\u671D";
constexpr UINT SHIFT_JIS_CODE_PAGE = 932;
constexpr int TEXT_WEIGHT = FW_THIN;
constexpr DWORD TEXT_CLIP_PRECISION = CLIP_LH_ANGLES;
constexpr DWORD TEXT_PITCH_AND_FAMILY = FF_ROMAN | DEFAULT_PITCH;

} // namespace

void SetTextHeight(int height)
{
    if (TextFontMade) {
        SelectObject(WindowDC, WindowFont);
        SelectObject(SurfaceDC, SurfaceFont);
        DeleteObject(TextFont);
    }
    TextFontMade = true;
    TextFont = CreateFontW(height, 0, 0, 0, TEXT_WEIGHT, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
        OUT_DEFAULT_PRECIS, TEXT_CLIP_PRECISION, DEFAULT_QUALITY, TEXT_PITCH_AND_FAMILY, TEXT_FACE);
    WindowFont = SelectObject(WindowDC, TextFont);
    SurfaceFont = SelectObject(SurfaceDC, TextFont);
}

int DrawString(int x, int y, int height, const char* text)
{
    SetTextHeight(height);
    // The text is Shift-JIS; drawn as UTF-16 it reads right on any system.
    const int bytes = static_cast<int>(std::strlen(text));
    std::vector<wchar_t> wide(static_cast<size_t>(bytes) + 1);
    const int length = MultiByteToWideChar(SHIFT_JIS_CODE_PAGE, 0, text, bytes, wide.data(), bytes + 1);
    if (MirrorToWindow != 0)
        TextOutW(WindowDC, x, y, wide.data(), length);
    return TextOutW(SurfaceDC, x, y, wide.data(), length);
}

namespace {

void ClearOn(HDC dc, HGDIOBJ whiteBrush, HGDIOBJ whitePen)
{
    HGDIOBJ brush = SelectObject(dc, whiteBrush);
    HGDIOBJ pen = SelectObject(dc, whitePen);
    Rectangle(dc, 0, 0, ClientWidth, ClearBottom - 4);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
}

} // namespace

// The Surface first, then the window: the opposite order of the primitives.
void ClearSurface()
{
    HGDIOBJ whiteBrush = GetStockObject(WHITE_BRUSH);
    HGDIOBJ whitePen = GetStockObject(WHITE_PEN);
    ClearOn(SurfaceDC, whiteBrush, whitePen);
    if (MirrorToWindow != 0)
        ClearOn(WindowDC, whiteBrush, whitePen);
}

void CopyToClipboard()
{
    HDC memoryDC = CreateCompatibleDC(nullptr);
    const UINT planes = static_cast<UINT>(GetDeviceCaps(WindowDC, PLANES)) & 0xFF;
    const UINT bitsPerPixel = static_cast<UINT>(GetDeviceCaps(WindowDC, BITSPIXEL)) & 0xFF;
    HBITMAP bitmap = CreateBitmap(SurfaceWidth, SurfaceHeight, planes, bitsPerPixel, nullptr);
    HGDIOBJ replaced = SelectObject(memoryDC, bitmap);
    if (PaletteEntryCount > 0)
        SelectPalette(memoryDC, AppPalette, FALSE);
    BitBlt(memoryDC, 0, 0, SurfaceWidth, SurfaceHeight, SurfaceDC, 0, 0, SRCCOPY);
    SelectObject(memoryDC, replaced);
    DeleteDC(memoryDC);
    // Once placed the clipboard owns the bitmap; a bitmap that could not be
    // placed would otherwise be lost, so it is deleted here.
    if (!OpenClipboard(MainWindow)) {
        DeleteObject(bitmap);
        return;
    }
    EmptyClipboard();
    if (SetClipboardData(CF_BITMAP, bitmap) == nullptr)
        DeleteObject(bitmap);
    CloseClipboard();
}

void PutBackTextFonts()
{
    if (!TextFontMade)
        return;
    SelectObject(WindowDC, WindowFont);
    SelectObject(SurfaceDC, SurfaceFont);
}

void DeleteTextFont()
{
    if (TextFont == nullptr)
        return;
    DeleteObject(TextFont);
    TextFont = nullptr;
}
