// Reads media files back with ffprobe and ffmpeg, for the end-to-end tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quellory::testing {

// True when ffmpeg and ffprobe can be run.
bool HaveFfmpeg();

// Runs ffmpeg with the arguments (after "-v error -y"); true on success.
bool Ffmpeg(const std::vector<std::string>& args);

// The key=value entries ffprobe shows for one stream ("v:0", "a:0") or,
// with an empty selector, for the container ("format").
std::map<std::string, std::string> Probe(const std::string& path, const std::string& stream);

// The number under `key`, NAN when it is missing or not a number ("N/A").
double Number(const std::map<std::string, std::string>& entries, const std::string& key);

// How many streams of a type ("v" or "a") ffprobe finds.
int CountStreams(const std::string& path, const std::string& type);

// Seconds of sound in the file's first audio stream, counted by decoding
// it (some containers leave the stream's duration to be worked out).
double DecodedAudioSeconds(const std::string& path);

// Picture `index` of the file's first video stream as packed RGB24.
std::vector<uint8_t> DecodeRgb(const std::string& path, int index);

// Picture `index` of the file's first video stream, top row first, in
// ffmpeg's pixel format `pixelFormat` ("rgb565le").
std::vector<uint8_t> DecodePicture(const std::string& path, int index, const std::string& pixelFormat);

// Every picture of the file's first video stream as 8-bit grey, in order.
std::vector<std::vector<uint8_t>> DecodeGrayFrames(const std::string& path);

// The file's first audio stream as interleaved signed 16-bit samples at
// its own rate, in the decoder's channel order.
std::vector<int16_t> DecodePcm(const std::string& path);

// Peak signal-to-noise ratio of two pictures of the same size, in dB.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace quellory::testing
