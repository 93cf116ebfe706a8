// Inputs damaged byte by byte as files in the field are, for the tests of
// what a conversion reports about them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quellory::testing {

// A FLAC file whose every frame is damaged after its header: it opens and
// names its stream, but none of its sound decodes.
std::string DamageEveryFlacFrame(std::string flac);

// An AVI whose every video chunk holds only zero bytes: its stream is there
// with its size, but none of its pictures decodes.
std::string BlankAviVideo(std::string avi);

// Every `step`th byte between the fractions `from` and `to` of the file
// inverted: the damage of a bad disk or a broken download.
std::string Mutate(std::string bytes, double from, double to, std::size_t step);

// The lines of a program's standard error that are not convhost's own.
std::vector<std::string> ForeignLines(const std::string& errors);

}  // namespace quellory::testing
