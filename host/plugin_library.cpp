#include "plugin_library.h"

#include <utility>

#include "module_loading.h"
#include "utf16.h"

namespace quellory::host {
namespace {

// Counts the records before the terminator, whose code is 0.
template <typename Record>
std::span<const Record> RecordsBeforeZero(const Record* table) {
    if (!table) return {};
    std::size_t n = 0;
    while (table[n].fourcc.code != 0) ++n;
    return {table, n};
}

void* BindExport(void* handle, const std::filesystem::path& path, const char* name) {
    std::string why;
    void* symbol = FindExport(handle, name, why);
    if (!symbol) throw PluginError(path.string() + ": no export " + name + (why.empty() ? "" : ": " + why));
    return symbol;
}

}  // namespace

PluginLibrary PluginLibrary::Open(const std::filesystem::path& path) {
    PluginLibrary library;
    library.path_ = path;
    std::string why;
    library.handle_ = LoadModule(path, why);
    if (!library.handle_) throw PluginError(path.string() + ": cannot load plugin: " + why);
    library.getEncoders_ = reinterpret_cast<GetEncodersFn>(BindExport(library.handle_, path, "GetEncoders"));
    library.getFileFormats_ = reinterpret_cast<GetFileFormatsFn>(BindExport(library.handle_, path, "GetFileFormats"));
    library.encoders_ = RecordsBeforeZero(library.getEncoders_());
    library.formats_ = RecordsBeforeZero(library.getFileFormats_());
    return library;
}

PluginLibrary::PluginLibrary(PluginLibrary&& other) noexcept { *this = std::move(other); }

PluginLibrary& PluginLibrary::operator=(PluginLibrary&& other) noexcept {
    if (this != &other) {
        UnloadModule(handle_);
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, nullptr);
        getEncoders_ = std::exchange(other.getEncoders_, nullptr);
        getFileFormats_ = std::exchange(other.getFileFormats_, nullptr);
        encoders_ = std::exchange(other.encoders_, {});
        formats_ = std::exchange(other.formats_, {});
    }
    return *this;
}

PluginLibrary::~PluginLibrary() {
    UnloadModule(handle_);
}

const EncoderDescriptor* PluginLibrary::FindEncoder(FourCC code) const {
    for (const auto& e : encoders_)
        if (e.fourcc == code) return &e;
    return nullptr;
}

const FileFormatDescriptor* PluginLibrary::FindFormat(FourCC code) const {
    for (const auto& f : formats_)
        if (f.fourcc == code) return &f;
    return nullptr;
}

std::span<const EncoderRef> EncoderRefs(const EncoderRef* list) { return RecordsBeforeZero(list); }

std::string FourCCText(FourCC code) {
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i) {
        char c = char((code.code >> (8 * i)) & 0xFF);
        if (c >= 0x20 && c < 0x7F) text[i] = c;
    }
    return text;
}

std::string FieldText(const char16_t* units, std::size_t capacity) {
    std::size_t n = 0;
    while (n < capacity && units[n]) ++n;
    return Utf16ToUtf8(std::u16string_view(units, n));
}

}  // namespace quellory::host
