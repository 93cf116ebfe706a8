// What every plugin of the suite lists in its tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace contract {

struct ExpectedEncoder {
    const char* fourcc;
    const char* name;
    const char* description;
    int32_t mediaType;
    bool encodingStep;  // Open, Encode, Close and GetOutput filled
    bool adjustAudio;
    bool adjustVideo;
};

struct ExpectedRef {
    const char* fourcc;
    int32_t direct;
};

struct ExpectedFormat {
    const char* fourcc;
    const char* extension;
    const char* shortName;
    const char* description;
    std::optional<std::vector<ExpectedRef>> audioEncoders;  // nullopt: null list
    std::optional<std::vector<ExpectedRef>> videoEncoders;
};

struct ExpectedPlugin {
    std::vector<ExpectedEncoder> encoders;
    std::vector<ExpectedFormat> formats;
    int32_t nullWriteResult;  // what a write slot returns for a null handle or null data
};

inline const ExpectedPlugin* FindExpected(const std::string& plugin) {
    static const ExpectedPlugin passthru{
        {{"SCPY", "Lossless Copy", "Lossless Copy", 1, false, false, false}},
        {{"COPY", ".vob", "Lossless Copy", "Lossless Copy", std::nullopt, {{{"SCPY", 1}}}}},
        0};
    static const ExpectedPlugin a52enc{
        {{"AC3 ", "AC-3 Audio", "AC-3 Audio", 0, true, true, false}},
        {{"ac3 ", ".ac3", "AC3", "AC-3 Audio File", {{{"AC3 ", 0}}}, std::nullopt}},
        0};
    static const ExpectedPlugin rgbmovie{
        {{"APCM", "IMA ADPCM", "IMA ADPCM", 0, false, true, false},
         {"565 ", "RGB565", "RGB565 no compress", 1, false, false, true}},
        {{"ZAVI", ".avi", "AVI", "Zar Avi", {{{"APCM", 1}}}, {{{"565 ", 1}}}}},
        -1};
    if (plugin == "passthru") return &passthru;
    if (plugin == "a52enc") return &a52enc;
    if (plugin == "rgbmovie") return &rgbmovie;
    return nullptr;
}

}  // namespace contract
