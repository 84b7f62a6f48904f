// WinG's calls over DIB sections, and the record and the 32-bit picture of
// what was last copied to the window; the bitmap's creation is in a unit of
// its own.
#include "wing/wing_win.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "wing/picture_changes.h"

namespace {

// Where a copy goes, from where, at what size: a copy to the same place as
// the last one sends only what changed since.
struct CopyPlace {
    HDC dest;
    int xDest;
    int yDest;
    int widthDest;
    int heightDest;
    HDC source;
    int xSource;
    int ySource;
    int widthSource;
    int heightSource;
    bool operator==(const CopyPlace&) const = default;
};

CopyPlace LastPlace = {};
SentPicture Sent;
std::vector<CellRect> Changes;

// The first cell of the copied rectangle of an 8-bit DIB section and the
// distance between its rows, when the rectangle lies inside the bitmap.
struct SourceCells {
    const uint8_t* first;
    int32_t stride;
};

// GDI reports every DIB section's height as positive, so which way the rows
// of a bitmap run is known only to whoever made it.
std::vector<HBITMAP> TopDownBitmaps;

bool FindSourceCells(const CopyPlace& place, SourceCells& cells)
{
    const auto bitmap = static_cast<HBITMAP>(GetCurrentObject(place.source, OBJ_BITMAP));
    if (std::find(TopDownBitmaps.begin(), TopDownBitmaps.end(), bitmap) == TopDownBitmaps.end())
        return false;
    BITMAP shape = {};
    if (GetObjectA(bitmap, sizeof shape, &shape) != sizeof shape || shape.bmBitsPixel != 8 ||
        shape.bmBits == nullptr)
        return false;
    if (place.xSource < 0 || place.ySource < 0 || place.widthSource > shape.bmWidth - place.xSource ||
        place.heightSource > shape.bmHeight - place.ySource)
        return false;
    cells = {static_cast<const uint8_t*>(shape.bmBits) +
            static_cast<ptrdiff_t>(place.ySource) * shape.bmWidthBytes + place.xSource,
        shape.bmWidthBytes};
    return true;
}

// The picture as the window shows it, in 32-bit colour at the copy's size.
// The changed cells are turned into colours and magnified here, at a fraction
// of what GDI spends turning 8-bit cells into the display's colours, and GDI
// then only moves pixels of the display's own format.
struct Stage {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};
Stage Staged;
// The colours of the source's cell values, 0x00RRGGBB as a 32-bit DIB holds them.
std::array<uint32_t, 256> CellColours = {};

bool MakeStage(int width, int height)
{
    if (Staged.bitmap != nullptr && Staged.width == width && Staged.height == height)
        return true;
    if (Staged.dc == nullptr)
        Staged.dc = CreateCompatibleDC(nullptr);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP made = Staged.dc == nullptr
        ? nullptr
        : CreateDIBSection(Staged.dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (made == nullptr)
        return false;
    SelectObject(Staged.dc, made);
    if (Staged.bitmap != nullptr)
        DeleteObject(Staged.bitmap);
    Staged = {Staged.dc, made, static_cast<uint32_t*>(bits), width, height};
    return true;
}

void LoadCellColours(HDC source)
{
    std::array<RGBQUAD, 256> table = {};
    const UINT count = GetDIBColorTable(source, 0, 256, table.data());
    for (UINT i = 0; i < table.size(); ++i) {
        const RGBQUAD& c = table[i];
        CellColours[i] = i < count ? static_cast<uint32_t>(c.rgbRed) << 16 | c.rgbGreen << 8 | c.rgbBlue : 0;
    }
}

// Turns the cells r of the source rectangle into their colours in the stage,
// each a factorX x factorY block.
void StageCells(const SourceCells& cells, const CellRect& r, int factorX, int factorY)
{
    const auto width = static_cast<size_t>(r.right - r.left) * static_cast<size_t>(factorX);
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* cell = cells.first + static_cast<ptrdiff_t>(y) * cells.stride + r.left;
        uint32_t* row = Staged.pixels + static_cast<size_t>(y) * static_cast<size_t>(factorY * Staged.width) +
            static_cast<size_t>(r.left * factorX);
        uint32_t* out = row;
        for (int x = r.left; x < r.right; ++x, ++cell) {
            const uint32_t colour = CellColours[*cell];
            for (int k = 0; k < factorX; ++k)
                *out++ = colour;
        }
        for (int k = 1; k < factorY; ++k)
            std::memcpy(row + static_cast<size_t>(k * Staged.width), row, width * sizeof(uint32_t));
    }
}

BOOL CopyWhole(const CopyPlace& place)
{
    if (place.widthDest == place.widthSource && place.heightDest == place.heightSource)
        return BitBlt(place.dest, place.xDest, place.yDest, place.widthDest, place.heightDest, place.source,
            place.xSource, place.ySource, SRCCOPY);
    return StretchBlt(place.dest, place.xDest, place.yDest, place.widthDest, place.heightDest, place.source,
        place.xSource, place.ySource, place.widthSource, place.heightSource, SRCCOPY);
}

BOOL Copy(const CopyPlace& place)
{
    SourceCells cells = {};
    const bool wholeFactors = place.widthSource > 0 && place.heightSource > 0 &&
        place.widthDest >= place.widthSource && place.heightDest >= place.heightSource &&
        place.widthDest % place.widthSource == 0 && place.heightDest % place.heightSource == 0;
    if (!wholeFactors || !FindSourceCells(place, cells) || !MakeStage(place.widthDest, place.heightDest)) {
        // Nothing to compare cell for cell, or no memory for the 32-bit
        // picture: copied as it is, and the next copy starts afresh.
        ForgetSent(Sent);
        LastPlace = {};
        return CopyWhole(place);
    }
    if (!(place == LastPlace))
        ForgetSent(Sent);
    LastPlace = place;
    // A whole copy may be one with other colours.
    if (!Sent.known)
        LoadCellColours(place.source);
    // The cells are read directly: whatever GDI still holds back must be in.
    GdiFlush();
    FindChanges(cells.first, cells.stride, place.widthSource, place.heightSource, Sent, Changes);
    const int factorX = place.widthDest / place.widthSource;
    const int factorY = place.heightDest / place.heightSource;
    for (const CellRect& r : Changes)
        StageCells(cells, r, factorX, factorY);
    JoinWhenCheaper(Changes, int64_t{factorX} * factorY);
    BOOL done = TRUE;
    for (const CellRect& r : Changes) {
        if (!BitBlt(place.dest, place.xDest + r.left * factorX, place.yDest + r.top * factorY,
                (r.right - r.left) * factorX, (r.bottom - r.top) * factorY, Staged.dc, r.left * factorX,
                r.top * factorY, SRCCOPY))
            done = FALSE;
    }
    // A refused copy leaves the window showing something else than recorded.
    if (!done)
        ForgetSent(Sent);
    return done;
}

} // namespace

BOOL WinGRecommendDIBFormat(BITMAPINFO* format)
{
    if (format == nullptr)
        return FALSE;
    BITMAPINFOHEADER& header = format->bmiHeader;
    header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = 1;
    header.biHeight = -1; // top-down, as WinG recommended where that blits fastest
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RGB;
    return TRUE;
}

HDC WinGCreateDC()
{
    return CreateCompatibleDC(nullptr);
}

UINT WinGSetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours)
{
    // The same cells may now show other colours.
    ForgetSent(Sent);
    return SetDIBColorTable(dc, start, count, colours);
}

BOOL WinGBitBlt(HDC dest, int xDest, int yDest, int width, int height, HDC source, int xSource, int ySource)
{
    return Copy({dest, xDest, yDest, width, height, source, xSource, ySource, width, height});
}

BOOL WinGStretchBlt(HDC dest, int xDest, int yDest, int widthDest, int heightDest, HDC source, int xSource,
    int ySource, int widthSource, int heightSource)
{
    return Copy(
        {dest, xDest, yDest, widthDest, heightDest, source, xSource, ySource, widthSource, heightSource});
}

void WinGSendWholeNext()
{
    ForgetSent(Sent);
}

void NoteWinGBitmap(HBITMAP bitmap, const BITMAPINFO* header)
{
    if (bitmap != nullptr && header->bmiHeader.biHeight < 0 &&
        std::find(TopDownBitmaps.begin(), TopDownBitmaps.end(), bitmap) == TopDownBitmaps.end())
        TopDownBitmaps.push_back(bitmap);
}
