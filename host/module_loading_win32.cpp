#include "module_loading.h"

#include <windows.h>

#include "system_error_text.h"

namespace quellory::host {

const char* const kModuleSuffix = ".dll";

namespace {

std::string LastErrorText() {
    const DWORD code = GetLastError();
    return SystemErrorText(code) + " (error " + std::to_string(code) + ")";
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
