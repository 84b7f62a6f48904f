// The version resources of the built programs, read back from their files
// as Windows reads them for the Details tab of a file's properties.
#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "res/korvel_version.h"

namespace {

// The folder of the programs: KORVEL_PROGRAMS_DIR when set (the package test
// points it at an unpacked zip), else the build tree's, found from this test's
// own file.
std::wstring ProgramPath(const wchar_t* name)
{
    if (const wchar_t* dir = _wgetenv(L"KORVEL_PROGRAMS_DIR"); dir != nullptr && *dir != 0)
        return std::wstring(dir) + L"\\" + name;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    path.erase(path.find_last_of(L"\\/") + 1);
    return path + PROGRAMS_FROM_TEST + L"\\" + name;
}

struct VersionInfo {
    std::vector<uint8_t> block;

    bool Read(const std::wstring& path)
    {
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
        if (size == 0)
            return false;
        block.resize(size);
        return GetFileVersionInfoW(path.c_str(), 0, size, block.data()) != 0;
    }
    const void* Query(const std::wstring& key, UINT* length = nullptr)
    {
        void* value = nullptr;
        UINT n = 0;
        if (!VerQueryValueW(block.data(), key.c_str(), &value, &n))
            return nullptr;
        if (length != nullptr)
            *length = n;
        return value;
    }
    std::wstring String(const wchar_t* name)
    {
        const void* value = Query(std::wstring(L"\\StringFileInfo\\040904B0\\") + name);
        return value != nullptr ? static_cast<const wchar_t*>(value) : L"(missing)";
    }
};

// KORVEL_VERSION's numbers, padded with zeros to the four of a fixed version.
std::array<uint16_t, 4> VersionNumbers()
{
    std::array<uint16_t, 4> numbers = {};
    std::istringstream text(KORVEL_VERSION);
    std::string part;
    for (size_t i = 0; i < numbers.size() && std::getline(text, part, '.'); ++i)
        numbers[i] = static_cast<uint16_t>(std::stoi(part));
    return numbers;
}

class ProgramVersion : public testing::TestWithParam<const wchar_t*> { };

TEST_P(ProgramVersion, NamesKorvelAndItsVersion)
{
    const std::wstring path = ProgramPath(GetParam());
    VersionInfo info;
    ASSERT_TRUE(info.Read(path)) << "no version resource in " << testing::PrintToString(path);

    UINT length = 0;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(info.Query(L"\\", &length));
    ASSERT_NE(fixed, nullptr);
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const std::array<uint16_t, 4> v = VersionNumbers();
    const DWORD high = static_cast<DWORD>(v[0]) << 16 | v[1];
    const DWORD low = static_cast<DWORD>(v[2]) << 16 | v[3];
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // The strings are found through the language and code page that the
    // translation table names, as the properties dialog looks them up.
    const auto* translation = static_cast<const WORD*>(info.Query(L"\\VarFileInfo\\Translation", &length));
    ASSERT_NE(translation, nullptr);
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);

    EXPECT_EQ(info.String(L"ProductName"), L"Korvel");
    EXPECT_EQ(info.String(L"ProductVersion"), L"" KORVEL_VERSION);
    EXPECT_EQ(info.String(L"FileVersion"), L"" KORVEL_VERSION);
    EXPECT_EQ(info.String(L"OriginalFilename"), GetParam());
    EXPECT_NE(info.String(L"FileDescription"), L"(missing)");
}

INSTANTIATE_TEST_SUITE_P(
    Of, ProgramVersion, testing::Values(L"korvel.exe", L"korvel-sim.exe", L"korvel.scr"));

} // namespace
