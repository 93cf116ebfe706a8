// Calls a plugin slot. In the 32-bit build every call goes through an
// assembly probe that checks the slot removed exactly 4 bytes per argument,
// as the contract requires, and records a failure otherwise; the 64-bit
// build calls the slot directly.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "failures.h"
#include "plugin_interface.h"

#if defined(__i386__)
extern "C" uint32_t contract_call_measured(const void* fn, const uint32_t* args, uint32_t count,
                                           uint32_t* result);
#endif

namespace quellory::plugin_check {

#if defined(__i386__)
template <typename T>
uint32_t ToWord(T value) {
    if constexpr (std::is_pointer_v<T>) return uint32_t(reinterpret_cast<uintptr_t>(value));
    else return uint32_t(value);
}
#endif

template <typename R, typename... A>
R CallSlot(Failures& failures, const char* what, R(QUELLORY_SLOT* slot)(A...),
           std::type_identity_t<A>... args) {
#if defined(__i386__)
    const uint32_t words[] = {ToWord<A>(args)..., 0};
    uint32_t result = 0;
    uint32_t removed = contract_call_measured(reinterpret_cast<const void*>(slot), words, sizeof...(A), &result);
    if (removed != 4 * sizeof...(A))
        failures.Add(std::string(what) + " removed " + std::to_string(removed) + " argument bytes, not " +
                     std::to_string(4 * sizeof...(A)));
    if constexpr (std::is_pointer_v<R>) return reinterpret_cast<R>(uintptr_t(result));
    else if constexpr (!std::is_void_v<R>) return R(int32_t(result));
#else
    (void)failures;
    (void)what;
    return slot(args...);
#endif
}

}  // namespace quellory::plugin_check
