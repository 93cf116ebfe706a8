// The system's own file and folder dialogs (IFileOpenDialog) and the file
// manager, for the window's Add files…, Choose… and Open folder.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quellory::heron {

// The files chosen, several at once; empty when the dialog was cancelled.
// `patterns` is a filter such as "*.mp4;*.mkv".
std::vector<std::filesystem::path> ChooseFiles(HWND owner, const std::wstring& title, const std::wstring& patterns);
// The folder chosen, starting in `start`; empty when cancelled.
std::filesystem::path ChooseFolder(HWND owner, const std::wstring& title, const std::filesystem::path& start);
// Shows the folder in the file manager.
void OpenInFileManager(HWND owner, const std::filesystem::path& folder);

}  // namespace quellory::heron
