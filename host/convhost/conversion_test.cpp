#include "conversion.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <new>
#include <unistd.h>

#include "errors.h"

namespace quellory::convhost {
namespace {

int handle = 0;
FormatHandle QUELLORY_SLOT Create(const char16_t*, const MediaParams*) { return &handle; }
int32_t QUELLORY_SLOT Write(FormatHandle, const void*, int32_t bytes, Reserved) { return bytes; }
void QUELLORY_SLOT Close(FormatHandle, Reserved, Reserved) {}

TEST(CopyBytes, RunningOutOfMemoryNamesThePartialOutput) {
    const FileFormatDescriptor format{FourCC("FAKE"), u".fake", u"", u"", nullptr, nullptr,
                                      Create, nullptr, Write, Close, 0};
    ConversionPlan plan;
    plan.pluginName = "fake";
    plan.format = &format;
    const std::filesystem::path output = "/tmp/convhost-out-of-memory-" + std::to_string(getpid()) + ".fake";
    try {
        CopyBytes(plan, output, [](const auto& write) {
            const uint8_t block[4] = {};
            write(std::span<const uint8_t>(block));
            throw std::bad_alloc();
        });
        ADD_FAILURE() << "no error";
    } catch (const ConversionError& error) {
        EXPECT_EQ(std::string(error.what()), "out of memory; partial output kept in '" + output.string() + "'");
    }
}

}  // namespace
}  // namespace quellory::convhost
