// tracekit.dll as a Windows caller meets it: loaded with LoadLibraryW, the
// log calls bound by ordinal, the configuration calls by name; LogFormat
// measured against the system's own wide printf (msvcrt's _snwprintf).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "shared_test_support.h"
#include "tracekit.h"
#include "utf16.h"

namespace {

using LogMessageFn = void(__stdcall*)(const wchar_t*);
using LogFormatFn = void(__cdecl*)(const wchar_t*, ...);
using ConfigFileInitFn = ConfigHandle(__stdcall*)(const wchar_t*);
using ConfigGetStrPtrFn = const wchar_t*(__stdcall*)(ConfigHandle, const wchar_t*);
using ConfigFileDestroyFn = void(__stdcall*)(ConfigHandle);
using SystemFormatFn = int(__cdecl*)(wchar_t*, std::size_t, const wchar_t*, ...);

// An export as the function type it has (through void*, as FARPROC's own
// type is none of them).
template <typename F>
F Bind(HMODULE module, const char* nameOrOrdinal) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, nameOrOrdinal)));
}

template <typename F>
void* Address(F function) {
    return reinterpret_cast<void*>(function);
}

std::filesystem::path OwnFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, n)).parent_path();
}

class TracekitDll : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryW((OwnFolder() / L"tracekit.dll").c_str());
        ASSERT_NE(module_, nullptr) << "LoadLibraryW(tracekit.dll): error " << GetLastError();
        logMessage_ = Bind<LogMessageFn>(module_, MAKEINTRESOURCEA(1));
        logFormat_ = Bind<LogFormatFn>(module_, MAKEINTRESOURCEA(2));
        configInit_ = Bind<ConfigFileInitFn>(module_, "ConfigFileInit");
        configGet_ = Bind<ConfigGetStrPtrFn>(module_, "ConfigGetStrPtr");
        configDestroy_ = Bind<ConfigFileDestroyFn>(module_, "ConfigFileDestroy");
        ASSERT_TRUE(logMessage_ && logFormat_ && configInit_ && configGet_ && configDestroy_);
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }

    std::wstring WriteFile(const wchar_t* name, const std::string& bytes) {
        const std::filesystem::path path = scratch_.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.wstring();
    }

    quellory::testing::ScratchFolder scratch_{"tracekit-dll"};
    HMODULE module_ = nullptr;
    LogMessageFn logMessage_ = nullptr;
    LogFormatFn logFormat_ = nullptr;
    ConfigFileInitFn configInit_ = nullptr;
    ConfigGetStrPtrFn configGet_ = nullptr;
    ConfigFileDestroyFn configDestroy_ = nullptr;
};

TEST_F(TracekitDll, OrdinalsOneAndTwoAreTheLogCalls) {
    EXPECT_EQ(Address(logMessage_), Address(GetProcAddress(module_, "LogMessage")));
    EXPECT_EQ(Address(logFormat_), Address(GetProcAddress(module_, "LogFormat")));
}

TEST_F(TracekitDll, LogLineCarriesLocalTimePidAndUtf8Text) {
    logMessage_(L"passthru::Out of memory!");
    logFormat_(L"a52enc::Create file[%s] failure.", L"C:\\caf\u00e9.ac3");
    const std::string text = quellory::testing::ReadFileText(scratch_.path() / "trace.log");
    const std::string pid = std::to_string(GetCurrentProcessId());
    const std::regex lines("(" + std::string("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d \\[") +
                           pid + "\\] [^\n]*\n){2}");
    EXPECT_TRUE(std::regex_match(text, lines)) << text;
    EXPECT_EQ(scratch_.LogTexts(), (std::vector<std::string>{"passthru::Out of memory!",
                                                             "a52enc::Create file[C:\\caf\xC3\xA9.ac3] failure."}));
}

// One directive at a time, formatted by tracekit and by the system.
class LogFormatRules : public TracekitDll {
protected:
    template <typename... A>
    void ExpectLikeTheSystem(const wchar_t* format, A... args) {
        auto system = Bind<SystemFormatFn>(GetModuleHandleW(L"msvcrt.dll"), "_snwprintf");
        ASSERT_NE(system, nullptr);
        wchar_t expected[512] = {};
        system(expected, 511, format, args...);
        std::filesystem::remove(scratch_.path() / "trace.log");
        logFormat_(format, args...);
        const auto texts = scratch_.LogTexts();
        ASSERT_EQ(texts.size(), 1u) << quellory::Utf16ToUtf8(reinterpret_cast<const char16_t*>(format));
        EXPECT_EQ(texts[0], quellory::Utf16ToUtf8(reinterpret_cast<const char16_t*>(expected)))
            << "format " << quellory::Utf16ToUtf8(reinterpret_cast<const char16_t*>(format));
    }
};

TEST_F(LogFormatRules, StringsIntegersFloatsAndWidthsAsTheSystemPrintsThem) {
    ExpectLikeTheSystem(L"passthru::Create file[%s] failure.", L"D:\\out\\copy.vob");
    ExpectLikeTheSystem(L"wide [%s] narrow [%S]", L"w\u00e9de", "narrow");
    ExpectLikeTheSystem(L"[%8s][%-8s][%.3s][%08s]", L"ab", L"cd", L"truncated", L"zero");
    ExpectLikeTheSystem(L"[%10S][%-6S][%.2S]", "right", "left", "cut");
    ExpectLikeTheSystem(L"[%d][%5d][%-5d][%05d][%+d][% d]", -42, 42, 42, -42, 7, 7);
    ExpectLikeTheSystem(L"[%u][%x][%X][%#x][%o][%I64d]", 4000000000u, 255u, 255u, 255u, 8u, -5000000000LL);
    ExpectLikeTheSystem(L"[%f][%.2f][%10.3f][%-10.1f][%e][%g]", 3.14159265, 2.005, -1.5, 0.25, 12345.678, 0.0001);
    ExpectLikeTheSystem(L"[%.0f][%.0f][%E][%G][%.1f]", 2.5, 3.5, 1e-10, 1e20, 1e300);
    ExpectLikeTheSystem(L"[%c][%C][%%][%s]", L'W', 'n', static_cast<const wchar_t*>(nullptr));
}

TEST_F(TracekitDll, ConfigurationFromUtf16AndUtf8Files) {
    const std::string utf16 = std::string("\xFF\xFE", 2) +
                              std::string(reinterpret_cast<const char*>(L"[System]\r\nFullName=Quellory \u00c9dition \u266a\r\n"),
                                          2 * std::wcslen(L"[System]\r\nFullName=Quellory \u00c9dition \u266a\r\n"));
    const std::string utf8 = "[system]\nfullname = Quellory \xC3\x89" "dition \xE2\x99\xAA\n";
    for (const auto& [name, bytes] : {std::pair{L"utf16.dat", utf16}, std::pair{L"utf8.dat", utf8}}) {
        SCOPED_TRACE(quellory::Utf16ToUtf8(reinterpret_cast<const char16_t*>(name)));
        const std::wstring path = WriteFile(name, bytes);
        ConfigHandle handle = configInit_(path.c_str());
        ASSERT_NE(handle, 0u);
        const wchar_t* value = configGet_(handle, L"System.FullName");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(std::wstring(value), L"Quellory \u00c9dition \u266a");
        EXPECT_EQ(configGet_(handle, L"System.Missing"), nullptr);
        configDestroy_(handle);
    }
}

TEST_F(TracekitDll, WhatIsNoConfigurationFileGivesTheFailureHandle) {
    EXPECT_EQ(configInit_(nullptr), 0u);
    EXPECT_EQ(configInit_((scratch_.path() / L"missing.dat").c_str()), 0u);
    EXPECT_EQ(configInit_(scratch_.path().c_str()), 0u);  // a folder
    EXPECT_EQ(configInit_(L"NUL"), 0u);                   // a device
    EXPECT_EQ(configInit_(L"\\\\.\\pipe\\quellory-no-such-pipe"), 0u);
    EXPECT_EQ(configGet_(0, L"System.FullName"), nullptr);
    configDestroy_(0);
}

}  // namespace
