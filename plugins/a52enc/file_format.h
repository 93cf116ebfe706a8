// The `.ac3` file format's slots: create a File for a path, append the
// encoder's frames to it, close it. Handles are independent of one another
// and of the encoder state.
#pragma once

#include <cstdint>

#include "file.h"
#include "plugin_interface.h"

namespace a52enc {

// Makes the File object behind a new handle; null when memory runs out.
using FileFactory = File* (*)();
File* NewFile();

// Creates (or truncates) the file at `path` for binary writing. Null, with
// nothing logged, for a null path or record; null with a log line when the
// object cannot be made or the file cannot be opened.
FormatHandle CreateAc3File(const char16_t* path, const MediaParams* params,
                           FileFactory makeFile = NewFile);

// The bytes the file accepted; 0 for a null handle.
int32_t WriteAc3Audio(FormatHandle handle, const void* data, int32_t bytes);

// Closes and frees the handle; a null handle is ignored.
void CloseAc3File(FormatHandle handle);

}  // namespace a52enc
