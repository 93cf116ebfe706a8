// Finds the output plugins in a folder and picks a file format from them.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "plugin_library.h"

namespace quellory::convhost {

// The plugins folder next to the executable: ../plugins in the build tree,
// the installed plugin folder otherwise.
std::filesystem::path DefaultPluginDir();

// A plugin's name for messages: its file name without ".so".
std::string PluginName(const host::PluginLibrary& plugin);

struct LoadFailure {
    std::string file;     // the library's file name
    std::string message;  // the loader's reason
};

struct FormatChoice {
    const host::PluginLibrary* plugin = nullptr;
    const FileFormatDescriptor* format = nullptr;
};

class PluginCatalog {
public:
    // Loads every *.so in the folder, in name order. A library that fails to
    // load is recorded in failures() and skipped. Throws ConversionError when
    // the folder cannot be read.
    static PluginCatalog Discover(const std::filesystem::path& dir);

    const std::filesystem::path& dir() const { return dir_; }
    const std::vector<host::PluginLibrary>& plugins() const { return plugins_; }
    const std::vector<LoadFailure>& failures() const { return failures_; }

    // -f: the exact code (padded with blanks to four characters), else the
    // one format whose code differs only in case. Throws UsageError.
    FormatChoice FormatByCode(std::string_view code) const;
    // The format whose extension matches, ignoring case. Throws UsageError.
    FormatChoice FormatByExtension(const std::filesystem::path& output) const;

private:
    std::filesystem::path dir_;
    std::vector<host::PluginLibrary> plugins_;
    std::vector<LoadFailure> failures_;
};

// The --list text: each plugin, its formats and its encoders.
void PrintCatalog(std::ostream& out, const PluginCatalog& catalog);

// Four characters padded with blanks, as a FourCC.
FourCC FourCCFromText(std::string_view text);

}  // namespace quellory::convhost
