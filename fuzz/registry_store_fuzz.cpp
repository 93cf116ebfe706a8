// The launcher's registry: every part of the input (parts are separated by
// a line "@@") is one .reg file. Merged one by one, and loaded as a drop-in
// folder of those files, they must give the same registry, and neither may
// throw, whatever the files hold.
#include "fuzz_input.h"
#include "platform/registry_store.h"

#include <string>
#include <vector>

using quellory::platform::RegistryStore;
using namespace quellory::fuzz;

namespace {

// Every key below the root with its ExePath and default value, in order.
std::string Describe(const RegistryStore& store) {
    std::string out;
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        const std::string path = pending.back();
        pending.pop_back();
        out += path + '\n';
        for (const char* name : {"ExePath", ""}) {
            if (const auto* value = store.Value(path, name)) out += std::to_string(int(value->type)) + value->text + '\n';
        }
        const auto names = store.SubKeyNames(path);
        FUZZ_CHECK(names.has_value());
        for (const std::string& name : *names) pending.push_back(path.empty() ? name : path + '\\' + name);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto files = SplitParts(std::string_view(reinterpret_cast<const char*>(data), size));

    RegistryStore merged;
    for (std::string_view file : files) merged.Merge(file);

    const std::filesystem::path folder = ScratchFolder() / "registry.d";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < files.size(); ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "registry.d/%04zu.reg", i);
        WriteScratchFile(name, files[i]);
    }
    const RegistryStore loaded = RegistryStore::LoadFolder(folder);
    FUZZ_CHECK(Describe(merged) == Describe(loaded));

    // Lookups with text taken from the files themselves.
    for (std::string_view file : files) {
        const std::string path(file.substr(0, 64));
        (void)loaded.KeyExists(path);
        (void)loaded.SubKeyNames(path);
        (void)loaded.Value(path, path);
    }
    return 0;
}
