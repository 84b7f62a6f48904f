// Start-up that cannot create its window or its Surface bitmap ends the way a
// failed WinG set-up does: quietly, with exit code 0, the window never shown
// and nothing drawn on the screen. Each child is the real WinMain with one
// creation refused (see refuse_window_win.cpp, refuse_bitmap_win.cpp) and a
// watcher that ends it with a code of its own when a window is shown or
// start-up does not end (see startup_watch_win.cpp).
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>
#include <windows.h>

#include "support/child_process_win.h"

namespace {

// Every pixel of the screen, through the screen's own DC.
std::vector<uint32_t> CaptureScreen()
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC memory = CreateCompatibleDC(nullptr);
    const HGDIOBJ kept = SelectObject(memory, bitmap);
    const HDC screen = GetDC(nullptr);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    std::vector<uint32_t> captured(pixels, pixels + static_cast<size_t>(width) * height);
    ReleaseDC(nullptr, screen);
    SelectObject(memory, kept);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return captured;
}

TEST(StartupFailure, EndsQuietlyWithCodeZeroShowingAndDrawingNothing)
{
    struct Case {
        const char* name;
        const char* child;
    };
    constexpr Case cases[] = {
        {"the window cannot be created", "host_no_window_child.exe"},
        {"the Surface bitmap cannot be created", "host_no_bitmap_child.exe"},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> before = CaptureScreen();
        // 77: a window was shown; 78 and 79: start-up went on, 78 with the
        // screen's DC as the window's.
        EXPECT_EQ(RunChild(c.child, "").exitCode, 0u) << c.name;
        EXPECT_TRUE(CaptureScreen() == before) << c.name;
    }
}

} // namespace
