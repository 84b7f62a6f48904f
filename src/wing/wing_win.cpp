// WinG's calls over DIB sections, and the record of the last picture copied
// to the window; the bitmap's creation is in a unit of its own.
#include "wing/wing.h"

#include <algorithm>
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

// Copies the cells r of the source rectangle, each a factorX x factorY block.
BOOL CopyCells(const CopyPlace& place, const CellRect& r, int factorX, int factorY)
{
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (factorX == 1 && factorY == 1)
        return BitBlt(place.dest, place.xDest + r.left, place.yDest + r.top, width, height, place.source,
            place.xSource + r.left, place.ySource + r.top, SRCCOPY);
    return StretchBlt(place.dest, place.xDest + r.left * factorX, place.yDest + r.top * factorY,
        width * factorX, height * factorY, place.source, place.xSource + r.left, place.ySource + r.top, width,
        height, SRCCOPY);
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
    if (!wholeFactors || !FindSourceCells(place, cells)) {
        // Nothing to compare cell for cell: copied as it is, and the next
        // copy starts afresh.
        ForgetSent(Sent);
        LastPlace = {};
        return CopyWhole(place);
    }
    if (!(place == LastPlace))
        ForgetSent(Sent);
    LastPlace = place;
    // The cells are read directly: whatever GDI still holds back must be in.
    GdiFlush();
    FindChanges(cells.first, cells.stride, place.widthSource, place.heightSource, Sent, Changes);
    const int factorX = place.widthDest / place.widthSource;
    const int factorY = place.heightDest / place.heightSource;
    BOOL done = TRUE;
    for (const CellRect& r : Changes) {
        if (!CopyCells(place, r, factorX, factorY))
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
