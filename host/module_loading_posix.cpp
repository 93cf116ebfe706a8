#include "module_loading.h"

#include <dlfcn.h>

namespace quellory::host {

const char* const kModuleSuffix = ".so";

void* LoadModule(const std::filesystem::path& path, std::string& why) {
    // A path without a slash would make dlopen search the library path.
    const std::filesystem::path load_path = path.has_parent_path() ? path : std::filesystem::path(".") / path;
    void* module = dlopen(load_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* message = dlerror();
        why = message ? message : "unknown error";
    }
    return module;
}

void* FindExport(void* module, const char* name, std::string& why) {
    dlerror();
    void* symbol = dlsym(module, name);
    if (!symbol) {
        const char* message = dlerror();
        why = message ? message : "";
    }
    return symbol;
}

void UnloadModule(void* module) {
    if (module) dlclose(module);
}

}  // namespace quellory::host
