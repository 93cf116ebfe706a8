// Create and Close of the "ZAVI" format: the file, its streams and formats,
// the IMA ADPCM codec, and the release of all of it in a fixed order.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "avi_writer_state.h"
#include "file_removal.h"
#include "ima_adpcm.h"
#include "utf16.h"

namespace quellory::rgbmovie {

namespace {

struct ImaRow {
    int channels;
    int sampleRate;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t samplesPerBlock;
};

constexpr ImaRow kImaRows[] = {
    {1, 8000, 4055, 256, 505},      {2, 8000, 8110, 512, 505},
    {1, 11025, 5588, 256, 505},     {2, 11025, 11177, 512, 505},
    {1, 22050, 11100, 512, 1017},   {2, 22050, 22201, 1024, 1017},
    {1, 44100, 22125, 1024, 2041},  {2, 44100, 44251, 2048, 2041},
};

constexpr double kRateTolerance = 0.001;

bool Near(double a, double b) { return std::fabs(a - b) < kRateTolerance; }

// Width and height must give a frame whose sizes (input and converted)
// fit the signed 32-bit counts of the write slots.
bool FrameSizeFits(int32_t width, int32_t height, int32_t* inputBytes) {
    if (width <= 0 || height <= 0) return false;
    const int64_t w = width, h = height;
    const int64_t dib = DibRowBytes(w) * h;
    const int64_t input = w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (dib > kMax || input > kMax) return false;
    *inputBytes = int32_t(input);
    return true;
}

void FillVideoFormat(AviWriter* writer) {
    writer->videoFormat = Rgb565DibFormat(writer->mediaParams.video.width, writer->mediaParams.video.height);
}

void FillPcmFormat(AviWriter* writer) {
    const AudioParams& audio = writer->mediaParams.audio;
    WaveFormatEx& pcm = writer->pcmFormat;
    pcm.wFormatTag = kWaveFormatPcm;
    pcm.nChannels = uint16_t(audio.channels);
    pcm.nSamplesPerSec = uint32_t(audio.sampleRate);
    pcm.wBitsPerSample = uint16_t(audio.bitsPerSample);
    pcm.nAvgBytesPerSec = uint32_t(audio.sampleRate) * pcm.nChannels * (pcm.wBitsPerSample / 8u);
    pcm.nBlockAlign = uint16_t(int64_t(audio.channels) * audio.bitsPerSample / 8);
    pcm.cbSize = 0;
}

bool CreateVideoStream(AviWriter* writer, const FrameRate& rate) {
    avi::StreamInfo info;
    info.fccType = avi::Fcc("vids");
    info.fccHandler = avi::Fcc("DIB ");
    info.scale = rate.scale;
    info.rate = rate.rate;
    info.frameRight = writer->mediaParams.video.width;
    info.frameBottom = writer->mediaParams.video.height;
    writer->videoStream = writer->aviFile->CreateStream(info);
    return writer->videoStream != nullptr;
}

bool SetUpAudio(AviWriter* writer) {
    FillPcmFormat(writer);
    BuildImaFormat(writer);
    if (!writer->imaFormat) return false;
    const ImaAdpcmWaveFormat& ima = *writer->imaFormat;

    avi::StreamInfo info;
    info.fccType = avi::Fcc("auds");
    info.scale = ima.wfx.nBlockAlign;
    info.rate = ima.wfx.nAvgBytesPerSec;
    info.suggestedBufferSize = 2048;
    info.sampleSize = ima.wfx.nBlockAlign;
    writer->audioStream = writer->aviFile->CreateStream(info);
    if (!writer->audioStream) return false;
    const auto bytes = ima.Serialize();
    if (!writer->audioStream->SetFormat(0, bytes.data(), bytes.size())) return false;

    ima::EnumerateDrivers(FindImaDriver, writer);
    if (!writer->acmDriverId) return false;
    writer->acmDriver = ima::OpenDriver(writer->acmDriverId);
    if (!writer->acmDriver) return false;
    writer->acmStream = ima::OpenConversion(writer->acmDriver, writer->pcmFormat, ima);
    return writer->acmStream != nullptr;
}

}  // namespace

std::optional<FrameRate> MapFrameRate(double fps) {
    if (!std::isfinite(fps) || fps <= kRateTolerance) return std::nullopt;
    if (Near(fps, 30000.0 / 1001.0)) return FrameRate{1001, 30000};
    if (Near(fps, 24000.0 / 1001.0)) return FrameRate{1001, 24000};
    if (Near(fps, 60000.0 / 1001.0)) return FrameRate{1001, 60000};
    constexpr double kUint32Limit = 4294967296.0;
    const double whole = std::trunc(fps);
    if (Near(fps, whole)) {
        // The 0.01 is a single-precision constant widened to double.
        const double rate = std::trunc(fps + double(0.01f));
        if (rate >= kUint32Limit) return std::nullopt;
        return FrameRate{1, uint32_t(rate)};
    }
    const double rate = std::trunc(fps * 1000.0);
    if (rate >= kUint32Limit) return std::nullopt;
    return FrameRate{1000, uint32_t(rate)};
}

void BuildImaFormat(AviWriter* writer) {
    writer->imaFormat.reset();
    writer->imaFormat.reset(new (std::nothrow) ImaAdpcmWaveFormat{});
    if (!writer->imaFormat) return;
    ImaAdpcmWaveFormat& ima = *writer->imaFormat;
    ima.wfx.wFormatTag = kWaveFormatImaAdpcm;
    ima.wfx.nChannels = writer->pcmFormat.nChannels;
    ima.wfx.nSamplesPerSec = writer->pcmFormat.nSamplesPerSec;
    ima.wfx.wBitsPerSample = 4;
    ima.wfx.cbSize = 2;
    for (const ImaRow& row : kImaRows) {
        if (row.channels == ima.wfx.nChannels && uint32_t(row.sampleRate) == ima.wfx.nSamplesPerSec) {
            ima.wfx.nAvgBytesPerSec = row.avgBytesPerSec;
            ima.wfx.nBlockAlign = row.blockAlign;
            ima.wSamplesPerBlock = row.samplesPerBlock;
        }
    }
}

int FindImaDriver(ima::DriverId driver, void* instance, uint32_t /*support*/) {
    ima::DriverDetails details;
    if (!ima::GetDriverDetails(driver, &details)) return 1;
    if (details.longName.find("IMA") == std::string::npos) return 1;
    static_cast<AviWriter*>(instance)->acmDriverId = driver;
    return 0;
}

void ReleaseWriter(AviWriter* writer) {
    if (writer->acmStream) {
        ima::CloseConversion(writer->acmStream);
        writer->acmStream = nullptr;
    }
    if (writer->acmDriver) {
        ima::CloseDriver(writer->acmDriver);
        writer->acmDriver = nullptr;
    }
    if (writer->audioStream) {
        avi::Release(writer->audioStream);
        writer->audioStream = nullptr;
    }
    if (writer->videoStream) {
        avi::Release(writer->videoStream);
        writer->videoStream = nullptr;
    }
    if (writer->aviFile) {
        avi::Release(writer->aviFile);  // completes the file on disk
        writer->aviFile = nullptr;
    }
    writer->frameBufferSize = 0;
    writer->rgbFrame.reset();
    writer->dibFrame.reset();
    writer->imaFormat.reset();
    writer->pcmStaging.reset();
}

AviWriter* Create(const char16_t* path, const MediaParams* params, const avi::FileOptions& options) {
    if (!path || !params) return nullptr;
    const bool wantVideo = params->suppressVideo == 0;
    const bool wantAudio = params->suppressAudio == 0 && params->audio.fourcc == FourCC("APCM");

    // A request the file cannot represent is refused before the disk is
    // touched, so it costs no existing file.
    std::optional<FrameRate> rate;
    int32_t inputFrameBytes = 0;
    if (wantVideo) {
        rate = MapFrameRate(params->video.frameRate);
        if (!rate || !FrameSizeFits(params->video.width, params->video.height, &inputFrameBytes))
            return nullptr;
    }

    auto* writer = new (std::nothrow) AviWriter;
    if (!writer) return nullptr;
    std::string file;
    try {
        file = Utf16ToUtf8(path);
    } catch (const std::bad_alloc&) {
        delete writer;
        return nullptr;
    }
    // The old file goes first, as a file delete would take it: a file or a
    // link, never a device, pipe or socket that happens to have the name.
    DeleteOldFile(file);

    bool ok = (writer->aviFile = avi::File::Create(file, options)) != nullptr;
    if (ok) {
        std::memcpy(&writer->mediaParams, params, sizeof(MediaParams));
        writer->audioPosition = 0;
        writer->frameCount = 0;
        writer->inputFrameBytes = inputFrameBytes;
    }
    if (ok && wantVideo) ok = CreateVideoStream(writer, *rate);
    if (ok && wantAudio) ok = SetUpAudio(writer);
    if (!ok) {
        ReleaseWriter(writer);
        delete writer;
        return nullptr;
    }
    FillVideoFormat(writer);
    // The first frame hands this format over again; giving it now as well
    // keeps a file closed before any frame readable (readers refuse a
    // video stream with an empty format).
    if (writer->videoStream) {
        const auto format = writer->videoFormat.Serialize();
        writer->videoStream->SetFormat(0, format.data(), format.size());
    }
    return writer;
}

void Close(AviWriter* writer) {
    if (!writer) return;
    // Staged PCM that fills whole blocks is sound the host handed over:
    // it goes into the file before the file completes.
    FlushStagedAudio(writer);
    ReleaseWriter(writer);
    delete writer;
}

}  // namespace quellory::rgbmovie
