// tracekit's calls as a 32-bit caller sees them: the fixed-argument calls
// remove their own arguments, LogFormat leaves its list to the caller.
#include <gtest/gtest.h>

#include "shared_test_support.h"
#include "tracekit.h"

#if defined(__i386__)
extern "C" uint32_t contract_call_measured(const void* fn, const uint32_t* args, uint32_t count,
                                           uint32_t* result);

namespace {

uint32_t Removed(const void* fn, std::initializer_list<uint32_t> args) {
    uint32_t result = 0;
    return contract_call_measured(fn, args.begin(), uint32_t(args.size()), &result);
}

uint32_t Word(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

TEST(TracekitAbi, FixedCallsRemoveTheirArgumentsAndLogFormatDoesNot) {
    quellory::testing::ScratchFolder scratch("tracekit-abi");  // takes the log lines
    EXPECT_EQ(Removed(reinterpret_cast<const void*>(&LogMessage), {Word(u"line")}), 4u);
    EXPECT_EQ(Removed(reinterpret_cast<const void*>(&LogFormat), {Word(u"%s %d"), Word(u"x"), 5}), 0u);
    EXPECT_EQ(Removed(reinterpret_cast<const void*>(&ConfigFileInit), {Word(u"/nonexistent")}), 4u);
    EXPECT_EQ(Removed(reinterpret_cast<const void*>(&ConfigGetStrPtr), {0, Word(u"System.FullName")}), 8u);
    EXPECT_EQ(Removed(reinterpret_cast<const void*>(&ConfigFileDestroy), {0}), 4u);
}

}  // namespace
#endif
