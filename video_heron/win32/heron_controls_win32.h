// Video Heron's controls on Windows: one table of them in Tab order, and
// where each goes in a client area, in design units (96 DPI) that the
// window scales to its DPI.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>

namespace quellory::heron {

// The controls, in the order Tab visits them; a label comes just before
// the control its mnemonic moves to.
enum Control : int {
    kQueueLabel = 100,
    kAdd,
    kRemove,
    kQueue,
    kOverallBar,
    kOverallText,
    kMessage,
    kOutputGroup,
    kKindLabel,
    kKind,
    kScreenLabel,
    kScreen,
    kCustomLabel,
    kCustomWidth,
    kTimes,
    kCustomHeight,
    kFit,
    kStretch,
    kBitRateLabel,
    kBitRate,
    kChannelsLabel,
    kChannels,
    kTrackLabel,
    kTrack,
    kSaveLabel,
    kBeside,
    kInFolder,
    kFolder,
    kChoose,
    kReplace,
    kJobsLabel,
    kJobs,
    kJobsSpin,
    kCommandLabel,
    kCommand,
    kPreviewGroup,
    kPreview,
    kPreviewTimeLabel,
    kPreviewTime,
    kOpenFolder,
    kStart,
    kStop,
    kControlEnd
};

struct ControlEntry {
    Control id;
    const wchar_t* windowClass;
    const wchar_t* text;
    DWORD style;
};

inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
inline constexpr DWORD kLabel = kChild | SS_LEFT | SS_CENTERIMAGE;
inline constexpr DWORD kCombo = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
inline constexpr DWORD kRadio = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;

inline const ControlEntry kControls[] = {
    {kQueueLabel, WC_STATICW, L"&Queue:", kLabel},
    {kAdd, WC_BUTTONW, L"&Add files\u2026", kButton},
    {kRemove, WC_BUTTONW, L"&Remove", kButton},
    {kQueue, WC_LISTVIEWW, L"Queue",
     kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS},
    {kOverallBar, PROGRESS_CLASSW, L"Overall progress", kChild},
    {kOverallText, WC_STATICW, L"", kLabel | SS_NOPREFIX},
    {kMessage, WC_STATICW, L"", kChild | SS_LEFT | SS_NOPREFIX},
    {kOutputGroup, WC_BUTTONW, L"Output", kChild | BS_GROUPBOX},
    {kKindLabel, WC_STATICW, L"Output &kind:", kLabel},
    {kKind, WC_COMBOBOXW, L"Output kind", kCombo},
    {kScreenLabel, WC_STATICW, L"Scree&n size:", kLabel},
    {kScreen, WC_COMBOBOXW, L"Screen size", kCombo},
    {kCustomLabel, WC_STATICW, L"Custom si&ze:", kLabel},
    {kCustomWidth, WC_EDITW, L"", kChild | WS_TABSTOP | WS_BORDER | ES_NUMBER},
    {kTimes, WC_STATICW, L"\u00d7", kLabel | SS_CENTER},
    {kCustomHeight, WC_EDITW, L"", kChild | WS_TABSTOP | WS_BORDER | ES_NUMBER},
    {kFit, WC_BUTTONW, L"&Fit with black borders", kRadio | WS_GROUP},
    {kStretch, WC_BUTTONW, L"Stretc&h", kRadio},
    {kBitRateLabel, WC_STATICW, L"&Bit rate:", kLabel | WS_GROUP},
    {kBitRate, WC_COMBOBOXW, L"Bit rate", kCombo},
    {kChannelsLabel, WC_STATICW, L"&Channels:", kLabel},
    {kChannels, WC_COMBOBOXW, L"Channels", kCombo},
    {kTrackLabel, WC_STATICW, L"So&und track:", kLabel},
    {kTrack, WC_COMBOBOXW, L"Sound track", kCombo},
    {kSaveLabel, WC_STATICW, L"Save:", kLabel},
    {kBeside, WC_BUTTONW, L"Beside each &input", kRadio | WS_GROUP},
    {kInFolder, WC_BUTTONW, L"In this fol&der:", kRadio},
    {kFolder, WC_EDITW, L"", kChild | WS_TABSTOP | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL | WS_GROUP},
    {kChoose, WC_BUTTONW, L"Choos&e\u2026", kButton},
    {kReplace, WC_BUTTONW, L"Re&place existing files", kChild | WS_TABSTOP | BS_AUTOCHECKBOX},
    {kJobsLabel, WC_STATICW, L"&Jobs at once:", kLabel},
    {kJobs, WC_EDITW, L"", kChild | WS_TABSTOP | WS_BORDER | ES_NUMBER},
    {kJobsSpin, UPDOWN_CLASSW, L"",
     kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS},
    {kCommandLabel, WC_STATICW, L"Co&mmand:", kLabel},
    {kCommand, WC_EDITW, L"", kChild | WS_TABSTOP | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL},
    {kPreviewGroup, WC_BUTTONW, L"Preview", kChild | BS_GROUPBOX},
    {kPreview, WC_STATICW, L"Preview picture", kChild | SS_OWNERDRAW},
    {kPreviewTimeLabel, WC_STATICW, L"Pre&view at:", kLabel},
    {kPreviewTime, TRACKBAR_CLASSW, L"Preview time", kChild | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS},
    {kOpenFolder, WC_BUTTONW, L"&Open folder", kButton},
    {kStart, WC_BUTTONW, L"&Start", kButton | BS_DEFPUSHBUTTON},
    {kStop, WC_BUTTONW, L"S&top", kButton},
};

// A rectangle in design units (96 DPI) within the client area.
struct Box {
    int x, y, w, h;
};

// Calls `place` with each control's box in a client area of that size.
void LayOutControls(int width, int height, const std::function<void(Control, Box)>& place);

}  // namespace quellory::heron
