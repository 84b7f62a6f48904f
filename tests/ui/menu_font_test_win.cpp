// The symbol font that the system draws the menus' check marks and submenu
// arrows with: Marlett, which every Windows has and Wine has only with its
// own fonts (Debian's fonts-wine, which tools/install-deps installs).
// Without it the system menu shows the letters that stand for the symbols.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

int CALLBACK Found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

TEST(MenuFont, TheSymbolFontIsThereWithItsCheckMark)
{
    const HDC dc = GetDC(nullptr);
    LOGFONTW wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpyW(wanted.lfFaceName, L"Marlett");
    bool found = false;
    EnumFontFamiliesExW(dc, &wanted, Found, reinterpret_cast<LPARAM>(&found), 0);
    EXPECT_TRUE(found) << "no Marlett: Wine's own fonts are not installed";

    // The check mark is the letter "a" of Marlett.
    wanted.lfCharSet = SYMBOL_CHARSET;
    wanted.lfHeight = -16;
    const HFONT font = CreateFontIndirectW(&wanted);
    const HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    WORD glyph = 0xFFFF;
    GetGlyphIndicesW(dc, L"a", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    EXPECT_STREQ(face, L"Marlett");
    EXPECT_NE(glyph, 0xFFFF);
}

} // namespace
