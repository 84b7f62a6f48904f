// The built programs' manifests as the loader reads them: an activation
// context made from each program's own resource (type 24, id 1), then what
// that context says. manifest_test.py reads the same text as XML; this one
// proves that the system's parser takes it and finds the settings in it.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The folder of the programs, found from this test's own file.
std::wstring ProgramPath(const wchar_t* name)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    path.erase(path.find_last_of(L"\\/") + 1);
    return path + PROGRAMS_FROM_TEST + L"\\" + name;
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

// The comma-separated list's items, without their blanks.
std::vector<std::wstring> Items(const std::wstring& list)
{
    std::vector<std::wstring> items;
    std::wistringstream text(list);
    std::wstring item;
    while (std::getline(text, item, L',')) {
        const size_t first = item.find_first_not_of(L" \t");
        items.push_back(first == std::wstring::npos ? L"" : item.substr(first, item.find_last_not_of(L" \t") - first + 1));
    }
    return items;
}

class ActCtx {
public:
    explicit ActCtx(const std::wstring& program)
    {
        ACTCTXW request = {};
        request.cbSize = sizeof(request);
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = program.c_str();
        request.lpResourceName = MAKEINTRESOURCEW(1);
        handle_ = CreateActCtxW(&request);
        error_ = GetLastError();
    }
    ~ActCtx()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ReleaseActCtx(handle_);
    }
    ActCtx(const ActCtx&) = delete;
    ActCtx& operator=(const ActCtx&) = delete;

    HANDLE Handle() const { return handle_; }
    DWORD Error() const { return error_; }

    // The setting's text, or "(none)" when the context has no such setting.
    std::wstring Setting(const wchar_t* ns, const wchar_t* name) const
    {
        SIZE_T needed = 0;
        std::vector<wchar_t> text(256);
        if (!QueryActCtxSettingsW(0, handle_, ns, name, text.data(), text.size(), &needed))
            return L"(none)";
        return text.data();
    }

    // The identities of the assemblies in the context: the program's own and
    // the ones it depends on.
    std::vector<std::wstring> Assemblies() const
    {
        std::vector<std::wstring> names;
        // The context's paths follow its fixed part in the same block.
        SIZE_T needed = 0;
        QueryActCtxW(0, handle_, nullptr, ActivationContextDetailedInformation, nullptr, 0, &needed);
        std::vector<BYTE> details(std::max<SIZE_T>(needed, sizeof(ACTIVATION_CONTEXT_DETAILED_INFORMATION)));
        if (!QueryActCtxW(0, handle_, nullptr, ActivationContextDetailedInformation, details.data(), details.size(),
                          nullptr))
            return names;
        const DWORD count = reinterpret_cast<const ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(details.data())->ulAssemblyCount;
        for (DWORD index = 1; index <= count; ++index) {
            needed = 0;
            QueryActCtxW(0, handle_, &index, AssemblyDetailedInformationInActivationContext, nullptr, 0, &needed);
            std::vector<BYTE> block(needed);
            if (needed == 0 || !QueryActCtxW(0, handle_, &index, AssemblyDetailedInformationInActivationContext,
                                             block.data(), block.size(), nullptr))
                continue;
            const auto* assembly = reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(block.data());
            if (assembly->lpAssemblyEncodedAssemblyIdentity != nullptr)
                names.push_back(assembly->lpAssemblyEncodedAssemblyIdentity);
        }
        return names;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    DWORD error_ = 0;
};

constexpr const wchar_t* kSettings2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr const wchar_t* kSettings2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

class ProgramManifest : public testing::TestWithParam<const wchar_t*> { };

TEST_P(ProgramManifest, MakesAContextWithTheCommonControlsAndPerMonitorDpi)
{
    const ActCtx context(ProgramPath(GetParam()));
    ASSERT_NE(context.Handle(), INVALID_HANDLE_VALUE)
        << "the loader takes no manifest from " << testing::PrintToString(ProgramPath(GetParam())) << ", error "
        << context.Error();

    // There only if the manifest depends on them and the system resolved it.
    bool controls = false;
    for (const std::wstring& identity : context.Assemblies())
        controls = controls || Lower(identity).find(L"microsoft.windows.common-controls") != std::wstring::npos;
    EXPECT_TRUE(controls) << "the context holds no common controls";

    EXPECT_EQ(Lower(context.Setting(kSettings2005, L"dpiAware")), L"true/pm");
    // Windows 10 takes the first mode it knows, so the order is the rule.
    std::vector<std::wstring> modes = Items(Lower(context.Setting(kSettings2016, L"dpiAwareness")));
    modes.resize(2);
    EXPECT_EQ(modes, (std::vector<std::wstring>{L"permonitorv2", L"permonitor"}));
}

INSTANTIATE_TEST_SUITE_P(Of, ProgramManifest, testing::Values(L"korvel.exe", L"korvel-sim.exe", L"korvel.scr"));

} // namespace
