// The single-instance mutex: one holder per name in the session, names as
// the ANSI code page sees them, released when the holder lets go.
#include "platform/named_lock.h"

#include <windows.h>

#include <gtest/gtest.h>

using quellory::platform::NamedLock;

namespace {

TEST(Win32NamedLock, TheFirstHolderKeepsTheNameUntilItLetsGo) {
    const std::string name = "Quellory Lock Test " + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    {
        const NamedLock first = NamedLock::Acquire(name);
        ASSERT_EQ(first.outcome(), NamedLock::Outcome::Acquired);
        EXPECT_TRUE(NamedLock::Acquire(name).AlreadyExists());
        EXPECT_EQ(NamedLock::Acquire(name + " other").outcome(), NamedLock::Outcome::Acquired);
    }
    EXPECT_EQ(NamedLock::Acquire(name).outcome(), NamedLock::Outcome::Acquired);
}

TEST(Win32NamedLock, TheNameIsTheOneAnAnsiCallWouldGive) {
    // The mutex an "A" call makes from the name in the ANSI code page is
    // the same one, whatever characters that code page lacks.
    const NamedLock held = NamedLock::Acquire("Quellory \xCE\xA9 \xD0\x96 Test");
    ASSERT_EQ(held.outcome(), NamedLock::Outcome::Acquired);
    const wchar_t wide[] = L"Quellory \u03A9 \u0416 Test";
    char ansi[64] = {};
    ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof(ansi), nullptr, nullptr), 0);
    HANDLE same = CreateMutexA(nullptr, FALSE, ansi);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(same);
}

TEST(Win32NamedLock, AnEmptyNameLocksNothing) {
    EXPECT_EQ(NamedLock::Acquire("").outcome(), NamedLock::Outcome::Unnamed);
    EXPECT_EQ(NamedLock::Acquire("").outcome(), NamedLock::Outcome::Unnamed);
}

}  // namespace
