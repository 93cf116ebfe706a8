#include "ima_codec.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "ima_adpcm.h"

namespace quellory::ima {

class Driver {
public:
    explicit Driver(DriverId id) : id(id) {}
    DriverId id;
};

class ConversionStream {
public:
    ConversionStream(int channels, int blockAlign) : encoder(channels, blockAlign) {}
    BlockEncoder encoder;
    std::vector<int16_t> frames;  // one block of PCM, aligned for the encoder
};

namespace {

bool IsInstalled(DriverId driver) {
    for (const DriverDescription& entry : InstalledDrivers())
        if (&entry == driver) return true;
    return false;
}

}  // namespace

void EnumerateDrivers(DriverEnumCallback callback, void* instance) {
    if (!callback) return;
    for (const DriverDescription& entry : InstalledDrivers()) {
        if (!entry.enabled) continue;
        if (callback(&entry, instance, kSupportConverter) == 0) return;
    }
}

bool GetDriverDetails(DriverId driver, DriverDetails* details) {
    if (!details || !IsInstalled(driver)) return false;
    try {
        details->shortName = driver->shortName;
        details->longName = driver->longName;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

Driver* OpenDriver(DriverId driver) {
    if (!IsInstalled(driver) || !driver->enabled) return nullptr;
    return new (std::nothrow) Driver(driver);
}

void CloseDriver(Driver* driver) { delete driver; }

ConversionStream* OpenConversion(Driver* driver, const rgbmovie::WaveFormatEx& source,
                                 const rgbmovie::ImaAdpcmWaveFormat& destination) {
    if (!driver) return nullptr;
    const rgbmovie::WaveFormatEx& ima = destination.wfx;
    const int channels = ima.nChannels;
    if (source.wFormatTag != rgbmovie::kWaveFormatPcm || source.wBitsPerSample != 16 ||
        source.nChannels != ima.nChannels || source.nSamplesPerSec != ima.nSamplesPerSec ||
        source.nSamplesPerSec == 0 || source.nBlockAlign != 2 * channels)
        return nullptr;
    if (ima.wFormatTag != rgbmovie::kWaveFormatImaAdpcm || ima.wBitsPerSample != 4)
        return nullptr;
    const int samples = SamplesPerBlock(ima.nBlockAlign, channels);
    if (samples == 0 || samples != destination.wSamplesPerBlock) return nullptr;
    try {
        auto stream = std::make_unique<ConversionStream>(channels, ima.nBlockAlign);
        stream->frames.resize(std::size_t(samples) * std::size_t(channels));
        return stream.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CloseConversion(ConversionStream* stream) { delete stream; }

bool ConvertBlocks(ConversionStream* stream, ConversionHeader* header) {
    if (!stream || !header) return false;
    header->sourceLengthUsed = 0;
    header->destinationLengthUsed = 0;
    if ((header->sourceLength && !header->source) ||
        (header->destinationLength && !header->destination))
        return false;
    BlockEncoder& encoder = stream->encoder;
    const uint32_t pcmBytes = uint32_t(encoder.pcmBytesPerBlock());
    const uint32_t blockBytes = uint32_t(encoder.blockAlign());
    const uint32_t blocks =
        std::min(header->sourceLength / pcmBytes, header->destinationLength / blockBytes);
    for (uint32_t b = 0; b < blocks; ++b) {
        // The source need not be aligned for 16-bit reads.
        std::memcpy(stream->frames.data(), header->source + b * pcmBytes, pcmBytes);
        encoder.EncodeBlock(stream->frames.data(), header->destination + b * blockBytes);
    }
    header->sourceLengthUsed = blocks * pcmBytes;
    header->destinationLengthUsed = blocks * blockBytes;
    return true;
}

}  // namespace quellory::ima
