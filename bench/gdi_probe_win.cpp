// Draws figures read from standard input with plain GDI into an 8-bit DIB
// section of the Surface's size, one at a time, and prints the cells each one
// covers and how long it took: what the platform itself does with a figure,
// without the primitives' bounds in between. Run it under Wine:
//   tools/wine-run BUILD bench/gdi_probe.exe < FIGURES
// One figure a line: "L x1 y1 x2 y2 pen", "B left top right bottom style pen"
// or "E left top right bottom style pen" (style bits 1 outline, 2 fill).
// Each answer line is "N MICROSECONDS CELLS ROWS", ROWS being "y:x0-x1,..."
// for every row with covered cells, ";" between rows; the output is flushed
// after every figure, so a driver can tell which figure hung or crashed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

namespace {

constexpr int WIDTH = 336, HEIGHT = 402;

struct Canvas {
    HDC dc;
    uint8_t* cells;
};

Canvas MakeCanvas()
{
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = WIDTH;
    info.header.biHeight = -HEIGHT;
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.colours[1].rgbGreen = 255;
    void* bits = nullptr;
    Canvas canvas;
    canvas.dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap =
        CreateDIBSection(canvas.dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(canvas.dc, bitmap);
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    SelectObject(canvas.dc, GetStockObject(NULL_BRUSH));
    canvas.cells = static_cast<uint8_t*>(bits);
    return canvas;
}

void Draw(const Canvas& canvas, char kind, const long long v[6])
{
    const COLORREF green = RGB(0, 255, 0);
    const int style = kind == 'L' ? 1 : static_cast<int>(v[4]);
    const int pen = static_cast<int>(kind == 'L' ? v[4] : v[5]);
    HGDIOBJ oldPen = nullptr, oldBrush = nullptr;
    HPEN p = nullptr;
    HBRUSH b = nullptr;
    if ((style & 1) != 0) {
        p = CreatePen(PS_SOLID, pen, green);
        oldPen = SelectObject(canvas.dc, p);
    }
    if ((style & 2) != 0) {
        b = CreateSolidBrush(green);
        oldBrush = SelectObject(canvas.dc, b);
    }
    const int a = static_cast<int>(v[0]), c = static_cast<int>(v[1]), d = static_cast<int>(v[2]),
              e = static_cast<int>(v[3]);
    if (kind == 'L') {
        MoveToEx(canvas.dc, a, c, nullptr);
        LineTo(canvas.dc, d, e);
    } else if (kind == 'B') {
        Rectangle(canvas.dc, a, c, d, e);
    } else {
        Ellipse(canvas.dc, a, c, d, e);
    }
    GdiFlush();
    if (b != nullptr) {
        SelectObject(canvas.dc, oldBrush);
        DeleteObject(b);
    }
    if (p != nullptr) {
        SelectObject(canvas.dc, oldPen);
        DeleteObject(p);
    }
}

std::string Rows(const uint8_t* cells, long& count)
{
    std::string out;
    count = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        std::string row;
        for (int x = 0; x < WIDTH;) {
            if (cells[y * WIDTH + x] == 0) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < WIDTH && cells[y * WIDTH + x] != 0)
                ++x;
            count += x - from;
            row += (row.empty() ? "" : ",") + std::to_string(from) + "-" + std::to_string(x - 1);
        }
        if (!row.empty())
            out += (out.empty() ? "" : ";") + std::to_string(y) + ":" + row;
    }
    return out;
}

} // namespace

int main()
{
    const Canvas canvas = MakeCanvas();
    char text[256];
    for (int n = 0; std::fgets(text, sizeof text, stdin) != nullptr; ++n) {
        char kind = 0;
        long long v[6] = {};
        const int got = std::sscanf(
            text, " %c %lld %lld %lld %lld %lld %lld", &kind, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
        if (got < 6 || std::strchr("LBE", kind) == nullptr) {
            std::printf("%d bad\n", n);
            std::fflush(stdout);
            continue;
        }
        std::memset(canvas.cells, 0, WIDTH * HEIGHT);
        const auto from = std::chrono::steady_clock::now();
        Draw(canvas, kind, v);
        const auto took =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - from);
        long count = 0;
        const std::string rows = Rows(canvas.cells, count);
        std::printf("%d %lld %ld %s\n", n, static_cast<long long>(took.count()), count, rows.c_str());
        std::fflush(stdout);
    }
    return 0;
}
