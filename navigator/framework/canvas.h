// TCanvas: what a window's paint handler draws on.
#pragma once

#include "bitmap_info.h"
#include "picture_file.h"
#include "types.h"

namespace quellory::framework {

struct CanvasPeer;  // each toolkit's drawing surface

class TCanvas {
public:
    explicit TCanvas(CanvasPeer& peer) : peer_(peer) {}

    void FillRect(const TRect& rect, TColor color);
    // Draws the picture with its top-left corner at (x, y); transparent
    // pixels leave what is beneath.
    void Draw(int x, int y, const TPicture& picture);
    // Copies device-independent bitmap rows to the canvas as the Windows
    // call of that name does: `sourceY` counts from the bottom row of a
    // bottom-up bitmap, and rows startScan .. startScan + scanLines - 1 are
    // given at `bits`. Returns the number of rows copied, 0 on failure.
    int SetDIBitsToDevice(int x, int y, int width, int height, int sourceX, int sourceY, int startScan,
                          int scanLines, const void* bits, const BitmapInfoHeader* header);

    CanvasPeer& Peer() const { return peer_; }

private:
    CanvasPeer& peer_;
};

}  // namespace quellory::framework
