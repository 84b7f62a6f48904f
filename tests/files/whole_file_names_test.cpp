// The names of the whole-file replace: the new file's name beside its
// target, the long form of a path and back, and paths shortened for a
// message.
#include <cwchar>
#include <gtest/gtest.h>

#include "files/whole_file_names.h"

namespace {

TEST(WholeFileNames, TheNewFileTakesTheTargetsExtension)
{
    struct Case {
        const wchar_t* target;
        uint32_t n;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"C:\\pictures\\out.png", 0x3f2a, L"kvs3f2a.png"},
        {L"Z:/runs/a.b/anim.GIF", 0x1, L"kvs0001.GIF"},
        {L"init.txt", 0xffff, L"kvsffff.txt"},
        // No extension, a name that starts with its dot, an extension no
        // program knows, a dot in a folder's name only.
        {L"C:\\x\\picture", 0x10, L"kvs0010"},
        {L"C:\\x\\.profile", 0x10, L"kvs0010"},
        {L"C:\\x\\a.averyveryverylongone", 0x10, L"kvs0010"},
        {L"C:\\x.d\\picture", 0x10, L"kvs0010"},
        {L"D:out.png", 0xabcd, L"kvsabcd.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TemporaryName(c.target, L"kvs", c.n), c.name)
            << testing::PrintToString(std::wstring(c.target));
}

TEST(WholeFileNames, TheLongFormAndBack)
{
    struct Case {
        const wchar_t* full;
        const wchar_t* extended;
    };
    const Case cases[] = {
        {L"C:\\a\\b.png", L"\\\\?\\C:\\a\\b.png"},
        {L"\\\\server\\share\\b.png", L"\\\\?\\UNC\\server\\share\\b.png"},
        {L"\\\\?\\C:\\a\\b.png", L"\\\\?\\C:\\a\\b.png"},
        {L"\\\\?\\UNC\\server\\share\\b.png", L"\\\\?\\UNC\\server\\share\\b.png"},
        {L"\\\\.\\NUL", L"\\\\.\\NUL"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtendedPath(c.full), c.extended);
        // Back to the path as given, which the extended forms are not.
        if (std::wcsncmp(c.full, L"\\\\?\\", 4) != 0) {
            EXPECT_EQ(PlainPath(ExtendedPath(c.full)), c.full);
        }
    }
    EXPECT_EQ(PlainPath(L"\\\\?\\UNC\\server\\share\\b.png"), L"\\\\server\\share\\b.png");
}

TEST(WholeFileNames, ANameOfMoreThan255CharactersIsTooLong)
{
    const std::wstring name255(255, L'a');
    EXPECT_FALSE(HasOverlongName(L"C:\\" + name255 + L"\\" + name255));
    EXPECT_TRUE(HasOverlongName(L"C:\\" + name255 + L"b\\x.png"));
    EXPECT_TRUE(HasOverlongName(L"C:/x/" + name255 + L"b"));
    // A long path of short names is not.
    std::wstring deep = L"C:";
    for (int i = 0; i < 100; ++i)
        deep += L"\\folder";
    EXPECT_FALSE(HasOverlongName(deep));
}

TEST(WholeFileNames, ALongPathIsShortenedInTheMiddleKeepingItsName)
{
    const std::wstring path = L"C:\\" + std::wstring(300, L'f') + L"\\init.txt";
    const std::wstring shown = MiddleShortened(path, 61);
    EXPECT_EQ(shown.size(), 61u);
    EXPECT_EQ(shown, L"C:\\" + std::wstring(27, L'f') + L"\u2026" + std::wstring(21, L'f') + L"\\init.txt");
    EXPECT_EQ(MiddleShortened(path, path.size()), path);
    EXPECT_EQ(MiddleShortened(L"abc", 1), L"\u2026");
    // A pair of UTF-16 halves on either side of the cut stays whole or goes.
    const std::wstring pairs = L"\xD83D\xDE00\xD83D\xDE00\xD83D\xDE00\xD83D\xDE00";
    for (size_t max = 2; max < pairs.size(); ++max) {
        const std::wstring cut = MiddleShortened(pairs, max);
        const size_t ellipsis = cut.find(L'\u2026');
        ASSERT_NE(ellipsis, std::wstring::npos);
        EXPECT_EQ(ellipsis % 2, 0u) << max;
        EXPECT_EQ((cut.size() - ellipsis - 1) % 2, 0u) << max;
    }
}

} // namespace
