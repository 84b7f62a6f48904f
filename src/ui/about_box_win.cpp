// The about box has nothing to set: it only has to go away on OK, and to
// show itself whole at any scale. Its template names no font, so the system
// font sets its dialog units; at a scale the system font was not made for
// (a monitor of another DPI, or Wine, whose system font keeps its 100 %
// width) the frame and the lines would disagree. So the box lays itself out
// again from the font its lines are drawn in, that font at its own scale.
#include "ui/about_box_win.h"

#include <algorithm>

#include "host/display_scale.h"
#include "host/display_scale_win.h"
#include "res/resource_ids.h"
#include "ui/monitors_win.h"

namespace {

// The 52 letters whose mean width is the dialog manager's character width.
constexpr wchar_t LETTERS[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The box's lines' font while it is open; one box is open at a time.
HFONT AboutFont = nullptr;

// Pixels of 4 horizontal and 8 vertical dialog units: a character's mean
// width and its height, as the dialog manager takes them from a font.
SIZE FontUnits(HFONT font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SIZE letters = {};
    GetTextExtentPoint32W(dc, LETTERS, 52, &letters);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

// From the pixels of units the dialog manager laid out to the same number
// of units in other pixels; the manager rounds to the pixel, and a unit is a
// pixel or more, so the units come back whole.
LONG Rescale(LONG pixels, LONG from, LONG to, LONG units)
{
    return MulDiv(MulDiv(pixels, units, from), to, units);
}

// A control's place and size each, as the dialog manager maps them.
RECT RescaleRect(const RECT& r, SIZE from, SIZE to)
{
    const LONG left = Rescale(r.left, from.cx, to.cx, 4);
    const LONG top = Rescale(r.top, from.cy, to.cy, 8);
    return {left, top, left + Rescale(r.right - r.left, from.cx, to.cx, 4),
        top + Rescale(r.bottom - r.top, from.cy, to.cy, 8)};
}

// The system font's face at height pixels, its width its own.
HFONT SystemFontAt(LONG height)
{
    LOGFONTW face = {};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof face, &face);
    face.lfHeight = height;
    face.lfWidth = 0;
    return CreateFontIndirectW(&face);
}

// Puts the box within the work area of the monitor it is on, the top-left
// corner (and the caption with it) first when it is larger.
RECT WithinWorkArea(RECT box)
{
    MonitorArea area = {};
    if (!FindMonitor(box, true, area))
        return box;
    const POINT at = IntoWorkArea(box, area.work);
    OffsetRect(&box, at.x - box.left, at.y - box.top);
    return box;
}

// The box's place (relative to its owner's client area) and size in dialog
// units, as its template gives them: the system may have moved or clipped
// the window it made, to keep it on the screen.
RECT TemplateUnits(HWND dialog, const RECT& client, SIZE units)
{
    const auto module = reinterpret_cast<HMODULE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    HRSRC found = FindResourceW(module, L"" DIALOG_ABOUT, MAKEINTRESOURCEW(5)); // RT_DIALOG
    const auto* header = found != nullptr
        ? static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, found)))
        : nullptr;
    if (header == nullptr)
        return {0, 0, MulDiv(client.right, 4, units.cx), MulDiv(client.bottom, 8, units.cy)};
    return {header->x, header->y, header->x + header->cx, header->y + header->cy};
}

void LayOut(HWND dialog)
{
    // The units the dialog manager used, and the frame the system drew.
    RECT units = {0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    const SIZE from = {units.right, units.bottom};
    RECT outer = {};
    GetWindowRect(dialog, &outer);
    RECT client = {};
    GetClientRect(dialog, &client);
    POINT origin = {0, 0};
    ClientToScreen(dialog, &origin);
    const POINT corner = {origin.x - outer.left, origin.y - outer.top};
    const SIZE frame = {outer.right - outer.left - client.right, outer.bottom - outer.top - client.bottom};
    const RECT layout = TemplateUnits(dialog, client, from);
    HWND owner = GetWindow(dialog, GW_OWNER);

    // The system font at the box's scale; smaller, down to its size at
    // 100 %, where the box would not fit the work area.
    HDC screen = GetDC(nullptr);
    const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    LOGFONTW system = {};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof system, &system);
    const LONG height100 = std::abs(system.lfHeight);
    const LONG wanted = MulDiv(height100, static_cast<int>(WindowDpi(dialog)), systemDpi);
    const LONG smallest = std::min<LONG>(wanted, MulDiv(height100, static_cast<int>(BASE_DPI), systemDpi));
    HFONT font = nullptr;
    SIZE to = {};
    SIZE inside = {};
    RECT box = {};
    for (LONG height = wanted;; --height) {
        if (font != nullptr)
            DeleteObject(font);
        font = SystemFontAt(height);
        to = FontUnits(font);
        inside = {MulDiv(layout.right - layout.left, to.cx, 4), MulDiv(layout.bottom - layout.top, to.cy, 8)};
        POINT at = origin;
        if (owner != nullptr) {
            at = {0, 0};
            ClientToScreen(owner, &at);
            at.x += MulDiv(layout.left, to.cx, 4);
            at.y += MulDiv(layout.top, to.cy, 8);
        }
        box = {at.x - corner.x, at.y - corner.y, at.x - corner.x + inside.cx + frame.cx,
            at.y - corner.y + inside.cy + frame.cy};
        MonitorArea area = {};
        const bool fits = !FindMonitor(box, true, area) ||
            (box.right - box.left <= area.work.right - area.work.left &&
                box.bottom - box.top <= area.work.bottom - area.work.top);
        if (fits || height <= smallest)
            break;
    }
    AboutFont = font;

    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r = {};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        const RECT scaled = RescaleRect(r, from, to);
        // An icon keeps the size of its image.
        const bool icon = (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
        SetWindowPos(child, nullptr, scaled.left, scaled.top, scaled.right - scaled.left,
            scaled.bottom - scaled.top, SWP_NOZORDER | SWP_NOACTIVATE | (icon ? SWP_NOSIZE : 0));
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    SetWindowPos(dialog, nullptr, 0, 0, box.right - box.left, box.bottom - box.top,
        SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // A frame of another size at the new one (Wine sizes it for the system's
    // DPI) leaves the client area off by the difference.
    GetClientRect(dialog, &client);
    box.right += inside.cx - client.right;
    box.bottom += inside.cy - client.bottom;
    box = WithinWorkArea(box);
    SetWindowPos(dialog, nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        LayOut(dialog);
    // After the lines are gone, which draw with the font.
    if (message == WM_NCDESTROY && AboutFont != nullptr) {
        DeleteObject(AboutFont);
        AboutFont = nullptr;
    }
    // Only OK (its click or Enter) and closing end the box; Escape's cancel
    // command leaves it open.
    if (message == WM_CLOSE || (message == WM_COMMAND && wParam == ID_ABOUT_OK))
        EndDialog(dialog, 0);
    return 0;
}
