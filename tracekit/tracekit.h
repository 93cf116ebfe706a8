// tracekit: diagnostic log lines and configuration values, with a C ABI.
// The header is C (C99 and later) and C++.
//
// Strings are NUL-terminated UTF-16. On 32-bit x86 the fixed-argument calls
// remove their own arguments (stdcall); LogFormat takes a variable list and
// leaves it to the caller (cdecl).
//
// Log lines go to the file named by TRACEKIT_LOG (appended, one write per
// line), or to standard error when it is unset or "-". Each line reads
// "<local ISO-8601 time with ms> [<pid>] <text>" in UTF-8.
//
// A configuration file is INI text (UTF-8, or UTF-16LE with a BOM); the
// dotted key "Section.Key" names key Key in section [Section], both
// case-insensitive.
#pragma once

#include <stdint.h>

#if defined(__i386__)
#define TRACEKIT_CALL __attribute__((stdcall))
#else
#define TRACEKIT_CALL
#endif

#define TRACEKIT_API __attribute__((visibility("default")))

// One UTF-16 code unit: char16_t in C++, uint16_t in C (the type of a C11
// u"" literal on every platform we build for).
#ifdef __cplusplus
typedef char16_t TracekitChar16;
#else
typedef uint16_t TracekitChar16;
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Opaque configuration handle; 0 is the failure value, accepted by every call.
typedef uint32_t ConfigHandle;

// Writes one log line. Returns normally whatever becomes of the line.
TRACEKIT_API void TRACEKIT_CALL LogMessage(const TracekitChar16* text);

// Writes one log line formatted by the wide-character printf rules: %s takes
// a UTF-16 string, %hs a narrow one; %d %i %u %x %X %o %e %f %g %a %c %p %%
// with flags, width and precision ('0' pads strings with zeros too). %n is
// never honoured; a null string prints "(null)"; an over-long result is cut.
// Narrow strings are in the system's 8-bit form (UTF-8; the ANSI code page on
// Windows, where the floating conversions are msvcrt's own: "%e" of 1e4 is
// "1.000000e+004").
TRACEKIT_API void LogFormat(const TracekitChar16* format, ...);

// Reads the configuration file at path; 0 when it cannot be read.
TRACEKIT_API ConfigHandle TRACEKIT_CALL ConfigFileInit(const TracekitChar16* path);

// The value of the dotted key, or null. The pointer stays valid until
// ConfigFileDestroy of the same handle.
TRACEKIT_API const TracekitChar16* TRACEKIT_CALL ConfigGetStrPtr(ConfigHandle handle,
                                                          const TracekitChar16* key);

// Releases the handle and every value it returned.
TRACEKIT_API void TRACEKIT_CALL ConfigFileDestroy(ConfigHandle handle);

#ifdef __cplusplus
}
#endif
