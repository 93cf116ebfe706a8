// The whole Encode path of the loaded a52enc plugin on 60 s of 48 kHz stereo
// PCM in 4096-byte calls, against libavcodec's ac3_fixed encoder called
// directly on the same PCM. Prints the cost ratio plugin / libavcodec (the
// goal is at most 1.05), from the median of seven interleaved repetitions.
//
// Usage: bench_a52enc [benchmark flags]
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "plugin_library.h"
#include "test_support.h"

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kBitRate = 192000;
constexpr int kFrameSamples = 1536;
constexpr std::size_t kCallBytes = 4096;

const std::vector<int16_t>& Pcm() {
    static const std::vector<int16_t> pcm = a52enc::testing::SinePcm(kChannels, kRate, kRate * 60);
    return pcm;
}

void BM_PluginEncode(benchmark::State& state) {
    // Loaded once: every load logs the table line.
    static const auto plugin = quellory::host::PluginLibrary::Open(A52ENC_PLUGIN_PATH);
    const EncoderDescriptor& encoder = *plugin.FindEncoder(FourCC("AC3 "));
    const MediaParams params = a52enc::testing::AudioStream(kRate, kChannels, kBitRate);
    const auto* bytes = reinterpret_cast<const uint8_t*>(Pcm().data());
    const std::size_t total = Pcm().size() * sizeof(int16_t);
    std::vector<uint8_t> out(2 * 3840);
    int64_t encoded = 0;
    for (auto _ : state) {
        encoder.Open(0, &params);
        for (std::size_t at = 0; at < total; at += kCallBytes) {
            const auto n = int32_t(std::min(kCallBytes, total - at));
            encoded += encoder.Encode(0, bytes + at, n, out.data(), 0, 0, 0);
        }
        encoder.Close(0);
    }
    state.counters["ac3_bytes"] = double(encoded) / double(state.iterations());
}

void BM_LibavcodecDirect(benchmark::State& state) {
    const AVCodec* codec = avcodec_find_encoder_by_name("ac3_fixed");
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    const std::vector<int16_t>& pcm = Pcm();
    std::vector<uint8_t> out(3840);
    int64_t encoded = 0;
    for (auto _ : state) {
        AVCodecContext* context = avcodec_alloc_context3(codec);
        context->sample_fmt = AV_SAMPLE_FMT_S32P;
        context->sample_rate = kRate;
        context->bit_rate = kBitRate;
        context->time_base = AVRational{1, kRate};
        av_channel_layout_default(&context->ch_layout, kChannels);
        if (avcodec_open2(context, codec, nullptr) < 0) {
            state.SkipWithError("ac3_fixed refused the stream");
            break;
        }
        frame->format = AV_SAMPLE_FMT_S32P;
        frame->nb_samples = kFrameSamples;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        av_frame_get_buffer(frame, 0);
        for (std::size_t at = 0; at + kFrameSamples * kChannels <= pcm.size();
             at += kFrameSamples * kChannels) {
            av_frame_make_writable(frame);
            for (int c = 0; c < kChannels; ++c) {
                auto* plane = reinterpret_cast<int32_t*>(frame->extended_data[c]);
                for (int i = 0; i < kFrameSamples; ++i) plane[i] = pcm[at + i * kChannels + c] * 65536;
            }
            avcodec_send_frame(context, frame);
            while (avcodec_receive_packet(context, packet) == 0) {
                std::memcpy(out.data(), packet->data, std::size_t(packet->size));
                encoded += packet->size;
                av_packet_unref(packet);
            }
        }
        av_frame_unref(frame);
        avcodec_free_context(&context);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    state.counters["ac3_bytes"] = double(encoded) / double(state.iterations());
}

// Keeps the median time of each benchmark so the ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median") medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    Pcm();
    const char* ours = "a52enc_plugin_4096B_calls";
    const char* peer = "libavcodec_ac3_fixed_direct";
    using Function = void (*)(benchmark::State&);
    for (auto [name, function] : {std::pair<const char*, Function>{ours, BM_PluginEncode},
                                  std::pair<const char*, Function>{peer, BM_LibavcodecDirect}})
        benchmark::RegisterBenchmark(name, function)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    // Repetitions of the two run interleaved, so that load from elsewhere on
    // the machine falls on both alike; a later flag can turn this off.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& m = reporter.medians_;
    if (m.count(ours) && m.count(peer) && m[peer] > 0)
        std::printf("\ncost ratio a52enc plugin / libavcodec direct (median real time): %.3f (goal <= 1.05)\n",
                    m[ours] / m[peer]);
    return 0;
}
