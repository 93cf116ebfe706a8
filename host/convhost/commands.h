// The things convhost does, each returning its exit code or throwing
// UsageError / ConversionError.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace quellory::convhost {

class MediaInput;
class PluginCatalog;
struct FormatChoice;
struct NegotiationRequest;
struct PictureOptions;

// The whole program: the arguments after the program's name, as UTF-8;
// returns the exit code.
int ConvhostMain(const std::vector<std::string>& args);

int RunList(const Options& options);
int RunConvert(const Options& options);
int RunBatch(const Options& options);
int RunDemo(const Options& options);
int RunProbe(const Options& options);
int RunStill(const Options& options);

// An option that the chosen format would ignore is a mistake the user
// should hear of, not silence: a UsageError.
void CheckOptionsApply(const Options& options, const FormatChoice& choice);

// Opens the decoders of the input's streams that the format takes, as a
// conversion to it does, before anything is written; with --verbose names
// the chosen streams it leaves alone.
void OpenDecodersFor(MediaInput& input, const Options& options, const FormatChoice& choice);

// "12.3 MiB" or "4.2 GiB".
std::string FormatBytes(double bytes);

// The catalog of --plugins or the default folder; load failures are
// reported on standard error by name.
PluginCatalog LoadCatalog(const Options& options);

// What the command line asks of the negotiation and of the pictures.
NegotiationRequest RequestFrom(const Options& options);
PictureOptions PictureOptionsFrom(const Options& options);

// Refuses an output that exists (unless -y), that is the input itself,
// or whose name cannot pass the contract's UTF-16 path unchanged.
void CheckOutputPath(const std::filesystem::path& output, const std::filesystem::path* input, bool overwrite);

}  // namespace quellory::convhost
