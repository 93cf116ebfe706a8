#include "heron_controls_win32.h"

#include <algorithm>

namespace quellory::heron {

void LayOutControls(int width, int height, const std::function<void(Control, Box)>& place) {
    constexpr int m = 8, line = 23, button = 25, row = 28, previewW = 320, previewH = 240;
    // The preview's picture and slider are the taller side of the two boxes.
    constexpr int lowerH = 18 + previewH + 2 + line + 10;
    const int buttonsY = height - m - button;
    const int lowerY = buttonsY - 8 - lowerH;
    const int messageY = lowerY - 6 - 32;
    const int overallY = messageY - 4 - 18;
    const int listY = m + button + 6;
    const int listH = std::max(60, overallY - 6 - listY);

    place(kQueueLabel, {m, m, 80, button});
    place(kRemove, {width - m - 90, m, 90, button});
    place(kAdd, {width - m - 90 - 6 - 110, m, 110, button});
    place(kQueue, {m, listY, width - 2 * m, listH});
    place(kOverallBar, {m, overallY, (width - 2 * m) * 2 / 3, 18});
    place(kOverallText, {m + (width - 2 * m) * 2 / 3 + 8, overallY, (width - 2 * m) / 3 - 8, 18});
    place(kMessage, {m, messageY, width - 2 * m, 32});

    const int previewGroupW = previewW + 16;
    const int outputW = width - 2 * m - previewGroupW - 8;
    const int x0 = m + 8, labelW = 100, fieldX = x0 + labelW;
    place(kOutputGroup, {m, lowerY, outputW, lowerH});
    int y = lowerY + 18;
    place(kKindLabel, {x0, y, labelW, line});
    place(kKind, {fieldX, y, 240, 200});
    y += row;
    place(kScreenLabel, {x0, y, labelW, line});
    place(kScreen, {fieldX, y, 160, 200});
    place(kBitRateLabel, {x0, y, labelW, line});
    place(kBitRate, {fieldX, y, 160, 300});
    y += row;
    place(kCustomLabel, {x0, y, labelW, line});
    place(kCustomWidth, {fieldX, y, 56, line});
    place(kTimes, {fieldX + 56, y, 18, line});
    place(kCustomHeight, {fieldX + 74, y, 56, line});
    place(kFit, {fieldX + 142, y, 190, line});
    place(kStretch, {fieldX + 336, y, 90, line});
    place(kChannelsLabel, {x0, y, labelW, line});
    place(kChannels, {fieldX, y, 160, 200});
    y += row;
    place(kTrackLabel, {x0, y, labelW, line});
    place(kTrack, {fieldX, y, std::min(320, outputW - labelW - 24), 200});
    y += row;
    place(kSaveLabel, {x0, y, labelW, line});
    place(kBeside, {fieldX, y, 150, line});
    place(kInFolder, {fieldX + 154, y, 110, line});
    const int folderX = fieldX + 268, chooseW = 80;
    place(kFolder, {folderX, y, std::max(40, m + outputW - 8 - chooseW - 6 - folderX), line});
    place(kChoose, {m + outputW - 8 - chooseW, y - 1, chooseW, button});
    y += row;
    place(kReplace, {fieldX, y, 200, line});
    place(kJobsLabel, {fieldX + 220, y, 90, line});
    place(kJobs, {fieldX + 310, y, 50, line});
    y += row;
    place(kCommandLabel, {x0, y, labelW, line});
    place(kCommand, {fieldX, y, outputW - labelW - 16, line});

    const int previewX = m + outputW + 8;
    place(kPreviewGroup, {previewX, lowerY, previewGroupW, lowerH});
    place(kPreview, {previewX + 8, lowerY + 18, previewW, previewH});
    const int timeY = lowerY + 18 + previewH + 2;
    place(kPreviewTimeLabel, {previewX + 8, timeY, 80, line});
    place(kPreviewTime, {previewX + 88, timeY, previewW - 80, line});

    place(kOpenFolder, {m, buttonsY, 130, button});
    place(kStop, {width - m - 90, buttonsY, 90, button});
    place(kStart, {width - m - 90 - 6 - 90, buttonsY, 90, button});
}

}  // namespace quellory::heron
