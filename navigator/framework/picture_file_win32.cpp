// Picture files through the system's imaging component (WIC): PNG and BMP,
// whatever their depth, delivered as 32-bit rows.
#include "picture_file.h"

#include "platform/file_exists.h"
#include "platform/win32_text.h"

#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <cstring>

namespace quellory::framework {
namespace {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_ != nullptr) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T** operator&() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

std::string Hex(HRESULT code) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

// Throws for a failed step, naming the file and the step.
void Check(HRESULT result, const std::string& path, const char* what) {
    if (FAILED(result)) {
        throw EPictureError("Cannot read picture file \"" + path + "\": " + what + " (error " + Hex(result) + ").");
    }
}

// COM for the calling thread, where the program has not started it.
struct ComForThread {
    ComForThread() : started(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComForThread() {
        if (started) CoUninitialize();
    }
    bool started;
};

}  // namespace

TPicture LoadPictureFile(const std::string& path, const char* format) {
    if (!platform::FileExists(path)) {
        throw EPictureError("Cannot open picture file \"" + path + "\": the file does not exist.");
    }
    const ComForThread com;
    ComPtr<IWICImagingFactory> factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           reinterpret_cast<void**>(&factory)),
          path, "no picture decoder");
    ComPtr<IWICBitmapDecoder> decoder;
    Check(factory->CreateDecoderFromFilename(platform::Utf8ToWide(path).c_str(), nullptr, GENERIC_READ,
                                             WICDecodeMetadataCacheOnDemand, &decoder),
          path, "not a picture");
    // Only the format asked for: a PNG named .bmp is refused, as on Linux.
    GUID container{};
    Check(decoder->GetContainerFormat(&container), path, "unknown format");
    const GUID wanted = std::strcmp(format, "png") == 0 ? GUID_ContainerFormatPng : GUID_ContainerFormatBmp;
    if (!IsEqualGUID(container, wanted)) {
        throw EPictureError("Cannot read picture file \"" + path + "\": not a " + format + " picture.");
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    Check(decoder->GetFrame(0, &frame), path, "no picture in the file");
    // 32bppBGR, not 24bppBGR: the system's converter fails at CopyPixels
    // from a palette PNG to 24 bits.
    ComPtr<IWICFormatConverter> converter;
    Check(factory->CreateFormatConverter(&converter), path, "no converter");
    Check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          path, "cannot convert the pixels");
    UINT width = 0;
    UINT height = 0;
    Check(converter->GetSize(&width, &height), path, "no size");
    if (width == 0 || height == 0 || width > 16384 || height > 16384) {
        throw EPictureError("Cannot read picture file \"" + path + "\": unusable size.");
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    Check(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size() * 4),
                                reinterpret_cast<BYTE*>(pixels.data())),
          path, "cannot decode the pixels");
    // The fourth byte of 32bppBGR is undefined: every pixel is opaque.
    for (std::uint32_t& pixel : pixels) pixel |= 0xFF000000u;
    return TPicture(static_cast<int>(width), static_cast<int>(height), std::move(pixels));
}

}  // namespace quellory::framework
