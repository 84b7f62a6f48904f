// The whole-file replace on real files: the new file beside its target, the
// writes, the last step and what each way out leaves in the folder, and the
// refusals at the start with their causes.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

#include "files/whole_file_win.h"
#include "support/file_setup_win.h"

namespace {

class WholeFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"korvel_whole_file_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
        target = folder + L"\\out.txt";
    }

    void TearDown() override
    {
        for (const std::wstring& name : Names()) {
            const std::wstring path = folder + L"\\" + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!DeleteFileW(path.c_str()))
                RemoveDirectoryW(path.c_str());
        }
        RemoveDirectoryW(folder.c_str());
    }

    // The folder's entries, sorted.
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do
                if (found.cFileName[0] != L'.')
                    names.emplace_back(found.cFileName);
            while (FindNextFileW(search, &found));
            FindClose(search);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static void Put(const std::wstring& path, const std::string& bytes)
    {
        HANDLE file = CreateFileW(
            path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }

    static std::string Bytes(const std::wstring& path)
    {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return "(none)";
        std::string bytes(4096, '\0');
        DWORD got = 0;
        ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
        CloseHandle(file);
        bytes.resize(got);
        return bytes;
    }

    std::wstring folder;
    std::wstring target;
};

TEST_F(WholeFileTest, WrittenInPiecesItTakesTheTargetsPlaceAndAttributes)
{
    Put(target, "old");
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN);
    WholeFile file;
    ASSERT_EQ(StartWholeFile(file, target.c_str(), L"kvt"), 0u);
    EXPECT_TRUE(file.replaces);
    // Beside its target, with its extension, while it is written.
    const std::vector<std::wstring> during = Names();
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0].substr(0, 3) + during[0].substr(7), L"kvt.txt");
    EXPECT_EQ(WriteWholeFile(file, "new ", 4), 0u);
    EXPECT_EQ(WriteWholeFile(file, "content", 7), 0u);
    EXPECT_EQ(Bytes(target), "old");
    ASSERT_EQ(FinishWholeFile(file, true), 0u);
    EXPECT_EQ(Bytes(target), "new content");
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"out.txt"});
    EXPECT_NE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_TRUE(file.kept.empty());

    // A target that is not there yet.
    const std::wstring fresh = folder + L"\\fresh.png";
    ASSERT_EQ(StartWholeFile(file, fresh.c_str(), L"kvt"), 0u);
    EXPECT_FALSE(file.replaces);
    WriteWholeFile(file, "png", 3);
    ASSERT_EQ(FinishWholeFile(file, true), 0u);
    EXPECT_EQ(Bytes(fresh), "png");
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"fresh.png", L"out.txt"}));
}

TEST_F(WholeFileTest, AbandonedOrKilledTheNewFileGoesAndTheTargetStays)
{
    Put(target, "old");
    WholeFile file;
    ASSERT_EQ(StartWholeFile(file, target.c_str(), L"kvt"), 0u);
    WriteWholeFile(file, "half", 4);
    AbandonWholeFile(file);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"out.txt"});
    EXPECT_EQ(Bytes(target), "old");
    // A process that is killed only has its handles closed.
    ASSERT_EQ(StartWholeFile(file, target.c_str(), L"kvt"), 0u);
    WriteWholeFile(file, "half", 4);
    CloseHandle(file.handle);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"out.txt"});
    EXPECT_EQ(Bytes(target), "old");
}

TEST_F(WholeFileTest, WhenTheLastStepFailsTheFinishedFileIsKeptOrRemovedAsAsked)
{
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "removed");
        Put(target, "old");
        WholeFile file;
        ASSERT_EQ(StartWholeFile(file, target.c_str(), L"kvt"), 0u);
        WriteWholeFile(file, "finished", 8);
        // Another program opens the target meanwhile, and lets no one
        // replace it.
        HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_NE(FinishWholeFile(file, keep), 0u);
        CloseHandle(held);
        EXPECT_EQ(Bytes(target), "old");
        EXPECT_FALSE(file.targetGone);
        if (keep) {
            ASSERT_FALSE(file.kept.empty());
            EXPECT_EQ(file.kept.rfind(folder + L"\\kvt", 0), 0u);
            EXPECT_EQ(Bytes(file.kept), "finished");
            EXPECT_EQ(Names().size(), 2u);
            DeleteFileW(file.kept.c_str());
        } else {
            EXPECT_TRUE(file.kept.empty());
        }
        EXPECT_EQ(Names(), std::vector<std::wstring>{L"out.txt"});
    }
}

TEST_F(WholeFileTest, RefusesAtTheStartWithTheCauseAndMakesNothing)
{
    struct Case {
        const char* what;
        std::wstring path;
        FileSetup setup;
        FileRefusal refusal;
    };
    const Case cases[] = {
        {"a folder", target, FileSetup::FOLDER, FileRefusal::FOLDER},
        {"a name that ends in a separator", folder + L"\\", FileSetup::NONE, FileRefusal::FOLDER},
        {"a device", L"NUL", FileSetup::NONE, FileRefusal::DEVICE},
        {"its folder missing", folder + L"\\missing\\x.png", FileSetup::NONE, FileRefusal::NO_FOLDER},
        {"a name of 256 characters", folder + L"\\" + std::wstring(252, L'n') + L".png", FileSetup::NONE,
            FileRefusal::TOO_LONG},
        {"read-only", target, FileSetup::READ_ONLY, FileRefusal::READ_ONLY},
        {"held open by another program", target, FileSetup::HELD, FileRefusal::IN_USE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE held = SetUpFile(c.setup, target, "old");
        const std::vector<std::wstring> before = Names();
        WholeFile file;
        EXPECT_NE(StartWholeFile(file, c.path.c_str(), L"kvt"), 0u);
        EXPECT_EQ(file.refusal, c.refusal);
        EXPECT_EQ(file.handle, INVALID_HANDLE_VALUE);
        EXPECT_EQ(Names(), before);
        TearDownFile(target, held);
    }
}

TEST_F(WholeFileTest, APathPastTheOld260CharactersIsReplacedAsAnyOther)
{
    std::wstring deep = folder;
    for (int i = 0; i < 3; ++i) {
        deep += L"\\" + std::wstring(100, static_cast<wchar_t>(L'a' + i));
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
    }
    const std::wstring path = deep + L"\\picture.png";
    ASSERT_GT(path.size(), 260u);
    for (const char* content : {"first", "second"}) {
        WholeFile file;
        ASSERT_EQ(StartWholeFile(file, path.c_str(), L"kvt"), 0u);
        WriteWholeFile(file, content, std::char_traits<char>::length(content));
        EXPECT_EQ(FinishWholeFile(file, true), 0u);
        EXPECT_EQ(Bytes(L"\\\\?\\" + path), content);
    }
    DeleteFileW((L"\\\\?\\" + path).c_str());
    for (int i = 0; i < 3; ++i) {
        RemoveDirectoryW((L"\\\\?\\" + deep).c_str());
        deep.resize(deep.rfind(L'\\'));
    }
}

} // namespace
