// Places the time stamps of every stream on the output's one time line.
// A stamp that jumps back, or forward by more than a few seconds, is a
// discontinuity (files joined byte by byte, a clock that restarts, a
// corrupted stamp): the stream goes on where it stood, as a new segment,
// instead of overwriting what was written or filling hours with silence.
#pragma once

#include <map>

namespace quellory::convhost {

class MediaTimeline {
public:
    static constexpr double kBackwardJumpSeconds = 1.0;
    static constexpr double kForwardJumpSeconds = 3.0;

    // The time on the output's line of a frame of `stream` stamped
    // `seconds` (from the start of the source) that lasts `duration`.
    double Place(int stream, double seconds, double duration);

    int Discontinuities() const { return discontinuities_; }
    // Where the stream's last frame ends on the line; 0 before any frame.
    double End(int stream) const;

private:
    struct Segment {
        double offset = 0;  // added to the stream's own stamps
        double next = 0;    // where its next frame is due
        double last = 0;    // where its last frame was placed
    };
    std::map<int, Segment> streams_;
    double end_ = 0;  // the furthest any stream has reached
    int discontinuities_ = 0;
};

}  // namespace quellory::convhost
