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
        found = streams_.emplace(stream, Segment{placed - seconds, placed}).first;
    } else {
        Segment& segment = found->second;
        placed = seconds + segment.offset;
        if (placed < segment.next - kBackwardJumpSeconds || placed > segment.next + kForwardJumpSeconds) {
            segment.offset += segment.next - placed;
            placed = segment.next;
            ++discontinuities_;
        }
    }
    Segment& segment = found->second;
    segment.next = std::max(segment.next, placed + std::max(0.0, duration));
    end_ = std::max(end_, segment.next);
    return placed;
}

double MediaTimeline::End(int stream) const {
    auto found = streams_.find(stream);
    return found == streams_.end() ? 0 : found->second.next;
}

}  // namespace quellory::convhost
