#include "log_destination.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cstdlib>

namespace tracekit {

void WriteLogLine(const std::string& line) {
    const wchar_t* target = _wgetenv(L"TRACEKIT_LOG");
    DWORD written = 0;
    if (!target || !*target || std::wcscmp(target, L"-") == 0) {
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), DWORD(line.size()), &written, nullptr);
        return;
    }
    // Append rights alone make every write land whole at the end, so lines
    // of concurrent writers never interleave.
    HANDLE file = CreateFileW(target, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    WriteFile(file, line.data(), DWORD(line.size()), &written, nullptr);
    CloseHandle(file);
}

std::string LocalTimeStamp() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    TIME_ZONE_INFORMATION zone{};
    const DWORD kind = GetTimeZoneInformation(&zone);
    // Bias is UTC minus local time, in minutes.
    long bias = zone.Bias + (kind == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias
                             : kind == TIME_ZONE_ID_STANDARD ? zone.StandardBias
                                                             : 0);
    const char sign = bias > 0 ? '-' : '+';
    const long offset = bias < 0 ? -bias : bias;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02uT%02u:%02u:%02u.%03u%c%02ld:%02ld", local.wYear,
                  local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, local.wMilliseconds,
                  sign, offset / 60, offset % 60);
    return stamp;
}

unsigned long CurrentProcessId() { return GetCurrentProcessId(); }

}  // namespace tracekit
