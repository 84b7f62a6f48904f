// The scene script run for real: "init.txt" written into a scratch current
// directory, read from the file as it stands, drawn through GDI into the
// WinG Surface; and the real korvel-sim.exe on it.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/script_run.h"
#include "draw/primitives_win.h"
#include "script/scene_script.h"
#include "script/scene_script_variants.h"
#include "sim/world.h"
#include "support/child_process_win.h"
#include "support/test_host_win.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

namespace {

// The Surface starts each case full of this, so any figure of colours 0, 1
// or 3 shows.
constexpr uint8_t kBackground = CELL_GRAIN;

using Cells = std::vector<uint8_t>;

class SceneScript : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::array<char, MAX_PATH> temp = {};
        GetTempPathA(static_cast<DWORD>(temp.size()), temp.data());
        Directory = std::string(temp.data()) + "korvel_script_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(Directory.c_str(), nullptr);
        ASSERT_TRUE(SetCurrentDirectoryA(Directory.c_str()));
    }
    static void TearDownTestSuite()
    {
        DeleteFileA("init.txt");
        std::array<char, MAX_PATH> temp = {};
        GetTempPathA(static_cast<DWORD>(temp.size()), temp.data());
        SetCurrentDirectoryA(temp.data());
        RemoveDirectoryA(Directory.c_str());
    }
    void SetUp() override
    {
        OpenTestHost();
        UseAppPalette();
        SetMirrorToWindow(0);
        SetPenWidth(0);
        FillSurface(kBackground);
        DeleteFileA("init.txt");
    }
    void TearDown() override { SetPenWidth(0); }

    static void FillSurface(uint8_t value)
    {
        GdiFlush();
        std::memset(Surface, value, SURFACE_CELLS);
    }

    static inline std::string Directory;
};

void WriteScript(const std::string& bytes)
{
    std::FILE* file = std::fopen("init.txt", "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

Cells Snapshot()
{
    GdiFlush();
    return Cells(Surface, Surface + SURFACE_CELLS);
}

uint8_t At(int x, int y)
{
    GdiFlush();
    return Surface[CellIndex(x, y)];
}

// Where two pictures differ, as a message: the count and the first cell.
std::string Difference(const Cells& a, const Cells& b)
{
    int count = 0;
    std::string first;
    for (int i = 0; i < SURFACE_CELLS; ++i)
        if (a[i] != b[i] && count++ == 0)
            first = "(" + std::to_string(i % SURFACE_WIDTH) + ", " + std::to_string(i / SURFACE_WIDTH) +
                ") " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
    return count == 0 ? "" : std::to_string(count) + " cells differ, first " + first;
}

// The calls that a script should amount to, made directly; null for none.
using Drawing = void (*)();

struct ScriptCase {
    std::string bytes;
    Drawing expected;
};

// Runs the script into the background, then the expected calls into a fresh
// background, and compares the two pictures.
void ExpectScriptDraws(const ScriptCase& c, const std::string& label)
{
    SCOPED_TRACE(label);
    WriteScript(c.bytes);
    SetPenWidth(0);
    std::memset(Surface, kBackground, SURFACE_CELLS);
    EXPECT_EQ(LoadSceneScript(), 1);
    EXPECT_EQ(PenWidth, 0) << "the loader puts the pen width back";
    const Cells scripted = Snapshot();

    std::memset(Surface, kBackground, SURFACE_CELLS);
    if (c.expected != nullptr) {
        c.expected();
        SetPenWidth(0);
        EXPECT_NE(Difference(Snapshot(), Cells(SURFACE_CELLS, kBackground)), "")
            << "expected figure is empty";
    }
    EXPECT_EQ(Difference(scripted, Snapshot()), "");
}

TEST_F(SceneScript, TheEdgeCaseBlockLineByLine)
{
    struct BlockLine {
        const char* text;
        int32_t penWidthAfterCommand;
        Drawing expected;
    };
    const std::vector<BlockLine> block = {
        {";LINE 0 100 50 100 1", 0, nullptr},
        {" ;LINE 0 100 50 100 1", 0, nullptr},
        {"line 0 100 50 100 1", 0, [] { DrawLine(0, 100, 50, 100, PaletteColor(1)); }},
        {"PENWIDTH 3", 3, nullptr},
        {"PENWIDTH", 0, nullptr},
        {"PENWIDTH 3 4", 0, nullptr},
        {"LINE 0 100 50 100 1 2 3", 0, [] { DrawLine(0, 100, 50, 100, PaletteColor(1)); }},
        {"LINE 0 100 50 100", 0, nullptr},
        {"BOX 10 10 20 20 1 ;note", 0, [] { DrawBox(10, 10, 20, 20, DRAW_OUTLINE, PaletteColor(1)); }},
        {"BOX 10 10 20 20 1 ;a-very-long-note", 0, nullptr},
        {"LINE 0x10 5 20 5 1", 0, [] { DrawLine(0, 5, 20, 5, PaletteColor(1)); }},
        {"LINE +5 -3 12AB 9 1", 0, [] { DrawLine(5, -3, 12, 9, PaletteColor(1)); }},
    };
    for (size_t i = 0; i < block.size(); ++i) {
        const BlockLine& b = block[i];
        ExpectScriptDraws({std::string(b.text) + "\n", b.expected}, "block line " + std::to_string(i + 1));

        // The width that the command itself leaves, before the loader's reset.
        ScriptLine line = {};
        const std::string text = std::string(b.text) + "\n";
        const int32_t count = ParseScriptLine(text.c_str(), line);
        SetPenWidth(0);
        if (count >= 1)
            RunScriptCommand(line, count);
        EXPECT_EQ(PenWidth, b.penWidthAfterCommand) << "block line " << i + 1;
        SetPenWidth(0);
    }
    // Line 3 and the lower-case word: cells x = 0..49 of row 100.
    WriteScript("line 0 100 50 100 1\n");
    LoadSceneScript();
    for (int x = 0; x < 50; ++x)
        ASSERT_EQ(At(x, 100), CELL_WALL) << x;
    EXPECT_EQ(At(50, 100), kBackground);
    EXPECT_EQ(At(25, 99), kBackground);
    EXPECT_EQ(At(25, 101), kBackground);
}

TEST_F(SceneScript, FileCasesToldInWords)
{
    const std::string first254 = "LINE 0 100 50 100 1" + std::string(254 - 19, ' ');
    const std::string rest46 = "FILLBOX 10 10 20 20 3" + std::string(46 - 21, ' ');
    ASSERT_EQ((first254 + rest46).size(), 300u);
    const std::vector<std::pair<const char*, ScriptCase>> cases = {
        {"15-digit colour", {"LINE 0 100 50 100 000000000000001\n", nullptr}},
        {"14-digit colour",
            {"LINE 0 100 50 100 00000000000001\n", [] { DrawLine(0, 100, 50, 100, PaletteColor(1)); }}},
        {"trailing blank after the width",
            {"PENWIDTH 3 \nLINE 0 100 50 100 1\n", [] { DrawLine(0, 100, 50, 100, PaletteColor(1)); }}},
        {"tab after the word", {"LINE\t0 100 50 100 1\n", nullptr}},
        {"empty lines and a leading tab", {"\n\n\tLINE 0 100 50 100 1\n\n", nullptr}},
        {"empty file", {"", nullptr}},
        {"last line without a line feed",
            {"BOX 10 10 20 20 1\nLINE 0 100 50 100 3",
                [] {
                    DrawBox(10, 10, 20, 20, DRAW_OUTLINE, PaletteColor(1));
                    DrawLine(0, 100, 50, 100, PaletteColor(3));
                }}},
        {"last line with a line feed",
            {"BOX 10 10 20 20 1\nLINE 0 100 50 100 3\n",
                [] {
                    DrawBox(10, 10, 20, 20, DRAW_OUTLINE, PaletteColor(1));
                    DrawLine(0, 100, 50, 100, PaletteColor(3));
                }}},
        {"300-byte line run as two lines",
            {first254 + rest46 + "\n",
                [] {
                    DrawLine(0, 100, 50, 100, PaletteColor(1));
                    DrawBox(10, 10, 20, 20, DRAW_FILL, PaletteColor(3));
                }}},
        {"Ctrl-Z ends the script",
            {"LINE 0 100 50 100 1\n\x1A\nBOX 10 10 20 20 1\n",
                [] { DrawLine(0, 100, 50, 100, PaletteColor(1)); }}},
        {"Ctrl-Z inside a line",
            {"LINE 0 100 50 100 1 \x1A\nBOX 10 10 20 20 1\n",
                [] { DrawLine(0, 100, 50, 100, PaletteColor(1)); }}},
        {"lines ending in carriage return and line feed",
            {"PENWIDTH 3\r\nLINE 0 100 50 100 1\r\n",
                [] {
                    SetPenWidth(3);
                    DrawLine(0, 100, 50, 100, PaletteColor(1));
                }}},
        {"a width stays in force for the lines after it",
            {"PENWIDTH 4\nLINE 0 100 50 100 1\nELLIPSE 100 100 140 130 0\n",
                [] {
                    SetPenWidth(4);
                    DrawLine(0, 100, 50, 100, PaletteColor(1));
                    DrawEllipse(100, 100, 140, 130, DRAW_OUTLINE, PaletteColor(0));
                }}},
        {"a short line after a long one does not reuse its colour",
            {"LINE 0 100 50 100 1\nLINE 0 120 50 120\n", [] { DrawLine(0, 100, 50, 100, PaletteColor(1)); }}},
        {"colours outside 0..3 skip the line",
            {"LINE 0 100 50 100 4\nLINE 0 110 50 110 -1\nBOX 10 10 20 20 2147483647\n"
             "FILLBOX 10 10 20 20 99999999999999\nELLIPSE 1 1 9 9 -99999999999999\nFILLELLIPSE 1 1 9 9 256\n"
             "LINE 0 120 50 120 0\n",
                [] { DrawLine(0, 120, 50, 120, PaletteColor(0)); }}},
    };
    for (const auto& [label, c] : cases)
        ExpectScriptDraws(c, label);
}

// The pieces of the file init.txt: through the reader from a file opened
// "rb", as the loader reads it, or as the run time's text mode cuts it.
std::vector<std::string> ReaderPieces()
{
    std::FILE* file = std::fopen("init.txt", "rb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return {};
    ScriptReader reader;
    StartScriptReader(reader, file);
    std::vector<std::string> pieces;
    ScriptPiece piece;
    while (ReadScriptPiece(reader, piece))
        pieces.emplace_back(piece.data(), reader.length);
    std::fclose(file);
    return pieces;
}

// How the run time's text mode cut a file opened "r" into pieces, as the
// script was read before it knew marks and lone CRs.
bool ReadTextModePiece(std::FILE* file, ScriptPiece& piece)
{
    return std::fgets(piece.data(), SCRIPT_PIECE_MAX + 1, file) != nullptr;
}

std::vector<std::string> TextModePieces()
{
    std::FILE* file = std::fopen("init.txt", "r");
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return {};
    std::vector<std::string> pieces;
    ScriptPiece piece;
    while (ReadTextModePiece(file, piece))
        pieces.emplace_back(piece.data());
    std::fclose(file);
    return pieces;
}

// A file without a mark or a lone CR reads as the run time's text mode read
// it: a CR before a line feed is dropped (so it does not count toward the
// 254 bytes), a Ctrl-Z ends the file, across the run time's reads too.
TEST_F(SceneScript, ThePlainFilesOfTextModeReadAsTheyDid)
{
    const std::string c253(253, 'c');
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"A\r\nB\r\n", {"A\n", "B\n"}},
        {c253 + "\r\nZ", {c253 + "\n", "Z"}},
        {"A\n\x1A\nB\n", {"A\n"}},
        {"A 1\x1A 2\nB\n", {"A 1"}},
        {"\x1A", {}},
    };
    for (const auto& [bytes, expected] : cases) {
        WriteScript(bytes);
        EXPECT_EQ(TextModePieces(), expected) << "file of " << bytes.size() << " bytes";
        EXPECT_EQ(ReaderPieces(), expected) << "file of " << bytes.size() << " bytes";
    }
    std::string many;
    for (int i = 0; many.size() < 20000; ++i)
        many += "LINE " + std::to_string(i % 300) + std::string(i % 7, ' ') + " 5 20 5 1\r\n";
    WriteScript(many);
    EXPECT_EQ(ReaderPieces(), TextModePieces()) << "many lines";
    // Where text mode kept a lone CR inside the line, the reader ends the line.
    WriteScript("A\rB\r\r\n");
    EXPECT_EQ(TextModePieces(), (std::vector<std::string>{"A\rB\r\n"}));
    EXPECT_EQ(ReaderPieces(), (std::vector<std::string>{"A\n", "B\n", "\n"}));
}

// The fixture as a plain LF file, ASCII but for its comments: a Chinese word
// whose UTF-16 holds a byte 0x1A, and an emoji of two UTF-16 units; a line
// of two pieces whose second draws; empty lines and lines that do nothing.
const std::string kFixture = "; 业 the walls 😀\n"
                             "PENWIDTH 3\n"
                             "LINE 20 200 150 260 1\n"
                             "\n"
                             "PENWIDTH 0\n"
                             "box 200 150 300 220 1\n"
                             "circle 10 10 20 20 1\n"
                             "\n"
                             "FILLELLIPSE 60 300 120 340 1" +
    std::string(226, ' ') + "FILLBOX 20 360 50 390 3\n" + "; 业务\n" + "LINE 0 380 300 380 7\n" +
    "ELLIPSE 150 20 250 100 0\n" + "FILLBOX 150 120 180 130 2";

TEST_F(SceneScript, EveryEncodingAndLineEndDrawsAsThePlainFile)
{
    WriteScript(kFixture);
    FillSurface(kBackground);
    ASSERT_EQ(LoadSceneScript(), 1);
    const Cells plain = Snapshot();
    // Every figure is there, the last line's and the second piece's too.
    EXPECT_EQ(At(21, 200), CELL_WALL);
    EXPECT_EQ(At(200, 180), CELL_WALL);
    EXPECT_EQ(At(90, 320), CELL_WALL);
    EXPECT_EQ(At(35, 375), CELL_GRAIN_DARK);
    EXPECT_EQ(At(200, 20), CELL_EMPTY);
    EXPECT_EQ(At(165, 125), CELL_GRAIN);
    EXPECT_EQ(At(15, 10), kBackground);
    for (const ScriptVariant& v : ScriptVariants(kFixture)) {
        WriteScript(v.bytes);
        FillSurface(kBackground);
        ASSERT_EQ(LoadSceneScript(), 1) << v.name;
        EXPECT_EQ(PenWidth, 0) << v.name;
        EXPECT_EQ(Difference(Snapshot(), plain), "") << v.name;
    }
}

// A Ctrl-Z ends the script in every encoding: the lines before it draw, the
// line it stands in up to it, nothing after it.
TEST_F(SceneScript, ACtrlZEndsTheScriptInEveryEncoding)
{
    const std::string before = "PENWIDTH 3\nLINE 20 200 150 260 1\nFILLBOX 10 10 40 40 1";
    const std::string after = " 3\nFILLELLIPSE 60 300 120 340 1\n";
    WriteScript(before + "\n");
    FillSurface(kBackground);
    ASSERT_EQ(LoadSceneScript(), 1);
    const Cells expected = Snapshot();
    const std::string script = before + "\x1A" + after;
    std::vector<ScriptVariant> variants = ScriptVariants(script);
    variants.push_back({"LF", script});
    for (const ScriptVariant& v : variants) {
        WriteScript(v.bytes);
        FillSurface(kBackground);
        ASSERT_EQ(LoadSceneScript(), 1) << v.name;
        EXPECT_EQ(Difference(Snapshot(), expected), "") << v.name;
    }
}

TEST_F(SceneScript, EachCommandDrawsItsFigureInItsColour)
{
    for (uint8_t colour : {CELL_EMPTY, CELL_WALL, CELL_GRAIN_DARK}) {
        const std::string k = std::to_string(colour);
        WriteScript("LINE 10 5 30 5 " + k + "\nBOX 10 10 20 20 " + k + "\nFILLBOX 30 10 40 20 " + k +
            "\nELLIPSE 50 10 80 40 " + k + "\nFILLELLIPSE 90 10 120 40 " + k + "\n");
        FillSurface(kBackground);
        ASSERT_EQ(LoadSceneScript(), 1);
        SCOPED_TRACE("colour " + k);
        EXPECT_EQ(At(10, 5), colour);
        EXPECT_EQ(At(29, 5), colour);
        EXPECT_EQ(At(30, 5), kBackground);
        // BOX: the one-cell ring x = 10..19, y = 10..19, hollow.
        EXPECT_EQ(At(10, 10), colour);
        EXPECT_EQ(At(19, 19), colour);
        EXPECT_EQ(At(15, 19), colour);
        EXPECT_EQ(At(15, 15), kBackground);
        EXPECT_EQ(At(20, 15), kBackground);
        // FILLBOX: the inside only, x = 30..38, y = 10..18.
        EXPECT_EQ(At(30, 10), colour);
        EXPECT_EQ(At(38, 18), colour);
        EXPECT_EQ(At(39, 15), kBackground);
        EXPECT_EQ(At(35, 19), kBackground);
        // ELLIPSE: an outline through the middle of each side, hollow inside.
        EXPECT_EQ(At(65, 10), colour);
        EXPECT_EQ(At(50, 25), colour);
        EXPECT_EQ(At(65, 25), kBackground);
        EXPECT_EQ(At(50, 10), kBackground);
        // FILLELLIPSE: solid inside, corners untouched.
        EXPECT_EQ(At(105, 25), colour);
        EXPECT_EQ(At(95, 25), colour);
        EXPECT_EQ(At(90, 10), kBackground);
        EXPECT_EQ(At(119, 39), kBackground);
    }
}

TEST_F(SceneScript, TheExampleScriptPutsItsFiguresInPlace)
{
    WriteScript("; extra walls for the lower half\n"
                "PENWIDTH 3\n"
                "LINE 20 200 150 260 1\n"
                "PENWIDTH 0\n"
                "box 200 150 300 220 1\n"
                "FILLELLIPSE 60 300 120 340 1\n"
                "FILLBOX 150 120 180 130 0\n");
    SetPenWidth(0);
    ASSERT_EQ(LoadSceneScript(), 1);
    EXPECT_EQ(PenWidth, 0);
    const Cells cells = Snapshot();
    auto at = [&](int x, int y) { return cells[CellIndex(x, y)]; };

    // The line, 3 cells wide: on it and one cell either side is wall, three
    // cells off it is not; the round ends cover both end points.
    for (int x : {40, 85, 130}) {
        const int y = 200 + (x - 20) * 60 / 130;
        EXPECT_EQ(at(x, y), CELL_WALL) << x;
        EXPECT_EQ(at(x, y - 1), CELL_WALL) << x;
        EXPECT_EQ(at(x, y + 1), CELL_WALL) << x;
        EXPECT_EQ(at(x, y - 3), kBackground) << x;
        EXPECT_EQ(at(x, y + 3), kBackground) << x;
    }
    EXPECT_EQ(at(20, 200), CELL_WALL);
    EXPECT_EQ(at(150, 260), CELL_WALL);

    // The box: a one-cell ring x = 200..299, y = 150..219, with the inside kept.
    for (int x = 200; x < 300; ++x) {
        ASSERT_EQ(at(x, 150), CELL_WALL) << x;
        ASSERT_EQ(at(x, 219), CELL_WALL) << x;
        ASSERT_EQ(at(x, 149), kBackground) << x;
        ASSERT_EQ(at(x, 220), kBackground) << x;
    }
    for (int y = 150; y < 220; ++y) {
        ASSERT_EQ(at(200, y), CELL_WALL) << y;
        ASSERT_EQ(at(299, y), CELL_WALL) << y;
        ASSERT_EQ(at(199, y), kBackground) << y;
        ASSERT_EQ(at(300, y), kBackground) << y;
    }
    for (int y = 151; y < 219; ++y)
        for (int x = 201; x < 299; ++x)
            ASSERT_EQ(at(x, y), kBackground) << x << "," << y;

    // The solid ellipse in the box 60, 300, 120, 340: wall well inside its
    // curve, untouched well outside it.
    for (int y = 295; y < 345; ++y)
        for (int x = 55; x < 125; ++x) {
            const double dx = (x + 0.5 - 90) / 30, dy = (y + 0.5 - 320) / 20;
            const double d = dx * dx + dy * dy;
            if (d < 0.8) {
                ASSERT_EQ(at(x, y), CELL_WALL) << x << "," << y;
            } else if (d > 1.2) {
                ASSERT_EQ(at(x, y), kBackground) << x << "," << y;
            }
        }

    // The emptied area x = 150..178, y = 120..128, drawn without an outline.
    for (int y = 118; y < 132; ++y)
        for (int x = 148; x < 182; ++x) {
            const bool inside = x >= 150 && x <= 178 && y >= 120 && y <= 128;
            ASSERT_EQ(at(x, y), inside ? CELL_EMPTY : kBackground) << x << "," << y;
        }

    // Nothing else changed: every changed cell lies in one of the figures.
    for (int y = 0; y < SURFACE_HEIGHT; ++y)
        for (int x = 0; x < SURFACE_WIDTH; ++x) {
            const bool nearLine = x >= 17 && x <= 153 && y >= 197 && y <= 263;
            const bool inBox = x >= 200 && x < 300 && y >= 150 && y < 220;
            const bool inEllipse = x >= 60 && x < 120 && y >= 300 && y < 340;
            const bool inFill = x >= 150 && x < 180 && y >= 120 && y < 130;
            if (!nearLine && !inBox && !inEllipse && !inFill) {
                ASSERT_EQ(at(x, y), kBackground) << x << "," << y;
            }
        }
}

TEST_F(SceneScript, PenWidthIsZeroAfterTheScript)
{
    WriteScript("PENWIDTH 7\nLINE 0 100 50 100 1\nPENWIDTH 12\n");
    SetPenWidth(5);
    EXPECT_EQ(LoadSceneScript(), 1);
    EXPECT_EQ(PenWidth, 0);
}

TEST_F(SceneScript, AMissingFileChangesNothing)
{
    SetPenWidth(4);
    const Cells before = Snapshot();
    EXPECT_EQ(LoadSceneScript(), 0);
    EXPECT_EQ(PenWidth, 4);
    EXPECT_EQ(Difference(before, Snapshot()), "");
}

// Extreme values reach the primitives and come back: no crash, no hang, no
// object left behind, the null pen and brush back in both DCs.
TEST_F(SceneScript, ExtremeValuesReachTheDrawingCallsSafely)
{
    const std::vector<std::string> scripts = {
        "PENWIDTH -5\nLINE 0 100 50 100 1\nBOX 10 10 20 20 1\nELLIPSE 10 10 40 40 1\n",
        "PENWIDTH -2147483648\nLINE 0 100 50 100 1\nBOX 10 10 20 20 1\n",
        "PENWIDTH 99999999999999\nLINE 0 100 50 100 1\nBOX 10 10 20 20 1\nELLIPSE 10 10 40 40 1\n",
        "PENWIDTH 100000\nLINE 0 100 50 100 1\n",
        "BOX 300 300 10 10 1\nFILLBOX 300 300 10 10 1\nELLIPSE 300 300 10 10 1\nFILLELLIPSE 300 300 10 10 "
        "1\n",
        "LINE -99999999999999 5 99999999999999 6 1\nLINE 2147483647 2147483647 -2147483648 -2147483648 1\n",
        "FILLBOX -2147483648 -2147483648 2147483647 2147483647 3\n",
        "FILLELLIPSE -2147483648 -2147483648 2147483647 2147483647 1\n",
        "ELLIPSE -100000000 -100000000 100000000 100000000 1\nBOX -100000 50 100000 60 1\n",
        "PENWIDTH 40\nELLIPSE -2147483648 0 2147483647 402 1\nLINE 100000 100000 100001 100001 1\n",
        // Unguarded, GDI under Wine crashes on the first two and takes minutes on the third.
        "ELLIPSE -1000000 -1000000 1000000 1000000 1\n",
        "FILLELLIPSE -1000000 -1000000 1000000 1000000 1\n",
        "PENWIDTH 1000000\nELLIPSE 0 0 300 300 1\nPENWIDTH -1000000\nELLIPSE 0 0 300 300 1\n",
        "PENWIDTH 1024\nELLIPSE -32700 -32700 32836 32836 1\nFILLELLIPSE -32700 -32700 32836 32836 3\n",
    };
    const DWORD objects = GdiObjectCount();
    for (const std::string& s : scripts) {
        SCOPED_TRACE(s);
        WriteScript(s);
        EXPECT_EQ(LoadSceneScript(), 1);
        EXPECT_EQ(PenWidth, 0);
        EXPECT_EQ(GdiObjectCount(), objects);
        EXPECT_EQ(GetCurrentObject(SurfaceDC, OBJ_PEN), GetStockObject(NULL_PEN));
        EXPECT_EQ(GetCurrentObject(SurfaceDC, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
        // Every cell still holds one of the four colours or the background.
        const Cells cells = Snapshot();
        for (int i = 0; i < SURFACE_CELLS; ++i)
            ASSERT_LE(cells[i], CELL_GRAIN_DARK) << i;
    }
}

// Whatever the numbers, the script hands them on as read (out-of-range ones
// saturated); keeping GDI safe with them is the primitives' business.
TEST_F(SceneScript, NumbersReachTheDrawingCallsAsRead)
{
    const std::vector<std::pair<const char*, int32_t>> widths = {
        {"PENWIDTH 1025", 1025},
        {"PENWIDTH 99999999999999", INT32_MAX},
        {"PENWIDTH -2147483649", INT32_MIN},
        {"PENWIDTH -7", -7},
    };
    for (const auto& [text, width] : widths) {
        ScriptLine line = {};
        RunScriptCommand(line, ParseScriptLine(text, line));
        EXPECT_EQ(PenWidth, width) << text;
    }
    SetPenWidth(0);

    const std::vector<std::pair<const char*, ScriptCase>> cases = {
        {"ellipse 65537 wide",
            {"ELLIPSE -32600 100 32937 300 1\n",
                [] { DrawEllipse(-32600, 100, 32937, 300, DRAW_OUTLINE, PaletteColor(1)); }}},
        {"ellipse two million high, reversed",
            {"FILLELLIPSE 300 1000000 100 -1000000 3\n",
                [] { DrawEllipse(300, 1000000, 100, -1000000, DRAW_FILL, PaletteColor(3)); }}},
        {"box of any size",
            {"BOX -2000000 100 2000000 200 1\n",
                [] { DrawBox(-2000000, 100, 2000000, 200, DRAW_OUTLINE, PaletteColor(1)); }}},
    };
    for (const auto& [label, c] : cases)
        ExpectScriptDraws(c, label);
}

TEST_F(SceneScript, BinaryJunkIsReadToTheEnd)
{
    // Pseudo-random bytes, with the command words and digits mixed in so
    // that some lines draw.
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    const std::array<const char*, 8> words = {
        "LINE ", "BOX ", "FILLBOX ", "ELLIPSE ", "FILLELLIPSE ", "PENWIDTH ", "\n", " 1 "};
    std::string junk;
    while (junk.size() < 200000) {
        const uint32_t r = next();
        if (r % 5 == 0)
            junk += words[r / 5 % words.size()];
        else if (r % 5 == 1)
            junk += std::to_string(static_cast<int32_t>(next() * 977u) % 400);
        else
            junk += static_cast<char>(next() & 0xFF);
    }
    WriteScript(junk);
    const DWORD objects = GdiObjectCount();
    EXPECT_EQ(LoadSceneScript(), 1);
    EXPECT_EQ(PenWidth, 0);
    EXPECT_EQ(GdiObjectCount(), objects);
    const Cells cells = Snapshot();
    for (int i = 0; i < SURFACE_CELLS; ++i)
        ASSERT_LE(cells[i], CELL_GRAIN_DARK) << i;
}

// A wide line far beyond the Surface draws the cells of the same line cut
// short near it: plain GDI used to lose this stroke altogether.
TEST_F(SceneScript, AWideFarLineDrawsWhatItsNearPartDraws)
{
    ExpectScriptDraws({"PENWIDTH 3\nLINE -8388608 -8388608 8388608 8388608 1\n",
                          [] {
                              const HPEN pen = CreatePen(PS_SOLID, 3, PaletteColor(1));
                              const HGDIOBJ old = SelectObject(SurfaceDC, pen);
                              MoveToEx(SurfaceDC, -1000, -1000, nullptr);
                              LineTo(SurfaceDC, 1000, 1000);
                              SelectObject(SurfaceDC, old);
                              DeleteObject(pen);
                          }},
        "pen 3, +-2^23 diagonal");
}

std::string FileBytes(const char* name)
{
    std::string bytes;
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return bytes;
    std::array<char, 4096> buffer;
    for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;)
        bytes.append(buffer.data(), got);
    std::fclose(file);
    return bytes;
}

// What the real korvel-sim.exe, in the build tree's top folder, makes of a
// script: its exit code, its lint report and its picture's bytes.
struct SimRun {
    DWORD exitCode;
    std::string report;
    std::string png;
};

SimRun RunSim(const std::string& script)
{
    WriteScript(script);
    DeleteFileA("out.png");
    const ChildRun run =
        RunChild("..\\..\\korvel-sim.exe", "--script init.txt --lint --seed 1 --frames 0 --png out.png");
    SimRun sim = {run.exitCode, run.output, FileBytes("out.png")};
    DeleteFileA("out.png");
    return sim;
}

TEST_F(SceneScript, KorvelSimDrawsAndLintsEveryVariantAsThePlainFile)
{
    const std::string script =
        "; 业 the walls 😀\nPENWIDTH 3\nLINE 20 200 150 260 1\n\nbox 200 150 300 220 1\n"
        "circle 10 10 20 20 1\nFILLBOX 20 360 50 390 3\nLINE 0 380 300 380 7";
    const SimRun plain = RunSim(script);
    ASSERT_NE(plain.exitCode, CHILD_NOT_STARTED) << "korvel-sim.exe is not built";
    EXPECT_EQ(plain.report,
        "init.txt:6: \"circle 10 10 20 20 1\": unknown word \"CIRCLE\"\r\n"
        "init.txt:8: \"LINE 0 380 300 380 7\": colour 7 is outside 0..3\r\n");
    ASSERT_FALSE(plain.png.empty());
    EXPECT_NE(RunSim("").png, plain.png) << "the script draws nothing";
    for (const ScriptVariant& v : ScriptVariants(script)) {
        const SimRun sim = RunSim(v.bytes);
        EXPECT_EQ(sim.exitCode, plain.exitCode) << v.name;
        EXPECT_EQ(sim.report, plain.report) << v.name;
        EXPECT_TRUE(sim.png == plain.png) << v.name << ": the pictures differ";
    }
    // A Ctrl-Z ends korvel-sim's script as Korvel's, and its lint says where.
    const std::string head = "PENWIDTH 3\nLINE 20 200 150 260 1\n";
    const std::string tail = "box 200 150 300 220 1\n";
    const SimRun shorter = RunSim(head);
    EXPECT_EQ(shorter.report, "");
    EXPECT_TRUE(RunSim(head + tail).png != shorter.png);
    const std::string ends = " of the file ends the script; nothing after it is read\r\n";
    for (const auto& [bytes, report] :
        {std::pair{head + "\x1A" + tail, "init.txt:3: a Ctrl-Z (0x1A) at byte 34" + ends},
            std::pair{Utf16(head + "\x1A" + tail, false), "init.txt:3: a Ctrl-Z (0x1A) at byte 69" + ends}}) {
        const SimRun sim = RunSim(bytes);
        EXPECT_EQ(sim.report, report);
        EXPECT_TRUE(sim.png == shorter.png) << report;
    }
}

} // namespace
