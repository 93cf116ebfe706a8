// rgbmovie side by side with the libraries it could have used:
//  - YUV 4:2:0 -> RGB565: our converter (each path) against libyuv's
//    I420ToRGB565 and libswscale (yuv420p -> rgb565le), 640x480 and
//    1920x1080, in pixels per second;
//  - IMA ADPCM: our encoder against libavcodec's adpcm_ima_wav on the same
//    10 s of 22.05 kHz stereo PCM, 1024-byte blocks;
//  - a whole WriteVideo of 320x240 frames into a file, frames per second,
//    with the header checkpoints that keep a killed file readable and
//    without them;
//  - the IMA ADPCM code search: our trellis and nearest-code encoders
//    against adpcm_ima_wav with and without its trellis (trellis=8) on
//    44.1 kHz stereo, and a quality table of all four on three signals
//    under both decoder arithmetics;
//  - the trellis search alone in each form of its lanes this processor
//    runs (AVX2, SSE2, portable), 22.05 kHz stereo in 1024-byte blocks,
//    and each form's ratio to the SSE2 one.
// At the end it prints the ratios ours / peer and the checkpoints' cost.
//
// Usage: bench_rgbmovie [--dir=PATH] [benchmark flags]
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <libyuv/convert_argb.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "avi_writer_state.h"
#include "ima_codec.h"
#include "ima_libavcodec.h"
#include "ima_quality.h"
#include "ima_trellis.h"
#include "yuv_to_rgb565.h"

namespace {

using namespace quellory::rgbmovie;

std::filesystem::path g_dir;

struct Picture {
    int width, height;
    std::vector<uint8_t> planes;
    std::vector<uint8_t> rgb;
    const uint8_t* y() const { return planes.data(); }
    const uint8_t* u() const { return planes.data() + std::size_t(width) * height; }
    const uint8_t* v() const { return u() + std::size_t(chromaWidth()) * ((height + 1) / 2); }
    int chromaWidth() const { return (width + 1) / 2; }
};

Picture MakePicture(int width, int height) {
    Picture p{width, height, {}, {}};
    p.planes.resize(std::size_t(width) * height + 2 * std::size_t(p.chromaWidth()) * ((height + 1) / 2));
    std::mt19937 random(1);
    for (auto& b : p.planes) b = uint8_t(random());
    p.rgb.resize(2 * std::size_t(width) * height);
    return p;
}

void SetPixels(benchmark::State& state, const Picture& p) {
    state.SetItemsProcessed(int64_t(state.iterations()) * p.width * p.height);
}

void BM_Ours(benchmark::State& state, ConversionPath path, int width, int height) {
    Picture p = MakePicture(width, height);
    const YuvPlanes planes{p.y(), width, p.u(), p.v(), p.chromaWidth()};
    for (auto _ : state) {
        ConvertYuvToRgb565(path, planes, p.rgb.data(), 2 * width, width, height);
        benchmark::DoNotOptimize(p.rgb.data());
    }
    SetPixels(state, p);
}

void BM_Libyuv(benchmark::State& state, int width, int height) {
    Picture p = MakePicture(width, height);
    for (auto _ : state) {
        libyuv::I420ToRGB565(p.y(), width, p.u(), p.chromaWidth(), p.v(), p.chromaWidth(), p.rgb.data(),
                             2 * width, width, height);
        benchmark::DoNotOptimize(p.rgb.data());
    }
    SetPixels(state, p);
}

void BM_Swscale(benchmark::State& state, int width, int height) {
    Picture p = MakePicture(width, height);
    SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height,
                                     AV_PIX_FMT_RGB565LE, SWS_POINT, nullptr, nullptr, nullptr);
    const uint8_t* src[3] = {p.y(), p.u(), p.v()};
    const int srcStride[3] = {width, p.chromaWidth(), p.chromaWidth()};
    uint8_t* dst[1] = {p.rgb.data()};
    const int dstStride[1] = {2 * width};
    for (auto _ : state) {
        sws_scale(sws, src, srcStride, 0, height, dst, dstStride);
        benchmark::DoNotOptimize(p.rgb.data());
    }
    sws_freeContext(sws);
    SetPixels(state, p);
}

// 10 s of 22.05 kHz stereo: a sweep with noise.
const std::vector<int16_t>& TestPcm() {
    static const std::vector<int16_t> pcm = [] {
        std::vector<int16_t> out(22050 * 10 * 2);
        std::mt19937 random(3);
        for (std::size_t n = 0; n < out.size() / 2; ++n) {
            const double t = double(n) / 22050;
            const double s = 0.6 * std::sin(2 * M_PI * (50 + 500 * t) * t);
            for (int c = 0; c < 2; ++c)
                out[2 * n + c] = int16_t(32767 * (s + 0.2 * (double(random() % 2000) / 1000 - 1)) * 0.9);
        }
        return out;
    }();
    return pcm;
}

void BM_ImaOurs(benchmark::State& state) {
    const auto& pcm = TestPcm();
    const WaveFormatEx source{kWaveFormatPcm, 2, 22050, 88200, 4, 16, 0};
    const ImaAdpcmWaveFormat ima{{kWaveFormatImaAdpcm, 2, 22050, 22201, 1024, 4, 2}, 1017};
    quellory::ima::Driver* driver = quellory::ima::OpenDriver(&quellory::ima::InstalledDrivers()[0]);
    std::vector<uint8_t> out(pcm.size());
    for (auto _ : state) {
        quellory::ima::ConversionStream* stream = quellory::ima::OpenConversion(driver, source, ima);
        quellory::ima::ConversionHeader header;
        header.source = reinterpret_cast<const uint8_t*>(pcm.data());
        header.sourceLength = uint32_t(pcm.size() * 2);
        header.destination = out.data();
        header.destinationLength = uint32_t(out.size());
        quellory::ima::ConvertBlocks(stream, &header);
        quellory::ima::CloseConversion(stream);
        benchmark::DoNotOptimize(out.data());
    }
    quellory::ima::CloseDriver(driver);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pcm.size()));
}

// libavcodec's adpcm_ima_wav over stereo `pcm`, the peer of our encoder.
void EncodeWithLibavcodecLoop(benchmark::State& state, const std::vector<int16_t>& pcm, int rate, int blockAlign,
                              int trellis) {
    for (auto _ : state) {
        const auto blocks = quellory::rgbmovie::testing::EncodeWithLibavcodec(pcm, rate, 2, blockAlign, trellis);
        if (blocks.empty()) {
            state.SkipWithError("adpcm_ima_wav did not open");
            break;
        }
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pcm.size()));
}

void BM_ImaLibavcodec(benchmark::State& state) { EncodeWithLibavcodecLoop(state, TestPcm(), 22050, 1024, 0); }

void BM_WriteVideo320x240(benchmark::State& state, bool checkpoints, double checkpointSeconds) {
    Picture p = MakePicture(320, 240);
    MediaParams params{};
    params.video.width = 320;
    params.video.height = 240;
    params.video.frameRate = 15;
    params.suppressAudio = 1;
    const std::u16string path = (g_dir / "rgbmovie-bench.avi").u16string();
    constexpr int kFrames = 300;
    for (auto _ : state) {
        quellory::avi::FileOptions options;
        options.checkpoints = checkpoints;
        options.checkpointSeconds = checkpointSeconds;
        AviWriter* writer = Create(path.c_str(), &params, options);
        for (int i = 0; i < kFrames; ++i) WriteVideo(writer, p.planes.data(), int32_t(p.planes.size()));
        Close(writer);
    }
    std::filesystem::remove(g_dir / "rgbmovie-bench.avi");
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
    state.counters["frames_per_second"] =
        benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The IMA ADPCM code search at 44.1 kHz stereo (2048-byte blocks), and
// what each encoder's streams sound like under both decoder arithmetics.
constexpr int kSearchRate = 44100;
constexpr int kSearchBlock = 2048;

const std::vector<int16_t>& SearchPcm() {
    static const std::vector<int16_t> pcm = quellory::rgbmovie::testing::SweepWithNoise(kSearchRate, 2, 10.0, 1.0);
    return pcm;
}

void BM_ImaSearchOurs(benchmark::State& state, quellory::ima::CodeSearch search) {
    const auto& pcm = SearchPcm();
    for (auto _ : state)
        benchmark::DoNotOptimize(quellory::rgbmovie::testing::EncodeImaStream(pcm, 2, kSearchBlock, search));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pcm.size()));
}

void BM_ImaSearchLibavcodec(benchmark::State& state, int trellis) {
    EncodeWithLibavcodecLoop(state, SearchPcm(), kSearchRate, kSearchBlock, trellis);
}

// The trellis search alone, block after block as the encoder runs it
// (each block starting from the step index the last one ended with), on
// 10 s of 22.05 kHz stereo in 1024-byte blocks, with each form of its lanes.
using quellory::ima::TrellisSearch;
constexpr TrellisSearch::Lanes kSearchLanes[] = {TrellisSearch::Lanes::kAvx2, TrellisSearch::Lanes::kSse2,
                                                 TrellisSearch::Lanes::kPortable};

std::string LanesBenchmarkName(TrellisSearch::Lanes lanes) {
    return std::string("ima_search/") + TrellisSearch::LanesName(lanes);
}

void BM_ImaTrellisLanes(benchmark::State& state, TrellisSearch::Lanes lanes) {
    static const std::vector<int16_t> pcm = quellory::rgbmovie::testing::SweepWithNoise(22050, 2, 10.0, 1.0);
    const int frames = quellory::ima::SamplesPerBlock(1024, 2);
    TrellisSearch search(2, frames, lanes);
    std::vector<uint8_t> nibbles(2 * std::size_t(frames));
    const std::size_t blocks = pcm.size() / (2 * std::size_t(frames));
    for (auto _ : state) {
        int index[2] = {0, 0}, end[2];
        int64_t cost[2];
        for (std::size_t b = 0; b < blocks; ++b) {
            search.Search(pcm.data() + 2 * frames * b, frames, index, nibbles.data(), std::size_t(frames), end, cost);
            index[0] = end[0];
            index[1] = end[1];
        }
        benchmark::DoNotOptimize(nibbles.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(blocks) * 2 * frames);
}

void RegisterImaSearchBenchmarks() {
    using quellory::ima::CodeSearch;
    for (TrellisSearch::Lanes lanes : kSearchLanes)
        if (TrellisSearch::LanesRun(lanes))
            benchmark::RegisterBenchmark(LanesBenchmarkName(lanes).c_str(), BM_ImaTrellisLanes, lanes)
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ima44k/ours_trellis", BM_ImaSearchOurs, CodeSearch::kTrellis)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ima44k/ours_nearest", BM_ImaSearchOurs, CodeSearch::kNearest)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ima44k/libavcodec", BM_ImaSearchLibavcodec, 0)->Unit(benchmark::kMillisecond);
    // One pass takes seconds; the benchmark library then runs it once.
    benchmark::RegisterBenchmark("ima44k/libavcodec_trellis8", BM_ImaSearchLibavcodec, 8)
        ->Unit(benchmark::kMillisecond);
}

struct ImaScore {
    double reference, exactMultiply;
};

// 10 s of 22.05 kHz stereo, 1024-byte blocks, as the plugin writes by default.
void PrintImaQualityTable() {
    namespace t = quellory::rgbmovie::testing;
    using quellory::ima::Arithmetic;
    using quellory::ima::CodeSearch;
    constexpr int kRate = 22050, kBlock = 1024;
    const std::pair<const char*, std::vector<int16_t>> signals[] = {
        {"loud sweep + noise", t::SweepWithNoise(kRate, 2, 10.0, 1.0)},
        {"quiet tones, tremolo", t::QuietTonesWithTremolo(kRate, 2, 10.0)},
        {"decaying notes", t::DecayingNotes(kRate, 2, 10.0)},
    };
    auto ours = [&](const std::vector<int16_t>& pcm, CodeSearch search) {
        const auto blocks = t::EncodeImaStream(pcm, 2, kBlock, search);
        return ImaScore{t::SnrDb(pcm, t::DecodeImaStream(blocks, 2, kBlock, Arithmetic::kReference)),
                        t::SnrDb(pcm, t::DecodeImaStream(blocks, 2, kBlock, Arithmetic::kExactMultiply))};
    };
    auto theirs = [&](const std::vector<int16_t>& pcm, int trellis) {
        const auto blocks = t::EncodeWithLibavcodec(pcm, kRate, 2, kBlock, trellis);
        return ImaScore{t::SnrDb(pcm, t::DecodeImaStream(blocks, 2, kBlock, Arithmetic::kReference)),
                        t::SnrDb(pcm, t::DecodeWithLibavcodec(blocks, kRate, 2, kBlock))};
    };
    std::vector<std::array<ImaScore, 4>> scores;
    for (const auto& [name, pcm] : signals)
        scores.push_back({ours(pcm, CodeSearch::kNearest), theirs(pcm, 0), theirs(pcm, 8), ours(pcm, CodeSearch::kTrellis)});

    std::printf("\nIMA ADPCM quality, SNR in dB under the reference / exact-multiply (libavcodec) decoder,\n"
                "10 s of 22.05 kHz stereo, 1024-byte blocks:\n\n| encoder |");
    for (const auto& signal : signals) std::printf(" %s: ref / exact |", signal.first);
    std::printf("\n|---|");
    for (std::size_t i = 0; i < std::size(signals); ++i) std::printf("---|");
    const char* rows[] = {"ours, nearest code", "libavcodec adpcm_ima_wav", "libavcodec adpcm_ima_wav, trellis=8",
                          "ours, trellis over both arithmetics"};
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        std::printf("\n| %s |", rows[r]);
        for (const auto& s : scores) std::printf(" %.2f / %.2f |", s[r].reference, s[r].exactMultiply);
    }
    std::printf("\n| gain of the trellis over trellis=8 |");
    for (const auto& s : scores)
        std::printf(" %+.2f / %+.2f |", s[3].reference - s[2].reference, s[3].exactMultiply - s[2].exactMultiply);
    std::printf("\n| worst decoder: trellis vs trellis=8 |");
    for (const auto& s : scores)
        std::printf(" %.2f vs %.2f |", std::min(s[3].reference, s[3].exactMultiply),
                    std::min(s[2].reference, s[2].exactMultiply));
    std::printf("\n");
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.counters.count("items_per_second")) {
                const double rate = run.counters.at("items_per_second");
                rates_[run.benchmark_name()] = rate;
                all_[run.run_name.function_name].push_back(rate);
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // Every rate of a benchmark registered more than once, in run order.
    std::vector<double> All(const std::string& name) const {
        auto it = all_.find(name);
        return it == all_.end() ? std::vector<double>{} : it->second;
    }
    std::map<std::string, std::vector<double>> all_;
    double Rate(const std::string& name) const {
        auto it = rates_.find(name);
        return it == rates_.end() ? 0 : it->second;
    }
    std::map<std::string, double> rates_;
};

void PrintRatio(const RatioReporter& r, const std::string& ours, const std::string& peer) {
    const double a = r.Rate(ours), b = r.Rate(peer);
    if (a > 0 && b > 0) std::printf("  %-28s / %-28s %6.2f\n", ours.c_str(), peer.c_str(), a / b);
}

// The same 300 frames with the header kept up to date on disk (at least
// once per second of stream time), with the header written only at Close,
// and with a checkpoint after every frame, run in alternation: the median
// of the ratios of neighbouring runs is what drift in a shared machine's
// speed disturbs least. The cost of one checkpoint a second is small
// beside that noise, so it is also worked out from the cost of one a frame.
constexpr int kWriteVideoRepetitions = 9;
const char* const kWithCheckpoints = "write_video/320x240";
const char* const kWithoutCheckpoints = "write_video/320x240/without_checkpoints";
const char* const kEveryFrame = "write_video/320x240/checkpoint_every_frame";

void RegisterWriteVideoBenchmarks() {
    const auto add = [](const char* name, bool checkpoints, double seconds) {
        benchmark::RegisterBenchmark(name, BM_WriteVideo320x240, checkpoints, seconds)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2)
            ->UseRealTime();
    };
    for (int i = 0; i < kWriteVideoRepetitions; ++i) {
        add(kWithCheckpoints, true, quellory::avi::kCheckpointSeconds);
        add(kWithoutCheckpoints, false, 0);
        add(kEveryFrame, true, 0);
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median ratio of neighbouring runs of two benchmarks.
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) ratios.push_back(a[i] / b[i]);
    return Median(ratios);
}

void PrintCheckpointCost(const RatioReporter& r) {
    const auto with = r.All(kWithCheckpoints), without = r.All(kWithoutCheckpoints), every = r.All(kEveryFrame);
    if (with.empty() || without.empty() || every.empty()) return;
    const double ratio = MedianRatio(with, without), everyRatio = MedianRatio(every, without);
    std::printf("WriteVideo 320x240 at 15 fps, frames per second (median of %zu alternating runs):\n", with.size());
    std::printf("  with checkpoints %.0f, without %.0f, a checkpoint after every frame %.0f\n", Median(with),
                Median(without), Median(every));
    std::printf("  with / without checkpoints            %6.4f   (cost %.2f %%)\n", ratio, 100 * (1 - ratio));
    // One checkpoint per frame adds (1 / everyRatio - 1) of a frame's time;
    // one a second adds a fifteenth of that.
    std::printf("  one a second, from one every frame     %6.4f   (cost %.2f %%)\n",
                1 / (1 + (1 / everyRatio - 1) / 15), 100 * (1 / everyRatio - 1) / 15);
}

void PrintImaSearchReport(const RatioReporter& r) {
    std::printf("IMA ADPCM code search, 44.1 kHz stereo, samples per second (x real time):\n");
    for (const char* name : {"ima44k/ours_trellis", "ima44k/ours_nearest", "ima44k/libavcodec", "ima44k/libavcodec_trellis8"})
        if (const double rate = r.Rate(name); rate > 0)
            std::printf("  %-28s %10.3gM/s (%.0fx)\n", name, rate / 1e6, rate / (2.0 * kSearchRate));
    std::printf("IMA ADPCM trellis search per form, 22.05 kHz stereo, 1024-byte blocks, samples per second,\n"
                "and the ratio to the SSE2 form:\n");
    const double sse2 = r.Rate(LanesBenchmarkName(TrellisSearch::Lanes::kSse2));
    for (TrellisSearch::Lanes lanes : kSearchLanes)
        if (const double rate = r.Rate(LanesBenchmarkName(lanes)); rate > 0)
            std::printf("  %-28s %10.3gM/s %6.2f\n", LanesBenchmarkName(lanes).c_str(), rate / 1e6,
                        sse2 > 0 ? rate / sse2 : 0);
    PrintRatio(r, "ima44k/ours_trellis", "ima44k/libavcodec_trellis8");
    PrintRatio(r, "ima44k/ours_trellis", "ima44k/libavcodec");
    PrintImaQualityTable();
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = std::filesystem::temp_directory_path();
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dir=", 6) == 0) g_dir = argv[i] + 6;
        else rest.push_back(argv[i]);
    }
    const ConversionPath best = BestConversionPath();
    const std::pair<int, int> sizes[] = {{640, 480}, {1920, 1080}};
    for (auto [w, h] : sizes) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        benchmark::RegisterBenchmark(("rgb565/ours/" + size).c_str(), BM_Ours, best, w, h);
        // The slower SIMD paths this processor also runs, each beside the best.
        for (ConversionPath slower : {ConversionPath::kAvx2, ConversionPath::kSse2})
            if (slower < best && ConversionPathRuns(slower))
                benchmark::RegisterBenchmark(
                    ("rgb565/ours_" + std::string(ConversionPathName(slower)) + "/" + size).c_str(), BM_Ours, slower,
                    w, h);
        benchmark::RegisterBenchmark(("rgb565/ours_scalar/" + size).c_str(), BM_Ours, ConversionPath::kScalar, w, h);
        benchmark::RegisterBenchmark(("rgb565/libyuv/" + size).c_str(), BM_Libyuv, w, h);
        benchmark::RegisterBenchmark(("rgb565/swscale/" + size).c_str(), BM_Swscale, w, h);
    }
    benchmark::RegisterBenchmark("ima/ours", BM_ImaOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ima/libavcodec", BM_ImaLibavcodec)->Unit(benchmark::kMillisecond);
    RegisterImaSearchBenchmarks();
    RegisterWriteVideoBenchmarks();

    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRGB565 conversion (%s path), pixels per second, ours / peer:\n", ConversionPathName(best));
    for (auto [w, h] : sizes) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        PrintRatio(reporter, "rgb565/ours/" + size, "rgb565/libyuv/" + size);
        PrintRatio(reporter, "rgb565/ours/" + size, "rgb565/swscale/" + size);
        PrintRatio(reporter, "rgb565/ours_avx2/" + size, "rgb565/swscale/" + size);
    }
    std::printf("IMA ADPCM encoding, samples per second, ours / peer:\n");
    PrintRatio(reporter, "ima/ours", "ima/libavcodec");
    PrintCheckpointCost(reporter);
    PrintImaSearchReport(reporter);
    return 0;
}
