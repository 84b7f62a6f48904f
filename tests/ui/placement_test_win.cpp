// The remembered window position through the real profile calls, with a
// profile file and a user's folder of the test's own (never the prefix's
// korvel.ini), and where real windows land.
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "host/display_scale_win.h"
#include "sim/world.h"
#include "surface/surface_win.h"
#include "ui/placement_win.h"

namespace {

constexpr int START_X = 150;
constexpr int START_Y = 120;

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file's lines without line ends and blanks, as a set.
std::set<std::string> Lines(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            lines.insert(line);
    }
    return lines;
}

// A whole file through the wide calls, as the user's folder needs them.
std::string ReadWide(const std::wstring& path)
{
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string text(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    return text;
}

void WriteWide(const std::wstring& path, const std::string& text)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

POINT TopLeft(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return {rect.left, rect.top};
}

// A fresh hidden window at a known place as MainWindow, and a profile file
// and a user's folder (not made yet) of this test alone in the temporary
// directory. The folder's name is outside the ANSI code page, as a user's
// may be.
class Placement : public testing::Test {
protected:
    void SetUp() override
    {
        AppInstance = GetModuleHandleA(nullptr);
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = PlainWindowProc;
        windowClass.hInstance = AppInstance;
        windowClass.lpszClassName = "KORVEL_PLACEMENT_TEST";
        RegisterClassA(&windowClass);
        MainWindow = OpenWindow();
        ASSERT_NE(MainWindow, nullptr);

        char directory[MAX_PATH];
        GetTempPathA(MAX_PATH, directory);
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        profile_ = std::string(directory) + "korvel_" + std::to_string(GetCurrentProcessId()) + "_" +
            test->name() + ".ini";
        for (char& c : profile_)
            if (c == '/')
                c = '_';
        DeleteFileA(profile_.c_str());
        ProfileFileName = profile_.c_str();

        localFolder_ = std::wstring(profile_.begin(), profile_.end() - 4) + L"_\u30b3\u30eb\u30d9\u30eb";
        localFile_ = localFolder_ + L"\\korvel.ini";
        DeleteFileW(localFile_.c_str());
        RemoveDirectoryW(localFolder_.c_str());
        LocalProfileFolder = localFolder_.c_str();
    }
    void TearDown() override
    {
        if (IsWindow(MainWindow))
            DestroyWindow(MainWindow);
        MainWindow = nullptr;
        ProfileFileName = "korvel.ini";
        LocalProfileFolder = nullptr;
        DeleteFileA(profile_.c_str());
        RemoveDirectoryA(profile_.c_str());
        DeleteFileW(localFile_.c_str());
        RemoveDirectoryW(localFolder_.c_str());
    }

    static HWND OpenWindow()
    {
        return CreateWindowExA(0, "KORVEL_PLACEMENT_TEST", "Korvel", WS_OVERLAPPEDWINDOW, START_X, START_Y,
            200, 150, nullptr, nullptr, AppInstance, nullptr);
    }

    void WriteProfile(const std::string& text) const
    {
        std::ofstream out(profile_, std::ios::binary);
        out << text;
    }

    // The user's file with a folder made for it.
    void WriteLocal(const std::string& text) const
    {
        CreateDirectoryW(localFolder_.c_str(), nullptr);
        WriteWide(localFile_, text);
    }

    std::string profile_;
    std::wstring localFolder_;
    std::wstring localFile_;
};

struct RestoreCase {
    const char* name;
    const char* profile; // nullptr: no file at all
    POINT expected;
};

class RestoreFrom : public Placement, public testing::WithParamInterface<RestoreCase> { };

TEST_P(RestoreFrom, MovesOnlyWhenXIsSavedThenShows)
{
    const RestoreCase& c = GetParam();
    if (c.profile != nullptr)
        WriteProfile(c.profile);
    RestoreWindowPosition();
    const POINT at = TopLeft(MainWindow);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
    EXPECT_TRUE(IsWindowVisible(MainWindow));
    EXPECT_FALSE(IsIconic(MainWindow));
    // Reading never writes: a missing file stays missing.
    if (c.profile == nullptr) {
        EXPECT_EQ(GetFileAttributesA(profile_.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, RestoreFrom,
    testing::Values(RestoreCase{"NoFile", nullptr, {START_X, START_Y}},
        RestoreCase{"Saved", "[Window]\r\nx=250\r\ny=180\r\n", {250, 180}},
        RestoreCase{"NoSection", "[Other]\r\nx=250\r\ny=180\r\n", {START_X, START_Y}},
        RestoreCase{"XMissing", "[Window]\r\ny=180\r\n", {START_X, START_Y}},
        // Closed partly left of the screen, or on a monitor left of it.
        RestoreCase{"XNegative", "[Window]\r\nx=-8\r\ny=180\r\n", {-8, 180}},
        RestoreCase{"XNegativeYMissing", "[Window]\r\nx=-1\r\n", {-1, -1}},
        RestoreCase{"XEmpty", "[Window]\r\nx=\r\ny=180\r\n", {START_X, START_Y}},
        RestoreCase{"XZero", "[Window]\r\nx=0\r\ny=180\r\n", {0, 180}},
        RestoreCase{"YMissing", "[Window]\r\nx=250\r\n", {250, -1}},
        RestoreCase{"YNegative", "[Window]\r\nx=250\r\ny=-5\r\n", {250, -5}},
        RestoreCase{"OtherKeysAround", "[A]\r\nx=5\r\n[Window]\r\nq=1\r\ny=40\r\nx=60\r\n", {60, 40}}),
    [](const testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

TEST_F(Placement, ClosingWithoutAFileCreatesItAndDestroysTheWindow)
{
    SetWindowPos(MainWindow, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(OnClose(MainWindow, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(MainWindow));
    const std::set<std::string> lines = Lines(ReadText(profile_));
    EXPECT_EQ(lines, (std::set<std::string>{"[Window]", "x=123", "y=77"}));
}

TEST_F(Placement, NegativePositionsAreWrittenAsPlainDecimals)
{
    SetWindowPos(MainWindow, nullptr, -8, -3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    OnClose(MainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(Lines(ReadText(profile_)), (std::set<std::string>{"[Window]", "x=-8", "y=-3"}));
}

TEST_F(Placement, ClosingMinimizedSavesTheRestoredPositionAndTheNextStartUsesIt)
{
    SetWindowPos(MainWindow, nullptr, 321, 234, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(MainWindow, SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(IsIconic(MainWindow));
    OnClose(MainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(Lines(ReadText(profile_)), (std::set<std::string>{"[Window]", "x=321", "y=234"}));

    MainWindow = OpenWindow();
    RestoreWindowPosition();
    const POINT at = TopLeft(MainWindow);
    EXPECT_EQ(at.x, 321);
    EXPECT_EQ(at.y, 234);
}

TEST_F(Placement, ClosingKeepsEveryOtherSectionAndKey)
{
    WriteProfile("[Before]\r\na=1\r\nlong key=some text\r\n\r\n"
                 "[Window]\r\nz=zz\r\nx=5\r\ny=6\r\nw=7\r\n"
                 "[After]\r\nx=8\r\nb=2\r\n");
    SetWindowPos(MainWindow, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    OnClose(MainWindow, WM_CLOSE, 0, 0);
    const std::set<std::string> expected = {"[Before]", "a=1", "long key=some text", "[Window]", "z=zz",
        "x=40", "y=50", "w=7", "[After]", "x=8", "b=2"};
    EXPECT_EQ(Lines(ReadText(profile_)), expected);
    // And the platform reads back what it wrote, in the right sections.
    EXPECT_EQ(GetPrivateProfileIntA("Window", "x", -1, profile_.c_str()), 40u);
    EXPECT_EQ(GetPrivateProfileIntA("Window", "y", -1, profile_.c_str()), 50u);
    EXPECT_EQ(GetPrivateProfileIntA("After", "x", -1, profile_.c_str()), 8u);
}

TEST_F(Placement, PositionOnNoMonitorOpensInsideTheRealWorkArea)
{
    // The platform's own monitor lookup; the desktops that this display lacks
    // are in the desktop placement tests.
    WriteProfile("[Window]\r\nx=5000\r\ny=5000\r\n");
    RECT window = {};
    GetWindowRect(MainWindow, &window);
    RestoreWindowPosition();
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(MainWindow, MONITOR_DEFAULTTONEAREST), &monitor);
    const POINT at = TopLeft(MainWindow);
    EXPECT_EQ(at.x, monitor.rcWork.right - (window.right - window.left));
    EXPECT_EQ(at.y, monitor.rcWork.bottom - (window.bottom - window.top));
}

TEST_F(Placement, RestoringKeepsTheSizeAndPaintsAtOnce)
{
    WriteProfile("[Window]\r\nx=250\r\ny=180\r\n");
    RECT before = {};
    GetWindowRect(MainWindow, &before);
    RestoreWindowPosition();
    RECT after = {};
    GetWindowRect(MainWindow, &after);
    EXPECT_EQ(after.left, 250);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    // Painted already: nothing is left for a later paint message.
    EXPECT_FALSE(GetUpdateRect(MainWindow, nullptr, FALSE));
}

// Where the Windows folder's file can be written it keeps the position as it
// always has, and the user's folder is never made.
TEST_F(Placement, AWritableWindowsFolderFileKeepsThePositionAndTheUsersFolderIsLeftAlone)
{
    SetWindowPos(MainWindow, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    OnClose(MainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(Lines(ReadText(profile_)), (std::set<std::string>{"[Window]", "x=123", "y=77"}));
    EXPECT_FALSE(Exists(localFolder_));
}

// A folder in the file's place refuses the write as the Windows folder does
// a standard user's 64-bit program.
TEST_F(Placement, ARefusedWindowsFolderFileLeavesThePositionInTheUsersFileForTheNextStart)
{
    ASSERT_TRUE(CreateDirectoryA(profile_.c_str(), nullptr));
    SetWindowPos(MainWindow, nullptr, 321, 234, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    OnClose(MainWindow, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(MainWindow));
    EXPECT_EQ(Lines(ReadWide(localFile_)), (std::set<std::string>{"[Window]", "x=321", "y=234"}));

    MainWindow = OpenWindow();
    RestoreWindowPosition();
    const POINT at = TopLeft(MainWindow);
    EXPECT_EQ(at.x, 321);
    EXPECT_EQ(at.y, 234);
}

// Written again where the Windows folder's file takes it, the position leaves
// the user's file, whose older copy would otherwise be read in its place.
TEST_F(Placement, AWritableWindowsFolderFileAgainTakesThePositionOutOfTheUsersFile)
{
    WriteProfile("[Window]\r\nx=250\r\ny=180\r\n");
    WriteLocal("[Window]\r\nx=300\r\ny=200\r\n[Other]\r\nk=v\r\n");
    SetWindowPos(MainWindow, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    OnClose(MainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(Lines(ReadText(profile_)), (std::set<std::string>{"[Window]", "x=40", "y=50"}));
    EXPECT_EQ(Lines(ReadWide(localFile_)), (std::set<std::string>{"[Other]", "k=v"}));

    MainWindow = OpenWindow();
    RestoreWindowPosition();
    const POINT at = TopLeft(MainWindow);
    EXPECT_EQ(at.x, 40);
    EXPECT_EQ(at.y, 50);
}

// How the window is shown goes into a section of its own beside the
// position, in whichever file takes the position, and comes back from there:
// on top, and the factor, fitted to the screen.
TEST_F(Placement, OnTopAndTheViewFactorAreKeptBesideThePosition)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the user's file" : "the Windows folder's file");
        if (refused) {
            DeleteFileA(profile_.c_str());
            ASSERT_TRUE(CreateDirectoryA(profile_.c_str(), nullptr));
        }
        SetWindowPos(MainWindow, nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SetAlwaysOnTop(1);
        ViewFactorChoice = 2;
        OnClose(MainWindow, WM_CLOSE, 0, 0);
        EXPECT_EQ(Lines(refused ? ReadWide(localFile_) : ReadText(profile_)),
            (std::set<std::string>{"[Window]", "x=60", "y=70", "[View]", "factor=2", "topmost=1"}));
        AlwaysOnTop = 0;
        ViewFactorChoice = 0;

        MainWindow = OpenWindow();
        RestoreWindowPosition();
        EXPECT_EQ(AlwaysOnTop, 1);
        EXPECT_NE(GetWindowLongPtrA(MainWindow, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
        EXPECT_EQ(ViewFactorChoice, 2);
        RECT client = {};
        GetClientRect(MainWindow, &client);
        EXPECT_EQ(client.right, SURFACE_WIDTH * 2);
        EXPECT_EQ(client.bottom, SURFACE_HEIGHT * 2);
        EXPECT_EQ(TopLeft(MainWindow).x, 60);
        SetAlwaysOnTop(0);
        ViewFactorChoice = 0;
        DisplayScale = 1;
    }
}

struct ViewCase {
    const char* text;
    int32_t factor, topmost, scale;
};

TEST_F(Placement, TheViewSectionReadsOnlyFactorsOfTheMenu)
{
    // The tests' display is 1024 rows high: x3's window does not fit.
    constexpr ViewCase cases[] = {
        {"[View]\r\nfactor=3\r\ntopmost=0\r\n", 3, 0, 2},
        {"[View]\r\nfactor=7\r\n", 0, 0, 1},
        {"[View]\r\nfactor=-1\r\ntopmost=2\r\n", 0, 1, 1},
        {"[Window]\r\nx=5\r\n[Other]\r\nfactor=2\r\n", 0, 0, 1},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.text);
        WriteProfile(c.text);
        RestoreWindowPosition();
        EXPECT_EQ(ViewFactorChoice, c.factor);
        EXPECT_EQ(AlwaysOnTop, c.topmost);
        EXPECT_EQ(DisplayScale, c.scale);
        SetAlwaysOnTop(0);
        ViewFactorChoice = 0;
        DisplayScale = 1;
    }
}

struct BothFilesCase {
    const char* name;
    const char* windowsFolder; // nullptr: no file
    const char* users; // nullptr: no file
    POINT expected;
};

void PrintTo(const BothFilesCase& c, std::ostream* out)
{
    *out << c.name;
}

class RestoreFromBoth : public Placement, public testing::WithParamInterface<BothFilesCase> { };

// The user's file is read, both numbers from it, whenever it holds an x; the
// Windows folder's file otherwise.
TEST_P(RestoreFromBoth, TakesTheUsersFileWhenItHoldsAnX)
{
    const BothFilesCase& c = GetParam();
    if (c.windowsFolder != nullptr)
        WriteProfile(c.windowsFolder);
    if (c.users != nullptr)
        WriteLocal(c.users);
    RestoreWindowPosition();
    const POINT at = TopLeft(MainWindow);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
}

constexpr const char* WINDOWS_FOLDER_SAVED = "[Window]\r\nx=250\r\ny=180\r\n";

INSTANTIATE_TEST_SUITE_P(Profiles, RestoreFromBoth,
    testing::Values(BothFilesCase{"UsersOnly", nullptr, "[Window]\r\nx=60\r\ny=40\r\n", {60, 40}},
        BothFilesCase{
            "UsersOverWindowsFolder", WINDOWS_FOLDER_SAVED, "[Window]\r\nx=60\r\ny=40\r\n", {60, 40}},
        BothFilesCase{"UsersYMissing", WINDOWS_FOLDER_SAVED, "[Window]\r\nx=60\r\n", {60, -1}},
        BothFilesCase{"UsersXNegative", WINDOWS_FOLDER_SAVED, "[Window]\r\nx=-8\r\ny=40\r\n", {-8, 40}},
        BothFilesCase{"UsersXMissing", WINDOWS_FOLDER_SAVED, "[Window]\r\ny=40\r\n", {250, 180}},
        BothFilesCase{"UsersOtherSection", WINDOWS_FOLDER_SAVED, "[Other]\r\nx=60\r\ny=40\r\n", {250, 180}}),
    [](const testing::TestParamInfo<BothFilesCase>& info) { return std::string(info.param.name); });

} // namespace
