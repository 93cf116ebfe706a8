// Finds the output plugins along a search path and picks a file format
// from them.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "plugin_library.h"

namespace quellory::convhost {

// Where the plugins are looked for, in order: `first` (--plugins) when
// given, each folder of QUELLORY_PLUGIN_PATH (`searchPath`, a list
// separated by ':', on Windows ';'), the build tree's plugin folder when `executable` runs
// from that tree, and the installed plugin folder relative to it.
std::vector<std::filesystem::path> PluginSearchPath(const std::filesystem::path& first, const char* searchPath,
                                                    const std::filesystem::path& executable);

// The search path of this process: its --plugins folder, its environment
// and its own executable.
std::vector<std::filesystem::path> DefaultPluginSearchPath(const std::filesystem::path& first);

// A plugin's name for messages: its file name without ".so" / ".dll".
std::string PluginName(const host::PluginLibrary& plugin);

struct LoadFailure {
    std::string file;     // the library's file name
    std::string message;  // the loader's reason
};

struct FormatChoice {
    const host::PluginLibrary* plugin = nullptr;
    const FileFormatDescriptor* format = nullptr;
};

// A file format as messages name it: "'WAVE' (wavplugin)".
std::string FormatLabel(const FileFormatDescriptor& format, const std::string& pluginName);
std::string FormatLabel(const FormatChoice& choice);

// `text` in ASCII lower case, for comparing codes and extensions.
std::string Lower(std::string_view text);

class PluginCatalog {
public:
    // Loads every *.so (*.dll) in the folders, each folder in name order; a file
    // name already loaded from an earlier folder is passed over. A library
    // that fails to load is recorded in failures() and skipped. A folder
    // that does not exist is skipped, unless it is `required` (--plugins):
    // then, as for a folder that cannot be read, ConversionError.
    static PluginCatalog Discover(const std::vector<std::filesystem::path>& dirs,
                                  const std::filesystem::path& required = {});

    // The folders searched, for messages: "a', 'b" quoted by the caller.
    std::string DirsText() const;
    const std::vector<host::PluginLibrary>& plugins() const { return plugins_; }
    const std::vector<LoadFailure>& failures() const { return failures_; }

    // -f: the exact code (padded with blanks to four characters), else the
    // one format whose code differs only in case. Throws UsageError.
    FormatChoice FormatByCode(std::string_view code) const;
    // The format whose extension matches, ignoring case. Throws UsageError.
    FormatChoice FormatByExtension(const std::filesystem::path& output) const;

private:
    std::vector<std::filesystem::path> dirs_;
    std::vector<host::PluginLibrary> plugins_;
    std::vector<LoadFailure> failures_;
};

// The --list text: each plugin, its formats and its encoders.
void PrintCatalog(std::ostream& out, const PluginCatalog& catalog);

// Four characters padded with blanks, as a FourCC.
FourCC FourCCFromText(std::string_view text);

}  // namespace quellory::convhost
