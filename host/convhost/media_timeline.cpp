#include "media_timeline.h"

#include <algorithm>

namespace quellory::convhost {

double MediaTimeline::Place(int stream, double seconds, double duration) {
    auto found = streams_.find(stream);
    double placed = seconds;
    if (found == streams_.end()) {
        // A stream's first stamp is measured against what the others have
        // reached: a corrupted first stamp must not start it hours away.
        if (seconds < -kBackwardJumpSeconds || seconds > end_ + kForwardJumpSeconds) {
            placed = end_;
            ++discontinuities_;
        }
        found = streams_.emplace(stream, Segment{placed - seconds, placed, placed}).first;
    } else {
        Segment& segment = found->second;
        placed = seconds + segment.offset;
        if (placed < segment.next - kBackwardJumpSeconds && placed >= segment.last) {
            // Stamps that go on forward but land inside the last frame say
            // that frame's length was wrong (a damaged sample rate or time
            // base): the stamps win, the frame is cut short.
            segment.next = placed;
        } else if (placed < segment.next - kBackwardJumpSeconds || placed > segment.next + kForwardJumpSeconds) {
            segment.offset += segment.next - placed;
            placed = segment.next;
            ++discontinuities_;
        }
    }
    Segment& segment = found->second;
    segment.last = placed;
    segment.next = std::max(segment.next, placed + std::max(0.0, duration));
    end_ = std::max(end_, segment.next);
    return placed;
}

double MediaTimeline::End(int stream) const {
    auto found = streams_.find(stream);
    return found == streams_.end() ? 0 : found->second.next;
}

}  // namespace quellory::convhost
