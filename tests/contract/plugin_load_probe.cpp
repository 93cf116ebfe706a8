// Usage: plugin_load_probe PLUGIN.so
// Loads the plugin as a host does and prints "<encoders> <formats>";
// exit code 1 with the loader's message when it cannot.
#include <cstdio>

#include "plugin_library.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PLUGIN.so\n", argv[0]);
        return 2;
    }
    try {
        auto plugin = quellory::host::PluginLibrary::Open(argv[1]);
        std::printf("%zu %zu\n", plugin.encoders().size(), plugin.formats().size());
        return 0;
    } catch (const quellory::host::PluginError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
