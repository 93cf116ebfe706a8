#include "heron_window_win32.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "conversion_queue.h"
#include "heron_controls_win32.h"
#include "event_log.h"
#include "preview.h"
#include "program_files.h"
#include "settings.h"
#include "still_picture_win32.h"
#include "shell_dialogs_win32.h"
#include "utf16.h"
#include "wide_text_win32.h"
#include "window_state.h"

namespace quellory::heron {
namespace {

constexpr wchar_t kWindowClass[] = L"QuelloryVideoHeron";
constexpr wchar_t kTitle[] = L"Video Heron";
constexpr UINT kTickTimer = 1;
constexpr UINT kTickMilliseconds = 100;
constexpr UINT kPreviewTimer = 2;
constexpr UINT kPreviewDelayMilliseconds = 250;
constexpr int kPreviewSteps = 100;
constexpr int kDesignDpi = 96;
// The window's size at 96 DPI when the settings hold none.
constexpr int kDefaultWidth = 1000;
constexpr int kDefaultHeight = 700;

class HeronWindow {
public:
    HeronWindow(JobRunner& runner, std::filesystem::path settingsFile, const LaunchArguments& launch);
    ~HeronWindow();

    bool Create(HINSTANCE instance, int show);
    int Run();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND Item(Control id) const { return controls_[id - kQueueLabel]; }
    int Scaled(int designUnits) const { return MulDiv(designUnits, dpi_, kDesignDpi); }
    void CreateControls();
    void ApplyDpi(int dpi);
    void Layout();
    void Place(Control id, Box box);

    void ShowSettings();
    ConversionOptions OptionsShown() const;
    void OptionsChanged();
    void FolderChanged();
    void PickFolder();
    void AddFilesDialog();
    void AddFiles(const std::vector<std::filesystem::path>& files);
    void RemoveSelected();
    void StartQueue();
    void StopQueue();
    void OpenFolder();
    void Tick();
    void Refresh();
    std::vector<int> SelectedIndexes() const;
    const QueueRow* SelectedRow() const;
    void SelectionChanged();
    void TrackChosen();
    void ShowCommand();
    void RequestPreview();
    void DrawPreview(const DRAWITEMSTRUCT& item);
    bool DrawProgressCell(NMLVCUSTOMDRAW& draw);
    void UpdateControls();
    void ShowTaskbarProgress(const OverallProgress& overall);
    void Say(const std::string& message);
    void SaveSettings();
    bool Close();

    JobRunner& runner_;
    std::filesystem::path settingsFile_;
    LaunchArguments launch_;
    Settings settings_;
    std::unique_ptr<ConversionQueue> queue_;
    std::filesystem::path previewFolder_;
    std::unique_ptr<PreviewMaker> preview_;
    StillPicture picture_;

    HWND window_ = nullptr;
    std::array<HWND, kControlEnd - kQueueLabel> controls_{};
    HFONT font_ = nullptr;
    int dpi_ = kDesignDpi;
    HACCEL accelerators_ = nullptr;
    UINT taskbarCreatedMessage_ = 0;
    ITaskbarList3* taskbar_ = nullptr;
    std::wstring cellText_;  // the list view reads a cell's text from here
    int shownRowCount_ = 0;
    int mediaShownFor_ = 0;
    bool showingSettings_ = false;
    bool closeWhenStopped_ = false;
};

HeronWindow::HeronWindow(JobRunner& runner, std::filesystem::path settingsFile, const LaunchArguments& launch)
    : runner_(runner), settingsFile_(std::move(settingsFile)), launch_(launch) {
    settings_ = StartingSettings(settingsFile_, launch);
    queue_ = std::make_unique<ConversionQueue>(runner_);

    // The preview's pictures live in a folder of this window's own.
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    std::filesystem::path base = length ? std::filesystem::path(std::wstring(temp, length)) : ProgramFolder();
    previewFolder_ = base / (L"video-heron-" + std::to_wstring(GetCurrentProcessId()));
    std::error_code error;
    std::filesystem::create_directories(previewFolder_, error);
    preview_ = std::make_unique<PreviewMaker>(runner_, previewFolder_);
}

HeronWindow::~HeronWindow() {
    preview_.reset();
    queue_.reset();
    if (taskbar_) taskbar_->Release();
    if (font_) DeleteObject(font_);
    if (accelerators_) DestroyAcceleratorTable(accelerators_);
    std::error_code error;
    std::filesystem::remove_all(previewFolder_, error);
}

// The DPI of the window's monitor, where the system can tell it.
int DpiOf(HWND window) {
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    static auto call = reinterpret_cast<GetDpiForWindowCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (call && window) {
        if (UINT dpi = call(window)) return int(dpi);
    }
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

bool HeronWindow::Create(HINSTANCE instance, int show) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    ACCEL keys[] = {{FCONTROL | FVIRTKEY, 'O', kAdd}};
    accelerators_ = CreateAcceleratorTableW(keys, 1);
    taskbarCreatedMessage_ = RegisterWindowMessageW(L"TaskbarButtonCreated");

    dpi_ = DpiOf(nullptr);
    int width = settings_.windowWidth > 0 ? settings_.windowWidth : kDefaultWidth;
    int height = settings_.windowHeight > 0 ? settings_.windowHeight : kDefaultHeight;
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, kWindowClass, kTitle,
                              WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, Scaled(width),
                              Scaled(height), nullptr, nullptr, instance, this);
    if (!window_) return false;
    ShowWindow(window_, show);
    UpdateWindow(window_);
    return true;
}

int HeronWindow::Run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (TranslateAcceleratorW(window_, accelerators_, &message)) continue;
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}

LRESULT CALLBACK HeronWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<HeronWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<HeronWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->Handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

void HeronWindow::CreateControls() {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE));
    for (const ControlEntry& entry : kControls) {
        // A list view's, progress bar's, picture's and slider's text is only
        // its accessible name; they show none.
        controls_[entry.id - kQueueLabel] =
            CreateWindowExW(0, entry.windowClass, entry.text, entry.style, 0, 0, 0, 0, window_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(entry.id)), instance, nullptr);
    }
    HWND list = Item(kQueue);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
    for (int column = 0; column < kQueueColumnCount; ++column) {
        std::wstring title = Utf8ToWide(ColumnTitle(QueueColumn(column)));
        LVCOLUMNW header{};
        header.mask = LVCF_TEXT | LVCF_SUBITEM;
        header.pszText = title.data();
        header.iSubItem = column;
        ListView_InsertColumn(list, column, &header);
    }
    SendMessageW(Item(kOverallBar), PBM_SETRANGE32, 0, 1000);

    for (const KindChoice& choice : KindChoices())
        SendMessageW(Item(kKind), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(choice.label).c_str()));
    for (const ScreenChoice& choice : ScreenChoices())
        SendMessageW(Item(kScreen), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(choice.label).c_str()));
    for (int rate : Ac3BitRates())
        SendMessageW(Item(kBitRate), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(BitRateLabel(rate)).c_str()));
    for (const ChannelsChoice& choice : ChannelsChoices())
        SendMessageW(Item(kChannels), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(choice.label).c_str()));
    SendMessageW(Item(kCustomWidth), EM_SETLIMITTEXT, 4, 0);
    SendMessageW(Item(kCustomHeight), EM_SETLIMITTEXT, 4, 0);
    SendMessageW(Item(kJobsSpin), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Item(kJobs)), 0);
    SendMessageW(Item(kJobsSpin), UDM_SETRANGE32, 1, 64);
    SendMessageW(Item(kPreviewTime), TBM_SETRANGE, TRUE, MAKELPARAM(0, kPreviewSteps));
    SendMessageW(Item(kPreviewTime), TBM_SETPOS, TRUE, 10);
}

void HeronWindow::ApplyDpi(int dpi) {
    dpi_ = dpi;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW face = metrics.lfMessageFont;
    // The message font's 9 points at this monitor's DPI.
    face.lfHeight = -MulDiv(9, dpi_, 72);
    HFONT font = CreateFontIndirectW(&face);
    for (HWND control : controls_) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (font_) DeleteObject(font_);
    font_ = font;
    static constexpr int kColumnWidths[kQueueColumnCount] = {180, 70, 260, 120, 110, 220};
    for (int column = 0; column < kQueueColumnCount; ++column)
        ListView_SetColumnWidth(Item(kQueue), column, Scaled(kColumnWidths[column]));
    Layout();
    InvalidateRect(window_, nullptr, TRUE);
}

void HeronWindow::Place(Control id, Box box) {
    MoveWindow(Item(id), Scaled(box.x), Scaled(box.y), Scaled(box.w), Scaled(box.h), FALSE);
}

// The window's table laid out over the client area.
void HeronWindow::Layout() {
    RECT client;
    GetClientRect(window_, &client);
    LayOutControls(MulDiv(client.right, kDesignDpi, dpi_), MulDiv(client.bottom, kDesignDpi, dpi_),
                   [this](Control id, Box box) { Place(id, box); });
    SendMessageW(Item(kJobsSpin), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Item(kJobs)), 0);
    InvalidateRect(window_, nullptr, TRUE);
}

int Selected(HWND combo) { return int(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }
void Select(HWND combo, int index) { SendMessageW(combo, CB_SETCURSEL, WPARAM(index), 0); }
bool Checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void Check(HWND button, bool on) { SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
std::wstring TextOf(HWND control) {
    std::wstring text(std::size_t(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(control, text.data(), int(text.size()))));
    return text;
}
int NumberOf(HWND edit, int fallback) {
    std::wstring text = TextOf(edit);
    return text.empty() || text.size() > 6 ? fallback : std::stoi(text);
}
void SetText(HWND control, const std::string& utf8) {
    std::wstring text = Utf8ToWide(utf8);
    if (TextOf(control) != text) SetWindowTextW(control, text.c_str());
}

template <typename Choices, typename Value, typename Member>
int IndexOf(const Choices& choices, Value value, Member member) {
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].*member == value) return int(i);
    return 0;
}

void HeronWindow::ShowSettings() {
    showingSettings_ = true;
    const ConversionOptions& o = settings_.options;
    Select(Item(kKind), IndexOf(KindChoices(), o.kind, &KindChoice::kind));
    Select(Item(kScreen), IndexOf(ScreenChoices(), o.screen, &ScreenChoice::size));
    SetText(Item(kCustomWidth), std::to_string(o.customWidth));
    SetText(Item(kCustomHeight), std::to_string(o.customHeight));
    Check(Item(kFit), o.fill == ScreenFill::Fit);
    Check(Item(kStretch), o.fill == ScreenFill::Stretch);
    const auto& rates = Ac3BitRates();
    auto rate = std::find(rates.begin(), rates.end(), o.bitRate);
    Select(Item(kBitRate), rate == rates.end() ? 0 : int(rate - rates.begin()));
    Select(Item(kChannels), IndexOf(ChannelsChoices(), o.channels, &ChannelsChoice::channels));
    Check(Item(kReplace), o.replaceExisting);
    SetText(Item(kFolder), PathToUtf8(settings_.outputDir));
    Check(Item(kBeside), settings_.besideInput);
    Check(Item(kInFolder), !settings_.besideInput);
    int jobs = JobsShown(settings_);
    SendMessageW(Item(kJobsSpin), UDM_SETPOS32, 0, jobs);
    queue_->SetJobsAtOnce(jobs);
    showingSettings_ = false;
}

ConversionOptions HeronWindow::OptionsShown() const {
    ConversionOptions options;
    options.kind = KindChoices()[std::size_t(std::max(0, Selected(Item(kKind))))].kind;
    options.screen = ScreenChoices()[std::size_t(std::max(0, Selected(Item(kScreen))))].size;
    options.customWidth = NumberOf(Item(kCustomWidth), settings_.options.customWidth);
    options.customHeight = NumberOf(Item(kCustomHeight), settings_.options.customHeight);
    options.fill = Checked(Item(kStretch)) ? ScreenFill::Stretch : ScreenFill::Fit;
    options.bitRate = Ac3BitRates()[std::size_t(std::max(0, Selected(Item(kBitRate))))];
    options.channels = ChannelsChoices()[std::size_t(std::max(0, Selected(Item(kChannels))))].channels;
    options.replaceExisting = Checked(Item(kReplace));
    return options;
}

void HeronWindow::OptionsChanged() {
    if (showingSettings_) return;
    ApplyOptions(*queue_, settings_, OptionsShown());
    SaveSettings();
    Say(queue_->PlanProblem());
    Refresh();
    SelectionChanged();
}

void HeronWindow::FolderChanged() {
    if (showingSettings_) return;
    if (Checked(Item(kInFolder)) && TextOf(Item(kFolder)).empty()) {
        // No folder yet: ask for one, else stay beside the inputs.
        PickFolder();
        return;
    }
    ApplyOutputFolder(*queue_, settings_, Checked(Item(kBeside)), std::filesystem::path(TextOf(Item(kFolder))));
    SaveSettings();
    Say(queue_->PlanProblem());
    Refresh();
    ShowCommand();
}

void HeronWindow::PickFolder() {
    std::filesystem::path start(TextOf(Item(kFolder)));
    std::filesystem::path folder = ChooseFolder(window_, L"Output folder", start);
    showingSettings_ = true;
    if (!folder.empty()) {
        SetWindowTextW(Item(kFolder), folder.c_str());
        Check(Item(kInFolder), true);
        Check(Item(kBeside), false);
    } else if (TextOf(Item(kFolder)).empty()) {
        Check(Item(kInFolder), false);
        Check(Item(kBeside), true);
    }
    showingSettings_ = false;
    FolderChanged();
}

void HeronWindow::AddFilesDialog() {
    AddFiles(ChooseFiles(window_, L"Add files", Utf8ToWide(MediaFilePatterns(';'))));
}

void HeronWindow::AddFiles(const std::vector<std::filesystem::path>& files) {
    std::vector<std::filesystem::path> absolute = FilesToAdd(files);
    if (absolute.empty()) return;
    bool noneSelected = SelectedIndexes().empty();
    ConversionQueue::AddResult result = queue_->Add(absolute);
    Say(AddedMessage(result));
    Refresh();
    if (noneSelected && !result.added.empty()) {
        int index = RowIndexOf(*queue_, result.added.front());
        ListView_SetItemState(Item(kQueue), index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    SelectionChanged();
}

std::vector<int> HeronWindow::SelectedIndexes() const {
    std::vector<int> indexes;
    for (int i = ListView_GetNextItem(Item(kQueue), -1, LVNI_SELECTED); i >= 0;
         i = ListView_GetNextItem(Item(kQueue), i, LVNI_SELECTED))
        indexes.push_back(i);
    return indexes;
}

const QueueRow* HeronWindow::SelectedRow() const {
    std::vector<int> indexes = SelectedIndexes();
    if (indexes.size() != 1 || indexes.front() >= int(queue_->Rows().size())) return nullptr;
    return &queue_->Rows()[std::size_t(indexes.front())];
}

void HeronWindow::RemoveSelected() {
    std::vector<int> ids;
    for (int index : SelectedIndexes())
        if (index < int(queue_->Rows().size())) ids.push_back(queue_->Rows()[std::size_t(index)].id);
    std::size_t removed = 0;
    for (int id : ids) removed += queue_->Remove(id) ? 1 : 0;
    ListView_SetItemState(Item(kQueue), -1, 0, LVIS_SELECTED);
    Say(removed < ids.size() ? KeptWhileConvertingMessage() : std::string());
    Refresh();
    SelectionChanged();
}

void HeronWindow::StartQueue() {
    std::string refusal = StartWith(*queue_, OptionsShown());
    Say(refusal);
    if (refusal.empty()) Tick();
}

void HeronWindow::StopQueue() {
    queue_->Stop();
    UpdateControls();
}

void HeronWindow::OpenFolder() {
    if (const QueueRow* row = SelectedRow()) OpenInFileManager(window_, row->output.parent_path());
}

void HeronWindow::Tick() {
    queue_->Tick();
    if (preview_->Tick()) {
        if (preview_->Current() == PreviewMaker::State::Ready) picture_.Load(preview_->Picture());
        InvalidateRect(Item(kPreview), nullptr, TRUE);
    }
    Refresh();
    // The selected file's tracks and picture once the host has told of it.
    if (const QueueRow* row = SelectedRow(); row && row->media && mediaShownFor_ != row->id) SelectionChanged();
    OverallProgress overall = queue_->Overall();
    SendMessageW(Item(kOverallBar), PBM_SETPOS, WPARAM(overall.fraction * 1000), 0);
    SetText(Item(kOverallText), OverallText(overall));
    ShowTaskbarProgress(overall);
    UpdateControls();
    if (closeWhenStopped_ && queue_->ConvertingCount() == 0) Close();
}

// Shows the rows that changed, and the new count after adds and removes.
void HeronWindow::Refresh() {
    HWND list = Item(kQueue);
    int count = int(queue_->Rows().size());
    std::set<int> changed = queue_->TakeChangedRows();
    if (count != shownRowCount_) {
        ListView_SetItemCountEx(list, count, LVSICF_NOSCROLL);
        shownRowCount_ = count;
        InvalidateRect(list, nullptr, FALSE);
        return;
    }
    for (int id : changed)
        if (int index = RowIndexOf(*queue_, id); index >= 0) ListView_RedrawItems(list, index, index);
}

void HeronWindow::SelectionChanged() {
    const QueueRow* row = SelectedRow();
    mediaShownFor_ = row && row->media ? row->id : 0;
    HWND track = Item(kTrack);
    SendMessageW(track, CB_RESETCONTENT, 0, 0);
    int chosen = 0;
    std::vector<TrackChoice> choices = TrackChoices(row);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        SendMessageW(track, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(choices[i].label).c_str()));
        if (row && row->audioTrack == choices[i].track) chosen = int(i);
    }
    Select(track, chosen);
    ShowCommand();
    UpdateControls();
    SetTimer(window_, kPreviewTimer, kPreviewDelayMilliseconds, nullptr);
}

void HeronWindow::TrackChosen() {
    const QueueRow* row = SelectedRow();
    if (!row) return;
    std::vector<TrackChoice> choices = TrackChoices(row);
    int index = Selected(Item(kTrack));
    if (index < 0 || index >= int(choices.size())) return;
    int chosen = choices[std::size_t(index)].track;
    queue_->SetAudioTrack(row->id, chosen > 0 ? std::optional<int>(chosen) : std::nullopt);
    ShowCommand();
}

void HeronWindow::ShowCommand() {
    SetText(Item(kCommand), CommandShown(*queue_, SelectedRow(), PathToUtf8(ConvhostProgram()), true));
}

void HeronWindow::RequestPreview() {
    KillTimer(window_, kPreviewTimer);
    const QueueRow* row = SelectedRow();
    std::optional<double> seconds;
    if (row) {
        double position = double(SendMessageW(Item(kPreviewTime), TBM_GETPOS, 0, 0)) / kPreviewSteps;
        seconds = PreviewSeconds(*row, position);
    }
    if (seconds)
        preview_->Request(row->input, *seconds, OptionsShown());
    else
        preview_->Clear();
    picture_.Clear();
    InvalidateRect(Item(kPreview), nullptr, TRUE);
}

void HeronWindow::DrawPreview(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT box = item.rcItem;
    FillRect(dc, &box, GetSysColorBrush(COLOR_3DSHADOW));
    const QueueRow* row = SelectedRow();
    std::wstring text;
    switch (preview_->Current()) {
        case PreviewMaker::State::Ready:
            if (picture_.Draw(dc, box)) return;
            text = L"The preview could not be read";
            break;
        case PreviewMaker::State::Making: text = L"Making the preview\u2026"; break;
        case PreviewMaker::State::Failed: text = Utf8ToWide(preview_->Error()); break;
        case PreviewMaker::State::Empty:
            if (row && row->media && row->media->ok && !row->media->video) {
                // Sound only: the file's icon stands for its picture.
                SHFILEINFOW info{};
                if (SHGetFileInfoW(row->input.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_LARGEICON)) {
                    int size = Scaled(64);
                    DrawIconEx(dc, (box.left + box.right - size) / 2, (box.top + box.bottom - size) / 2, info.hIcon,
                               size, size, 0, nullptr, DI_NORMAL);
                    DestroyIcon(info.hIcon);
                    return;
                }
            }
            text = L"Select a file to see it as it will be written";
            break;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    HGDIOBJ old = SelectObject(dc, font_);
    InflateRect(&box, -Scaled(8), -Scaled(8));
    DrawTextW(dc, text.c_str(), int(text.size()), &box, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
}

// Draws the Progress cell as a bar with its percentage.
bool HeronWindow::DrawProgressCell(NMLVCUSTOMDRAW& draw) {
    if (draw.iSubItem != int(QueueColumn::Progress)) return false;
    int index = int(draw.nmcd.dwItemSpec);
    if (index < 0 || index >= int(queue_->Rows().size())) return false;
    const QueueRow& row = queue_->Rows()[std::size_t(index)];
    RECT cell;
    ListView_GetSubItemRect(Item(kQueue), index, draw.iSubItem, LVIR_BOUNDS, &cell);
    HDC dc = draw.nmcd.hdc;
    FillRect(dc, &cell, GetSysColorBrush(COLOR_WINDOW));
    InflateRect(&cell, -2, -2);
    FrameRect(dc, &cell, GetSysColorBrush(COLOR_3DSHADOW));
    RECT done = cell;
    InflateRect(&done, -1, -1);
    done.right = done.left + LONG((done.right - done.left) * std::clamp(row.fraction, 0.0, 1.0));
    FillRect(dc, &done, GetSysColorBrush(COLOR_HIGHLIGHT));
    std::wstring text = Utf8ToWide(ColumnText(row, QueueColumn::Progress));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, text.c_str(), int(text.size()), &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    return true;
}

void HeronWindow::UpdateControls() {
    ConversionOptions shown = OptionsShown();
    ControlStates states = StatesFor(*queue_, shown, SelectedRow(), !SelectedIndexes().empty());
    auto show = [&](std::initializer_list<Control> ids, bool on) {
        for (Control id : ids) ShowWindow(Item(id), on ? SW_SHOWNA : SW_HIDE);
    };
    show({kScreenLabel, kScreen, kCustomLabel, kCustomWidth, kTimes, kCustomHeight, kFit, kStretch},
         states.aviOptionsShown);
    show({kBitRateLabel, kBitRate, kChannelsLabel, kChannels}, states.ac3OptionsShown);
    auto enable = [&](std::initializer_list<Control> ids, bool on) {
        for (Control id : ids)
            if (bool(IsWindowEnabled(Item(id))) != on) EnableWindow(Item(id), on);
    };
    enable({kKind, kScreen, kBitRate, kChannels, kBeside, kInFolder, kChoose, kReplace}, states.optionsEnabled);
    enable({kCustomWidth, kCustomHeight}, states.customSizeEnabled);
    enable({kFit, kStretch}, states.fillEnabled);
    enable({kTrack}, states.trackEnabled);
    enable({kStart}, states.startEnabled);
    enable({kStop}, states.stopEnabled);
    enable({kRemove}, states.removeEnabled);
    enable({kOpenFolder}, states.openFolderEnabled);
}

void HeronWindow::ShowTaskbarProgress(const OverallProgress& overall) {
    if (!taskbar_) return;
    if (!queue_->Running()) {
        taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
        return;
    }
    taskbar_->SetProgressState(window_, TBPF_NORMAL);
    taskbar_->SetProgressValue(window_, ULONGLONG(overall.fraction * 1000), 1000);
}

void HeronWindow::Say(const std::string& message) { SetText(Item(kMessage), message); }

void HeronWindow::SaveSettings() {
    if (showingSettings_ || settingsFile_.empty()) return;
    std::string error;
    if (!heron::SaveSettings(settingsFile_, settings_, error)) LogLine("settings: " + error);
}

// Closes now, or asks first while files are converting; true when the
// window was destroyed.
bool HeronWindow::Close() {
    int converting = queue_->ConvertingCount();
    if (converting > 0 && !closeWhenStopped_) {
        std::wstring question = Utf8ToWide(CloseQuestion(converting));
        if (MessageBoxW(window_, question.c_str(), kTitle, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return false;
        // Each job stops as Ctrl-C stops it; the window closes once they have.
        closeWhenStopped_ = true;
        queue_->Stop();
        return false;
    }
    if (converting > 0) return false;
    RECT frame;
    if (!IsIconic(window_) && !IsZoomed(window_) && GetWindowRect(window_, &frame)) {
        settings_.windowWidth = MulDiv(frame.right - frame.left, kDesignDpi, dpi_);
        settings_.windowHeight = MulDiv(frame.bottom - frame.top, kDesignDpi, dpi_);
    }
    SaveSettings();
    DestroyWindow(window_);
    return true;
}

LRESULT HeronWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == taskbarCreatedMessage_ && taskbarCreatedMessage_) {
        if (!taskbar_ && SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                                    IID_ITaskbarList3, reinterpret_cast<void**>(&taskbar_))))
            taskbar_->HrInit();
        return 0;
    }
    switch (message) {
        case WM_CREATE:
            CreateControls();
            dpi_ = DpiOf(window_);
            ApplyDpi(dpi_);
            ShowSettings();
            OptionsChanged();
            FolderChanged();
            if (!launch_.files.empty()) AddFiles(launch_.files);
            SetTimer(window_, kTickTimer, kTickMilliseconds, nullptr);
            UpdateControls();
            return 0;
        case WM_SIZE:
            Layout();
            return 0;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize = {Scaled(760), Scaled(560)};
            return 0;
        }
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            dpi_ = HIWORD(wParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            ApplyDpi(dpi_);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kTickTimer) Tick();
            if (wParam == kPreviewTimer) RequestPreview();
            return 0;
        case WM_DROPFILES: {
            auto drop = reinterpret_cast<HDROP>(wParam);
            std::vector<std::filesystem::path> files;
            UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
                name.resize(DragQueryFileW(drop, i, name.data(), UINT(name.size())));
                files.emplace_back(name);
            }
            DragFinish(drop);
            AddFiles(files);
            return 0;
        }
        case WM_COMMAND: {
            int id = LOWORD(wParam), code = HIWORD(wParam);
            switch (id) {
                case kAdd: AddFilesDialog(); break;
                case kRemove: RemoveSelected(); break;
                case kStart: StartQueue(); break;
                case kStop: StopQueue(); break;
                case kOpenFolder: OpenFolder(); break;
                case kChoose: PickFolder(); break;
                case kBeside:
                case kInFolder:
                    if (code == BN_CLICKED) FolderChanged();
                    break;
                case kKind:
                case kScreen:
                case kBitRate:
                case kChannels:
                    if (code == CBN_SELCHANGE) OptionsChanged();
                    break;
                case kTrack:
                    if (code == CBN_SELCHANGE) TrackChosen();
                    break;
                case kFit:
                case kStretch:
                case kReplace:
                    if (code == BN_CLICKED) OptionsChanged();
                    break;
                case kCustomWidth:
                case kCustomHeight:
                    if (code == EN_CHANGE) OptionsChanged();
                    break;
                case kJobs:
                    if (code == EN_CHANGE && !showingSettings_) {
                        int jobs = std::clamp(NumberOf(Item(kJobs), DefaultJobsAtOnce()), 1, 64);
                        queue_->SetJobsAtOnce(jobs);
                        settings_.jobs = JobsKept(jobs);
                        SaveSettings();
                        ShowCommand();
                    }
                    break;
            }
            return 0;
        }
        case WM_HSCROLL:
            if (reinterpret_cast<HWND>(lParam) == Item(kPreviewTime))
                SetTimer(window_, kPreviewTimer, kPreviewDelayMilliseconds, nullptr);
            return 0;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->idFrom != kQueue) break;
            switch (header->code) {
                case LVN_GETDISPINFOW: {
                    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
                    int index = info->item.iItem;
                    if ((info->item.mask & LVIF_TEXT) && index >= 0 && index < int(queue_->Rows().size())) {
                        cellText_ = Utf8ToWide(ColumnText(queue_->Rows()[std::size_t(index)], QueueColumn(info->item.iSubItem)));
                        info->item.pszText = cellText_.data();
                    }
                    return 0;
                }
                case LVN_ITEMCHANGED: {
                    auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
                    if ((change->uChanged & LVIF_STATE) && ((change->uOldState ^ change->uNewState) & LVIS_SELECTED))
                        SelectionChanged();
                    return 0;
                }
                case LVN_ODSTATECHANGED: SelectionChanged(); return 0;
                case LVN_KEYDOWN:
                    if (reinterpret_cast<NMLVKEYDOWN*>(lParam)->wVKey == VK_DELETE) RemoveSelected();
                    return 0;
                case NM_CUSTOMDRAW: {
                    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
                    switch (draw->nmcd.dwDrawStage) {
                        case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
                        case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
                        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
                            return DrawProgressCell(*draw) ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
                    }
                    return CDRF_DODEFAULT;
                }
            }
            break;
        }
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (item->CtlID == kPreview) {
                DrawPreview(*item);
                return TRUE;
            }
            break;
        }
        case WM_CLOSE:
            Close();
            return 0;
        case WM_DESTROY:
            KillTimer(window_, kTickTimer);
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace

int RunHeronWindow(HINSTANCE instance, JobRunner& runner, const std::filesystem::path& settingsFile,
                   const LaunchArguments& launch, int show) {
    HeronWindow window(runner, settingsFile, launch);
    if (!window.Create(instance, show)) return 1;
    return window.Run();
}

}  // namespace quellory::heron
