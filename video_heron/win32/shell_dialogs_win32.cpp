#include "shell_dialogs_win32.h"

#include <shellapi.h>
#include <shobjidl.h>

namespace quellory::heron {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
struct ComRef {
    T* p = nullptr;
    ~ComRef() {
        if (p) p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

std::filesystem::path PathOfItem(IShellItem* item) {
    wchar_t* name = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) || !name) return {};
    std::filesystem::path path(name);
    CoTaskMemFree(name);
    return path;
}

ComRef<IFileOpenDialog> OpenDialog(const std::wstring& title, FILEOPENDIALOGOPTIONS extra) {
    ComRef<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialog))))
        return dialog;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_FORCEFILESYSTEM | extra);
    dialog->SetTitle(title.c_str());
    return dialog;
}

}  // namespace

std::vector<std::filesystem::path> ChooseFiles(HWND owner, const std::wstring& title, const std::wstring& patterns) {
    std::vector<std::filesystem::path> files;
    ComRef<IFileOpenDialog> dialog = OpenDialog(title, FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST);
    if (!dialog) return files;
    COMDLG_FILTERSPEC filters[] = {{L"Video and sound files", patterns.c_str()}, {L"All files", L"*.*"}};
    dialog->SetFileTypes(2, filters);
    if (FAILED(dialog->Show(owner))) return files;
    ComRef<IShellItemArray> items;
    if (FAILED(dialog->GetResults(&items))) return files;
    DWORD count = 0;
    items->GetCount(&count);
    for (DWORD i = 0; i < count; ++i) {
        ComRef<IShellItem> item;
        if (SUCCEEDED(items->GetItemAt(i, &item))) {
            std::filesystem::path path = PathOfItem(item.p);
            if (!path.empty()) files.push_back(path);
        }
    }
    return files;
}

std::filesystem::path ChooseFolder(HWND owner, const std::wstring& title, const std::filesystem::path& start) {
    ComRef<IFileOpenDialog> dialog = OpenDialog(title, FOS_PICKFOLDERS);
    if (!dialog) return {};
    if (!start.empty()) {
        ComRef<IShellItem> folder;
        if (SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_IShellItem,
                                                  reinterpret_cast<void**>(&folder))))
            dialog->SetFolder(folder.p);
    }
    if (FAILED(dialog->Show(owner))) return {};
    ComRef<IShellItem> item;
    if (FAILED(dialog->GetResult(&item))) return {};
    return PathOfItem(item.p);
}

void OpenInFileManager(HWND owner, const std::filesystem::path& folder) {
    ShellExecuteW(owner, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace quellory::heron
