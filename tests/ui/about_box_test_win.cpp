// The about box and the icon as the program's module carries them: the
// compiled dialog template field by field, the icon's one 16-colour image,
// and the real modal loop driven by messages from a timer inside it.
#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "res/korvel_version.h"
#include "surface/surface_win.h"
#include "ui/about_box_win.h"
#include "ui/about_box_window_win.h"

namespace {

// Reads a compiled resource as little-endian words and strings.
struct Reader {
    const uint8_t* at;

    uint16_t Word()
    {
        uint16_t v;
        std::memcpy(&v, at, 2);
        at += 2;
        return v;
    }
    uint32_t Dword()
    {
        const uint32_t low = Word();
        return low | static_cast<uint32_t>(Word()) << 16;
    }
    int16_t Short() { return static_cast<int16_t>(Word()); }
    std::wstring String()
    {
        std::wstring s;
        for (uint16_t c = Word(); c != 0; c = Word())
            s.push_back(static_cast<wchar_t>(c));
        return s;
    }
    // A name or an ordinal: 0xFFFF then the number, or a string.
    std::wstring NameOrOrdinal()
    {
        uint16_t first;
        std::memcpy(&first, at, 2);
        if (first == 0xFFFF) {
            Word();
            return L"#" + std::to_wstring(Word());
        }
        return String();
    }
    void AlignDword(const uint8_t* base)
    {
        for (; (at - base) % 4 != 0; ++at)
            EXPECT_EQ(*at, 0) << "padding at " << (at - base);
    }
};

const uint8_t* ResourceBytes(const wchar_t* name, const wchar_t* type, DWORD* size = nullptr)
{
    HRSRC found = FindResourceW(nullptr, name, type);
    if (found == nullptr)
        return nullptr;
    if (size != nullptr)
        *size = SizeofResource(nullptr, found);
    return static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
}

struct Control {
    uint32_t style;
    int16_t x, y, cx, cy;
    uint16_t id;
    const wchar_t* windowClass; // windres keeps the class names as text
    const wchar_t* text;
};

TEST(AboutBoxTemplate, IsCompiledAsTheLayoutSays)
{
    DWORD size = 0;
    const uint8_t* base = ResourceBytes(L"DIALOG_1", MAKEINTRESOURCEW(5), &size); // RT_DIALOG
    ASSERT_NE(base, nullptr);
    Reader r{base};
    EXPECT_EQ(r.Dword(), 0x90CF0000u); // no DS_SETFONT: the system font
    EXPECT_EQ(r.Dword(), 0u);
    const uint16_t count = r.Word();
    EXPECT_EQ(r.Short(), 5);
    EXPECT_EQ(r.Short(), 49);
    EXPECT_EQ(r.Short(), 219);
    EXPECT_EQ(r.Short(), 79);
    EXPECT_EQ(r.NameOrOrdinal(), L""); // no menu
    EXPECT_EQ(r.NameOrOrdinal(), L""); // the standard dialog class
    EXPECT_EQ(r.String(), L"DIALOG_1");
    ASSERT_EQ(count, 7);

    constexpr std::array<Control, 7> expected = {{
        {0x50020000, 39, 6, 60, 8, 0xFFFF, L"STATIC", L"Korvel " KORVEL_VERSION},
        {0x50020000, 100, 6, 73, 8, 0xFFFF, L"STATIC", L"Korvel developers"},
        {0x50000003, 13, 3, 16, 14, 0xFFFF, L"STATIC", L"ICON_1"},
        {0x50020000, 43, 24, 134, 8, 0xFFFF, L"STATIC", L"E-mail: korvel@example.invalid"},
        {0x50020000, 31, 36, 79, 8, 0xFFFF, L"STATIC", L"Online ID: KRV00001"},
        {0x50020000, 2, 48, 216, 8, 0xFFFF, L"STATIC", L"Home page: http://korvel.example.invalid/"},
        {0x50010001, 81, 62, 50, 14, 1, L"BUTTON", L"OK"},
    }};
    for (const Control& c : expected) {
        SCOPED_TRACE(testing::Message() << "control " << (&c - expected.data() + 1));
        r.AlignDword(base);
        EXPECT_EQ(r.Dword(), c.style);
        EXPECT_EQ(r.Dword(), 0u);
        EXPECT_EQ(r.Short(), c.x);
        EXPECT_EQ(r.Short(), c.y);
        EXPECT_EQ(r.Short(), c.cx);
        EXPECT_EQ(r.Short(), c.cy);
        EXPECT_EQ(r.Word(), c.id);
        EXPECT_EQ(r.NameOrOrdinal(), c.windowClass);
        EXPECT_EQ(r.NameOrOrdinal(), c.text);
        EXPECT_EQ(r.Word(), 0); // no creation data
    }
    EXPECT_EQ(r.at - base, static_cast<ptrdiff_t>(size)) << "every byte of the template is read above";
}

// The standard 16-colour palette as the icon's colour table stores it.
constexpr std::array<uint32_t, 16> kStandardColours = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
    0x800080, 0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF,
    0xFFFFFF};
constexpr int BLACK = 0, DARK_GREEN = 2, GREEN = 10, YELLOW = 11, CYAN = 14;

TEST(ProgramIcon, IsOneOpaque32By32ImageIn16Colours)
{
    const uint8_t* group = ResourceBytes(L"ICON_1", MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    Reader g{group};
    EXPECT_EQ(g.Word(), 0);
    EXPECT_EQ(g.Word(), 1);
    ASSERT_EQ(g.Word(), 1); // one image
    EXPECT_EQ(*g.at++, 32);
    EXPECT_EQ(*g.at++, 32);
    EXPECT_EQ(*g.at++, 16);
    ++g.at;
    EXPECT_EQ(g.Word(), 1);
    EXPECT_EQ(g.Word(), 4);
    const uint32_t bytes = g.Dword();
    EXPECT_EQ(g.Word(), 1); // image id 1

    DWORD size = 0;
    const uint8_t* image = ResourceBytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(3), &size); // RT_ICON
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(size, bytes);
    BITMAPINFOHEADER header;
    std::memcpy(&header, image, sizeof header);
    EXPECT_EQ(header.biWidth, 32);
    EXPECT_EQ(header.biHeight, 64); // the colour image and its mask
    EXPECT_EQ(header.biBitCount, 4);
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
    ASSERT_EQ(size, 40u + 16 * 4 + 32 * 16 + 32 * 4);
    for (int i = 0; i < 16; ++i) {
        const uint8_t* q = image + 40 + 4 * i;
        EXPECT_EQ(static_cast<uint32_t>(q[2] << 16 | q[1] << 8 | q[0]), kStandardColours[i])
            << "colour " << i;
    }
    const uint8_t* pixels = image + 40 + 64;
    const uint8_t* mask = pixels + 32 * 16;
    for (int i = 0; i < 32 * 4; ++i)
        ASSERT_EQ(mask[i], 0) << "mask byte " << i << " makes a pixel transparent";

    // Picture landmarks, top row first: the lit and shaded edges, the frame,
    // the black inside, and some cyan grains.
    auto pixel = [&](int x, int y) {
        const uint8_t pair = pixels[(31 - y) * 16 + x / 2];
        return x % 2 == 0 ? pair >> 4 : pair & 0x0F;
    };
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ(pixel(i, 0), YELLOW) << "top edge at " << i;
        EXPECT_EQ(pixel(0, i), YELLOW) << "left edge at " << i;
        EXPECT_EQ(pixel(31, i + 1), DARK_GREEN) << "right edge at " << i + 1;
        EXPECT_EQ(pixel(i + 1, 31), DARK_GREEN) << "bottom edge at " << i + 1;
    }
    EXPECT_EQ(pixel(1, 1), GREEN);
    EXPECT_EQ(pixel(30, 30), GREEN);
    EXPECT_EQ(pixel(15, 4), BLACK);
    int grains = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            grains += pixel(x, y) == CYAN;
    EXPECT_GE(grains, 10);

    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), L"ICON_1"), nullptr);
}

// What the timer does to the open box, one step per tick.
enum class Action { ClickOk, Enter, Close, SystemClose, Escape };

struct Drive {
    Action action = Action::ClickOk;
    HWND dialog = nullptr;
    int ticks = 0;
    bool survivedEscape = false;
    bool forced = false;
    std::vector<std::wstring> texts;
    HICON icon = nullptr;
};
Drive Driving;

constexpr INT_PTR FORCED_END = 77;
constexpr int TICKS_BEFORE_GIVING_UP = 100;

void PostKey(HWND dialog, WPARAM key)
{
    HWND focus = GetFocus();
    HWND target = focus != nullptr && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog;
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

void CALLBACK DriveAboutBox(HWND, UINT, UINT_PTR, DWORD)
{
    Drive& d = Driving;
    ++d.ticks;
    if (d.dialog == nullptr) {
        d.dialog = ThisThreadsAboutBox();
        if (d.dialog == nullptr)
            return;
        for (HWND child = GetWindow(d.dialog, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t text[128] = {};
            GetWindowTextW(child, text, 128);
            d.texts.emplace_back(text);
            if (d.icon == nullptr)
                d.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        }
        switch (d.action) {
        case Action::ClickOk:
            SendMessageW(GetDlgItem(d.dialog, 1), BM_CLICK, 0, 0);
            break;
        case Action::Enter:
            PostKey(d.dialog, VK_RETURN);
            break;
        case Action::Close:
            PostMessageW(d.dialog, WM_CLOSE, 0, 0);
            break;
        case Action::SystemClose:
            PostMessageW(d.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Action::Escape:
            PostKey(d.dialog, VK_ESCAPE);
            break;
        }
        return;
    }
    if (d.action == Action::Escape && !d.survivedEscape && d.ticks >= 5 && IsWindow(d.dialog)) {
        // Escape had a few ticks to act; the box is still open, so close it.
        d.survivedEscape = true;
        PostMessageW(d.dialog, WM_CLOSE, 0, 0);
        return;
    }
    if (d.ticks > TICKS_BEFORE_GIVING_UP && IsWindow(d.dialog)) {
        d.forced = true;
        EndDialog(d.dialog, FORCED_END);
    }
}

// Opens the box from the module's template, as the system menu does, and
// lets the timer act on it from inside the modal loop.
INT_PTR RunAboutBox(Action action)
{
    Driving = Drive{};
    Driving.action = action;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, DriveAboutBox);
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), L"DIALOG_1", nullptr, AboutDlgProc, 0);
    KillTimer(nullptr, timer);
    return result;
}

class AboutBox : public testing::TestWithParam<Action> { };

TEST_P(AboutBox, Closes)
{
    EXPECT_EQ(RunAboutBox(GetParam()), 0);
    EXPECT_NE(Driving.dialog, nullptr);
    EXPECT_FALSE(Driving.forced);
    EXPECT_FALSE(IsWindow(Driving.dialog));
}

INSTANTIATE_TEST_SUITE_P(
    By, AboutBox, testing::Values(Action::ClickOk, Action::Enter, Action::Close, Action::SystemClose));

TEST(AboutBoxEscape, LeavesItOpen)
{
    RunAboutBox(Action::Escape);
    EXPECT_TRUE(Driving.survivedEscape);
    EXPECT_FALSE(Driving.forced);
}

TEST(AboutBoxContent, ShowsTheTextsAndTheIcon)
{
    RunAboutBox(Action::ClickOk);
    const std::vector<std::wstring> expected = {L"Korvel " KORVEL_VERSION, L"Korvel developers", L"ICON_1",
        L"E-mail: korvel@example.invalid", L"Online ID: KRV00001",
        L"Home page: http://korvel.example.invalid/", L"OK"};
    EXPECT_EQ(Driving.texts, expected);
    EXPECT_NE(Driving.icon, nullptr); // the static found ICON_1 in the module
}

} // namespace
