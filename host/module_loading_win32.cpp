#include "module_loading.h"

#include <windows.h>

namespace quellory::host {

const char* const kModuleSuffix = ".dll";

namespace {

std::string LastErrorText() {
    const DWORD code = GetLastError();
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string why = text ? text : "";
    if (text) LocalFree(text);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) why.pop_back();
    return why + " (error " + std::to_string(code) + ")";
}

}  // namespace

void* LoadModule(const std::filesystem::path& path, std::string& why) {
    // The full path: a bare name would be searched along the DLL path.
    const std::filesystem::path full = std::filesystem::absolute(path);
    HMODULE module = LoadLibraryW(full.c_str());
    if (!module) why = LastErrorText();
    return reinterpret_cast<void*>(module);
}

void* FindExport(void* module, const char* name, std::string& why) {
    FARPROC symbol = GetProcAddress(static_cast<HMODULE>(module), name);
    if (!symbol) why = LastErrorText();
    return reinterpret_cast<void*>(symbol);
}

void UnloadModule(void* module) {
    if (module) FreeLibrary(static_cast<HMODULE>(module));
}

}  // namespace quellory::host
