// Saving the doodle through the real window: strokes sent as mouse messages
// and drawn by real GDI, the lines appended to real files and run again by
// the real script loader over the scene as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/script_run.h"
#include "files/error_words_win.h"
#include "script/scene_script.h"
#include "sim/world.h"
#include "support/file_setup_win.h"
#include "surface/surface_win.h"
#include "ui/doodle_record.h"
#include "ui/doodle_save_win.h"
#include "ui/doodle_win.h"
#include "ui/system_menu_win.h"
#include "ui/ui_host_win.h"

namespace {

struct Point {
    int32_t x, y;
};

using Cells = std::vector<uint8_t>;

Cells SurfaceCells()
{
    GdiFlush();
    return Cells(Surface, Surface + SURFACE_CELLS);
}

void PutCells(const Cells& cells)
{
    GdiFlush();
    std::memcpy(Surface, cells.data(), SURFACE_CELLS);
}

// Walls as a wall map: grains and empty cells alike are open.
std::vector<bool> Walls(const Cells& cells)
{
    std::vector<bool> walls(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        walls[i] = cells[i] == CELL_WALL;
    return walls;
}

std::string Bytes(const std::wstring& path)
{
    std::string bytes;
    if (std::FILE* file = _wfopen(path.c_str(), L"rb")) {
        char chunk[4096];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            bytes.append(chunk, got);
        std::fclose(file);
    }
    return bytes;
}

void Put(const std::wstring& path, const std::string& bytes)
{
    std::FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

class DoodleSave : public testing::Test {
public:
    void SetUp() override
    {
        OpenUiHost();
        if (DoodleEnabled == 0)
            SendMessageW(MainWindow, WM_SYSCOMMAND, CMD_DOODLE, 0);
        ForgetDoodleMarks();
        // A scene of walls, grains and open cells in stripes, with the
        // border, so that both the pen and the eraser change something.
        Cells scene(SURFACE_CELLS, CELL_EMPTY);
        for (int32_t y = 0; y < SURFACE_HEIGHT; ++y)
            for (int32_t x = 0; x < SURFACE_WIDTH; ++x)
                scene[CellIndex(x, y)] = (x / 7 + y / 5) % 3 == 0 ? CELL_WALL
                    : (x + y) % 4 == 0                            ? CELL_GRAIN
                                                                  : CELL_EMPTY;
        for (int32_t x = 0; x < SURFACE_WIDTH; ++x)
            scene[CellIndex(x, 0)] = scene[CellIndex(x, SURFACE_HEIGHT - 1)] = CELL_WALL;
        for (int32_t y = 0; y < SURFACE_HEIGHT; ++y)
            scene[CellIndex(0, y)] = scene[CellIndex(SURFACE_WIDTH - 1, y)] = CELL_WALL;
        start = scene;
        PutCells(start);

        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"korvel_doodle_save_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
        script = folder + L"\\init.txt";
        DeleteFileW(script.c_str());
    }

    void TearDown() override
    {
        SetFileAttributesW(script.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(script.c_str());
        RemoveDirectoryW(script.c_str());
        RemoveDirectoryW(folder.c_str());
        ScriptFilePath = nullptr;
    }

    static void Drag(bool pen, int32_t size, std::initializer_list<Point> points)
    {
        SendMessageW(MainWindow, WM_SYSCOMMAND, (pen ? CMD_PEN_SIZE_BASE : CMD_ERASER_SIZE_BASE) + size, 0);
        const Point* p = points.begin();
        const UINT down = pen ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        SendMessageW(MainWindow, down, 0, MouseAt(p->x, p->y));
        for (++p; p != points.end(); ++p)
            SendMessageW(MainWindow, WM_MOUSEMOVE, 0, MouseAt(p->x, p->y));
        SendMessageW(MainWindow, pen ? WM_LBUTTONUP : WM_RBUTTONUP, 0, 0);
    }

    // A restart: the scene as it was, then the whole script over it.
    Cells Restarted()
    {
        PutCells(start);
        ScriptFilePath = script.c_str();
        EXPECT_EQ(LoadSceneScript(), 1);
        ScriptFilePath = nullptr;
        return SurfaceCells();
    }

    Cells start;
    std::wstring folder;
    std::wstring script;
};

void DrawSome(bool more)
{
    DoodleSave::Drag(true, 0, {{20, 30}, {120, 80}, {200, 60}});
    DoodleSave::Drag(false, 2, {{40, 300}, {300, 320}}); // through the scene's walls
    DoodleSave::Drag(true, 1, {{250, 100}, {250, 390}, {400, 390}}); // on past the edge
    if (more) {
        DoodleSave::Drag(false, 1, {{110, 75}, {130, 85}}); // into the first stroke
        DoodleSave::Drag(true, 2, {{10, 200}, {330, 210}});
    }
}

TEST_F(DoodleSave, ARestartDrawsEveryWallAgainAndASecondSaveAddsOnlyWhatIsNew)
{
    DrawSome(false);
    const Cells first = SurfaceCells();
    ASSERT_NE(Walls(first), Walls(start));
    ASSERT_EQ(SaveDoodleTo(script.c_str()), 0u);
    const std::string once = Bytes(script);
    EXPECT_EQ(once.rfind("; drawn with the doodle pen, saved ", 0), 0u) << once;
    EXPECT_EQ(Walls(Restarted()), Walls(first));

    // The run goes on from the drawing as it was. The same strokes again
    // change nothing, so nothing is written.
    PutCells(first);
    DrawSome(false);
    ASSERT_EQ(SaveDoodleTo(script.c_str()), 0u);
    EXPECT_EQ(Bytes(script), once);
    DrawSome(true);
    const Cells second = SurfaceCells();
    ASSERT_EQ(SaveDoodleTo(script.c_str()), 0u);
    const std::string twice = Bytes(script);
    ASSERT_EQ(twice.rfind(once, 0), 0u) << "the first save stays as it was";
    // What the second save added is all that changed since the first.
    PutCells(first);
    Put(script, twice.substr(once.size()));
    ScriptFilePath = script.c_str();
    LoadSceneScript();
    EXPECT_EQ(Walls(SurfaceCells()), Walls(second));
    Put(script, twice);
    EXPECT_EQ(Walls(Restarted()), Walls(second));
}

TEST_F(DoodleSave, TheLinesGoWhereTheScriptReadsThemInItsOwnEncoding)
{
    struct Case {
        const char* what;
        std::string old; // the script before; what follows a Ctrl-Z stays after the lines
        std::string kept; // what of it comes first
        std::string after;
    };
    // Old scripts of comments only, so that the scene they leave is the start.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string(";\0 \0m\0i\0n\0e\0", 12);
    const Case cases[] = {
        {"no line end at the end", "; mine", "; mine\r\n", ""},
        {"a Ctrl-Z and notes after it", "; mine\r\n\x1Anotes", "; mine\r\n", "\x1Anotes"},
        {"UTF-16, no line end at the end", utf16, utf16 + std::string("\r\0\n\0;\0", 6), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutCells(start);
        ForgetDoodleMarks();
        Put(script, c.old);
        DrawSome(false);
        const Cells drawn = SurfaceCells();
        ASSERT_EQ(SaveDoodleTo(script.c_str()), 0u);
        const std::string now = Bytes(script);
        ASSERT_EQ(now.rfind(c.kept, 0), 0u);
        ASSERT_EQ(now.substr(now.size() - c.after.size()), c.after);
        EXPECT_EQ(Walls(Restarted()), Walls(drawn));
    }
}

TEST_F(DoodleSave, ARefusedWriteLeavesTheOldScriptAsItWasAndKeepsTheDoodle)
{
    const std::string old = "; my walls\r\n; drawn by hand\r\n";
    DrawSome(false);
    const Cells drawn = SurfaceCells();

    Put(script, old);
    SetFileAttributesW(script.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_NE(SaveDoodleTo(script.c_str()), 0u) << "read-only";
    SetFileAttributesW(script.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Bytes(script), old);

    // Another program holds it open and lets it be read and written, not
    // replaced: the new script is written, then cannot take its place.
    HANDLE held = CreateFileW(script.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_NE(SaveDoodleTo(script.c_str()), 0u) << "held open";
    CloseHandle(held);
    EXPECT_EQ(Bytes(script), old);

    DeleteFileW(script.c_str());
    ASSERT_TRUE(CreateDirectoryW(script.c_str(), nullptr));
    EXPECT_NE(SaveDoodleTo(script.c_str()), 0u) << "a folder of that name";
    EXPECT_EQ(GetFileAttributesW(script.c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD{FILE_ATTRIBUTE_DIRECTORY});
    ASSERT_TRUE(RemoveDirectoryW(script.c_str()));

    // No temporary file is left behind, and the doodle is still there to save.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    int entries = 0;
    if (search != INVALID_HANDLE_VALUE) {
        do
            entries += found.cFileName[0] != L'.';
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    EXPECT_EQ(entries, 0);
    Put(script, old);
    ASSERT_EQ(SaveDoodleTo(script.c_str()), 0u);
    EXPECT_EQ(Bytes(script).rfind(old, 0), 0u);
    EXPECT_EQ(Walls(Restarted()), Walls(drawn));
}

TEST_F(DoodleSave, TheMenuItemSavesToInitTxtInTheCurrentFolder)
{
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    DrawSome(false);
    const Cells drawn = SurfaceCells();
    EXPECT_EQ(SendMessageW(MainWindow, WM_SYSCOMMAND, CMD_SAVE_DOODLE, 0), 0);
    SetCurrentDirectoryW(current);
    EXPECT_EQ(Walls(Restarted()), Walls(drawn));
}

TEST_F(DoodleSave, ARefusalNamesTheFileAndItsCauseInTheMenusLanguage)
{
    struct Case {
        const char* what;
        FileSetup setup;
        bool folderMissing;
        const wchar_t* cause;
    };
    const Case cases[] = {
        {"read-only", FileSetup::READ_ONLY, false, L"ファイルは読み取り専用です。"},
        {"a folder of that name", FileSetup::FOLDER, false, L"ファイルではなくフォルダーです。"},
        // Under Wine the save would have replaced it all the same.
        {"held open by another program", FileSetup::HELD, false,
            L"ほかのプログラムがファイルを開いています。"},
        {"its folder missing", FileSetup::NONE, true, L"保存先のフォルダーがありません。"},
    };
    const std::string old = "; my walls\r\n";
    DrawSome(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = c.folderMissing ? folder + L"\\missing\\init.txt" : script;
        HANDLE held = SetUpFile(c.setup, script, old);
        WholeFile file;
        const DWORD error = SaveDoodleTo(path.c_str(), file);
        const std::wstring message = DoodleSaveMessage(path, error, file);
        const std::string after = Bytes(script);
        TearDownFile(script, held);
        EXPECT_NE(error, 0u);
        EXPECT_EQ(
            message.rfind(L"落書きを保存できませんでした。\n" + path + L"\n\n" + c.cause + L"\n", 0), 0u)
            << testing::PrintToString(message);
        EXPECT_NE(message.find(ErrorWords(error)), std::wstring::npos) << testing::PrintToString(message);
        EXPECT_NE(message.find(L"ファイルは元のままです。"), std::wstring::npos);
        if (c.setup == FileSetup::READ_ONLY || c.setup == FileSetup::HELD) {
            EXPECT_EQ(after, old);
        }
    }
}

TEST_F(DoodleSave, AScriptPastTheOld260CharactersIsSavedAndNamedShortened)
{
    // A folder of more than 260 characters, as Korvel may be started in.
    std::wstring deep = folder;
    for (const wchar_t name : {L'a', L'b', L'c'})
        deep += L"\\" + std::wstring(100, name);
    std::wstring made = L"\\\\?\\" + folder;
    for (const wchar_t name : {L'a', L'b', L'c'})
        ASSERT_TRUE(CreateDirectoryW((made += L"\\" + std::wstring(100, name)).c_str(), nullptr));
    const std::wstring longScript = deep + L"\\init.txt";
    const std::wstring extended = L"\\\\?\\" + longScript;
    ASSERT_GE(longScript.size(), 260u);
    DrawSome(false);
    EXPECT_EQ(SaveDoodleTo(longScript.c_str()), 0u);
    EXPECT_EQ(Bytes(extended).rfind("; drawn with the doodle pen, saved ", 0), 0u);

    DrawSome(true);
    SetFileAttributesW(extended.c_str(), FILE_ATTRIBUTE_READONLY);
    WholeFile file;
    const DWORD error = SaveDoodleTo(longScript.c_str(), file);
    const std::wstring message = DoodleSaveMessage(longScript, error, file);
    SetFileAttributesW(extended.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The path's line: its start and its end, the file's name in full.
    const size_t first = message.find(L'\n') + 1;
    const std::wstring shown = message.substr(first, message.find(L'\n', first) - first);
    EXPECT_NE(error, 0u);
    EXPECT_EQ(shown.size(), 120u) << testing::PrintToString(shown);
    EXPECT_EQ(shown.substr(0, 20), longScript.substr(0, 20));
    EXPECT_EQ(shown.substr(shown.size() - 20), longScript.substr(longScript.size() - 20));
    EXPECT_NE(shown.find(L"\u2026"), std::wstring::npos);

    DeleteFileW(extended.c_str());
    for (int i = 0; i < 3; ++i) {
        RemoveDirectoryW(made.c_str());
        made.resize(made.rfind(L'\\'));
    }
}

} // namespace
