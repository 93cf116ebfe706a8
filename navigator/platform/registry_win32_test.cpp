// The registry reader against values written by Wine's own reg and regedit
// (the test's fixture): SoftWare\QuelloryTest under HKEY_LOCAL_MACHINE.
#include "Main.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quellory::navigator {
namespace {

constexpr char kKey[] = "SoftWare\\QuelloryTest";

TEST(Win32Registry, ListsSubkeysAndReadsStringValuesOnly) {
    const auto registry = platform::OpenLocalMachine();
    std::vector<std::string> names;
    ASSERT_TRUE(GetSubKeyNames(*registry, kKey, &names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"113", "114", "115", "116"}));
    EXPECT_FALSE(GetSubKeyNames(*registry, kKey, nullptr));

    const struct {
        const char* subkey;
        const char* value;
        std::string expected;
    } cases[] = {
        {"113", "ExePath", "C:\\windows\\notepad.exe"},
        {"113", "exepath", "C:\\windows\\notepad.exe"},  // names in any case
        {"114", "ExePath", ""},                          // a number, not a string
        {"115", "ExePath", ""},                          // no such value
        {"116", "ExePath", ""},                          // too long to be a path
        {"999", "ExePath", ""},                          // no such key
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadRegString(*registry, std::string(kKey) + "\\" + c.subkey, c.value), c.expected)
            << c.subkey << " " << c.value;
    }
}

TEST(Win32Registry, AMissingKeyGivesNoNames) {
    const auto registry = platform::OpenLocalMachine();
    std::vector<std::string> names{"kept"};
    EXPECT_FALSE(GetSubKeyNames(*registry, "SoftWare\\QuelloryMissing", &names));
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace quellory::navigator
