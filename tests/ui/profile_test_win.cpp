// korvel.ini's text values under Wine, in files of the test's own: a path
// outside the ANSI code page survives, and the window's position beside it
// is still read and written by the narrow calls; the user's own file takes
// what the Windows folder's refuses, and each value is read from the file
// written last; a removal takes the key out of both.
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <windows.h>

#include "ui/profile_win.h"

namespace {

// Characters that no single ANSI code page holds together.
const std::wstring FAR_PATH = L"C:\\Users\\\u0416\u00e9\\\u30b9\u30af\u30ea\u30d7\u30c8\\\U0001F600.txt";

class Profile : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        base_ = std::wstring(folder) + L"korvel_profile_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::wstring(test->name(), test->name() + std::strlen(test->name()));
        windows_ = base_ + L".ini";
        narrow_ = std::string(windows_.begin(), windows_.end());
        localFolder_ = base_ + L"_local";
        Clean();
        ProfileFileName = narrow_.c_str();
        LocalProfileFolder = localFolder_.c_str();
    }
    void TearDown() override
    {
        ProfileFileName = "korvel.ini";
        LocalProfileFolder = nullptr;
        Clean();
    }
    void Clean()
    {
        DeleteFileW(windows_.c_str());
        RemoveDirectoryW(windows_.c_str());
        DeleteFileW((localFolder_ + L"\\korvel.ini").c_str());
        RemoveDirectoryW(localFolder_.c_str());
    }
    static std::string Bytes(const std::wstring& file)
    {
        std::ifstream in(std::string(file.begin(), file.end()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::wstring Read(const wchar_t* key)
    {
        std::wstring value;
        return ReadProfileText(L"Screensaver", key, value) ? value : L"(none)";
    }

    std::wstring base_, windows_, localFolder_;
    std::string narrow_;
};

TEST_F(Profile, AFarPathMakesTheFileUtf16AndThePositionStays)
{
    ASSERT_TRUE(WritePrivateProfileStringA("Window", "x", "-12", narrow_.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Window", "y", "34", narrow_.c_str()));
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, narrow_.c_str());
    ASSERT_EQ(WriteProfileText(L"Screensaver", L"script", FAR_PATH.c_str()), 0u);
    EXPECT_EQ(Bytes(windows_).substr(0, 2), "\xFF\xFE");
    EXPECT_TRUE(Read(L"script") == FAR_PATH);
    EXPECT_EQ(GetPrivateProfileIntA("Window", "x", 0, narrow_.c_str()), -12);
    EXPECT_EQ(GetPrivateProfileIntA("Window", "y", 0, narrow_.c_str()), 34);
    // The narrow calls keep the file as it is.
    ASSERT_TRUE(WritePrivateProfileStringA("Window", "x", "56", narrow_.c_str()));
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, narrow_.c_str());
    EXPECT_EQ(GetPrivateProfileIntA("Window", "x", 0, narrow_.c_str()), 56);
    EXPECT_TRUE(Read(L"script") == FAR_PATH);
    // A plain path, and none: the key goes, the rest stays.
    ASSERT_EQ(WriteProfileText(L"Screensaver", L"script", L"C:\\a.txt"), 0u);
    EXPECT_TRUE(Read(L"script") == L"C:\\a.txt");
    ASSERT_EQ(WriteProfileText(L"Screensaver", L"script", nullptr), 0u);
    EXPECT_TRUE(Read(L"script") == L"(none)");
    EXPECT_EQ(GetPrivateProfileIntA("Window", "y", 0, narrow_.c_str()), 34);
}

TEST_F(Profile, APlainPathLeavesANewFileInTheCodePage)
{
    ASSERT_EQ(WriteProfileText(L"Screensaver", L"script", L"C:\\Korvel\\init.txt"), 0u);
    const std::string bytes = Bytes(windows_);
    EXPECT_NE(bytes.find("script=C:\\Korvel\\init.txt"), std::string::npos) << bytes;
    EXPECT_TRUE(Read(L"script") == L"C:\\Korvel\\init.txt");
}

TEST_F(Profile, TheUsersOwnFileTakesWhatTheWindowsFoldersRefuses)
{
    // A folder of the file's name: the profile calls cannot write it.
    ASSERT_TRUE(CreateDirectoryW(windows_.c_str(), nullptr));
    ASSERT_EQ(WriteProfileText(L"Screensaver", L"script", FAR_PATH.c_str()), 0u);
    EXPECT_TRUE(Read(L"script") == FAR_PATH);
    EXPECT_EQ(Bytes(localFolder_ + L"\\korvel.ini").substr(0, 2), "\xFF\xFE");
    // The Windows folder's file writable again: it takes the next value, and
    // the user's copy, which would be read first, goes.
    ASSERT_TRUE(RemoveDirectoryW(windows_.c_str()));
    ASSERT_EQ(WriteProfileText(L"Screensaver", L"script", L"C:\\b.txt"), 0u);
    EXPECT_TRUE(Read(L"script") == L"C:\\b.txt");
    const std::wstring local = localFolder_ + L"\\korvel.ini";
    wchar_t left[16];
    EXPECT_EQ(GetPrivateProfileStringW(L"Screensaver", L"script", L"", left, 16, local.c_str()), 0u);
}

TEST_F(Profile, ARemovalTakesTheKeyOutOfBothFiles)
{
    ASSERT_EQ(WriteProfileText(L"Screensaver", L"script", L"C:\\a.txt"), 0u);
    ASSERT_TRUE(CreateDirectoryW(localFolder_.c_str(), nullptr));
    const std::wstring local = localFolder_ + L"\\korvel.ini";
    ASSERT_TRUE(WritePrivateProfileStringW(L"Screensaver", L"script", L"C:\\b.txt", local.c_str()));
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, local.c_str());
    EXPECT_TRUE(Read(L"script") == L"C:\\b.txt") << "the user's own file is read first";
    ASSERT_EQ(WriteProfileText(L"Screensaver", L"script", nullptr), 0u);
    EXPECT_TRUE(Read(L"script") == L"(none)");
}

TEST_F(Profile, NeitherFileTakesIt)
{
    ASSERT_TRUE(CreateDirectoryW(windows_.c_str(), nullptr));
    // A file where the user's folder would be made.
    std::ofstream(std::string(localFolder_.begin(), localFolder_.end())) << "x";
    EXPECT_NE(WriteProfileText(L"Screensaver", L"script", L"C:\\a.txt"), 0u);
    EXPECT_TRUE(Read(L"script") == L"(none)");
    DeleteFileW(localFolder_.c_str());
}

} // namespace
