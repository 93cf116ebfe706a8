#include "file_format.h"

#include <new>

#include "tracekit.h"

namespace a52enc {

File* NewFile() { return new (std::nothrow) File(); }

FormatHandle CreateAc3File(const char16_t* path, const MediaParams* params, FileFactory makeFile) {
    if (!path || !params) return nullptr;
    File* file = makeFile();
    if (!file) {
        LogMessage(u"Create AC3 file: Failure to allocate memory!");
        return nullptr;
    }
    if (file->OpenFile(path, "wb")) return file;
    delete file;
    LogFormat(u"a52enc::Create file[%s] failure.", path);
    return nullptr;
}

int32_t WriteAc3Audio(FormatHandle handle, const void* data, int32_t bytes) {
    // A negative count or missing data writes nothing rather than handing
    // fwrite a wild length or pointer.
    if (!handle || bytes <= 0 || !data) return 0;
    return int32_t(static_cast<File*>(handle)->Write(data, std::size_t(bytes)));
}

void CloseAc3File(FormatHandle handle) {
    if (!handle) return;
    auto* file = static_cast<File*>(handle);
    file->CloseFile();
    delete file;
}

}  // namespace a52enc
