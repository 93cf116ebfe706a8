#include "contract_checks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "slot_call.h"
#include "utf16.h"

namespace quellory::plugin_check {

using host::EncoderRefs;
using host::FieldText;
using host::FourCCText;

std::string Failures::Joined() const {
    std::string text;
    for (const std::string& item : items_) text += (text.empty() ? "" : "; ") + item;
    return text;
}

namespace {

bool AllZero(const void* bytes, std::size_t size) {
    auto* p = static_cast<const unsigned char*>(bytes);
    return std::all_of(p, p + size, [](unsigned char b) { return b == 0; });
}

std::string Named(const char* kind, FourCC code) { return std::string(kind) + " '" + FourCCText(code) + "'"; }

// The text must end inside the array and only zeros may follow it.
template <std::size_t N>
void ExpectCleanField(Failures& failures, const std::string& where, const char* field, const TextField<N>& text) {
    std::size_t end = 0;
    while (end < N && text.units[end]) ++end;
    if (end == N) {
        failures.Add(where + " " + field + " has no terminator inside its " + std::to_string(N) + " units");
        return;
    }
    for (std::size_t i = end; i < N; ++i)
        if (text.units[i]) {
            failures.Add(where + " " + field + " has a stray unit at " + std::to_string(i) + " after \"" +
                         FieldText(text) + "\"");
            return;
        }
}

const EncoderDescriptor* FirstEncoder(const host::PluginLibrary& plugin, const EncoderRef* list) {
    auto refs = EncoderRefs(list);
    return refs.empty() ? nullptr : plugin.FindEncoder(refs[0].fourcc);
}

// A host's record for the format: each half through its first encoder's adjustment.
MediaParams AdjustedParams(const host::PluginLibrary& plugin, const FileFormatDescriptor& format, Failures& failures) {
    MediaParams params{};
    params.video = {FourCC(), 320, 240, 0, 25.0, 0, 0, {}};
    params.audio = {FourCC(), 44100, 2, 192000, 0, 0, 16};
    if (const EncoderDescriptor* audio = FirstEncoder(plugin, format.audioEncoders)) {
        params.audio.fourcc = audio->fourcc;
        if (audio->AdjustAudioParams) CallSlot(failures, "AdjustAudioParams", audio->AdjustAudioParams, &params.audio);
    }
    if (const EncoderDescriptor* video = FirstEncoder(plugin, format.videoEncoders)) {
        params.video.fourcc = video->fourcc;
        if (video->AdjustVideoParams) CallSlot(failures, "AdjustVideoParams", video->AdjustVideoParams, &params.video);
    }
    return params;
}

std::u16string PathIn(const CheckContext& context, const std::string& name) {
    return Utf8ToUtf16((context.scratch / name).string());
}

void TablesEndInAZeroRecord(const CheckContext& context, Failures& failures) {
    const host::PluginLibrary& plugin = context.plugin;
    const EncoderDescriptor* encoders = plugin.getEncoders()();
    const FileFormatDescriptor* formats = plugin.getFileFormats()();
    if (plugin.formats().empty()) failures.Add("the file format table is empty");
    if (!AllZero(&encoders[plugin.encoders().size()], sizeof(EncoderDescriptor)))
        failures.Add("the encoder table's last record is not all zero bytes");
    if (!AllZero(&formats[plugin.formats().size()], sizeof(FileFormatDescriptor)))
        failures.Add("the file format table's last record is not all zero bytes");
    for (int i = 0; i < 3; ++i)
        if (plugin.getEncoders()() != encoders || plugin.getFileFormats()() != formats) {
            failures.Add("a table function returned another address on a later call");
            return;
        }
}

void EncoderRecords(const CheckContext& context, Failures& failures) {
    for (const EncoderDescriptor& e : context.plugin.encoders()) {
        const std::string where = Named("encoder", e.fourcc);
        ExpectCleanField(failures, where, "name", e.name);
        ExpectCleanField(failures, where, "description", e.description);
        if (e.mediaType != kAudioEncoder && e.mediaType != kVideoEncoder)
            failures.Add(where + " has media type " + std::to_string(e.mediaType) + " (0 audio, 1 video)");
        const int filled = (e.Open != nullptr) + (e.Encode != nullptr) + (e.Close != nullptr) + (e.GetOutput != nullptr);
        if (filled != 0 && filled != 4)
            failures.Add(where + " fills " + std::to_string(filled) + " of Open, Encode, Close and GetOutput (all or none)");
        if (e.reservedSlot) failures.Add(where + " has a non-null reserved slot");
        if (e.mediaType == kAudioEncoder && e.AdjustVideoParams) failures.Add(where + " is audio but has AdjustVideoParams");
        if (e.mediaType == kVideoEncoder && e.AdjustAudioParams) failures.Add(where + " is video but has AdjustAudioParams");
    }
}

void FormatRecords(const CheckContext& context, Failures& failures) {
    for (const FileFormatDescriptor& f : context.plugin.formats()) {
        const std::string where = Named("format", f.fourcc);
        ExpectCleanField(failures, where, "extension", f.extension);
        ExpectCleanField(failures, where, "shortName", f.shortName);
        ExpectCleanField(failures, where, "description", f.description);
        if (f.extension.units[0] != u'.') failures.Add(where + " extension does not start with '.'");
        if (!f.Create || !f.Close) failures.Add(where + " lacks Create or Close");
        if ((f.WriteAudio != nullptr) != (f.audioEncoders != nullptr))
            failures.Add(where + " must have WriteAudio exactly when it lists audio encoders");
        if ((f.WriteVideo != nullptr) != (f.videoEncoders != nullptr))
            failures.Add(where + " must have WriteVideo exactly when it lists video encoders");
        if (f.reserved != 0) failures.Add(where + " has a non-zero reserved field");
        const struct {
            const char* kind;
            const EncoderRef* list;
            int32_t mediaType;
        } lists[] = {{"audio", f.audioEncoders, kAudioEncoder}, {"video", f.videoEncoders, kVideoEncoder}};
        for (const auto& l : lists) {
            if (!l.list) continue;
            auto refs = EncoderRefs(l.list);
            if (refs.empty()) failures.Add(where + " has an empty " + l.kind + " encoder list");
            for (const EncoderRef& ref : refs) {
                const EncoderDescriptor* e = context.plugin.FindEncoder(ref.fourcc);
                if (!e) failures.Add(where + " lists " + Named(l.kind, ref.fourcc) + ", which the plugin does not have");
                else if (e->mediaType != l.mediaType)
                    failures.Add(where + " lists " + Named("encoder", ref.fourcc) + " as " + l.kind);
                if (ref.direct != 0 && ref.direct != 1)
                    failures.Add(where + " lists " + Named("encoder", ref.fourcc) + " with direct " + std::to_string(ref.direct));
                else if (e && (ref.direct == 1) == (e->Open != nullptr))
                    failures.Add(where + " lists " + Named("encoder", ref.fourcc) + " as direct " +
                                 std::to_string(ref.direct) + (e->Open ? " but it has an encoding step" : " but it has no encoding step"));
            }
        }
    }
}

void AdjustmentsRefuseNullAndAreIdempotent(const CheckContext& context, Failures& failures) {
    for (const EncoderDescriptor& e : context.plugin.encoders()) {
        const std::string where = Named("encoder", e.fourcc) + " ";
        MediaParams once{}, twice{};
        once.audio = {FourCC("????"), 48000, 6, 384000, 7, 8, 24};
        once.video.width = 720;
        once.video.height = 576;
        once.video.frameRate = 29.97;
        once.video.hostField1C = 5;
        if (e.AdjustAudioParams) {
            // An adjustment that reads nothing may accept null; the others refuse it.
            int32_t nullResult = CallSlot(failures, "AdjustAudioParams", e.AdjustAudioParams, nullptr);
            if (nullResult != 0 && nullResult != 1)
                failures.Add(where + "AdjustAudioParams(null) returned " + std::to_string(nullResult));
            if (CallSlot(failures, "AdjustAudioParams", e.AdjustAudioParams, &once.audio) != 1)
                failures.Add(where + "AdjustAudioParams did not return 1");
            twice = once;
            CallSlot(failures, "AdjustAudioParams", e.AdjustAudioParams, &twice.audio);
        }
        if (e.AdjustVideoParams) {
            if (CallSlot(failures, "AdjustVideoParams", e.AdjustVideoParams, nullptr) != 0)
                failures.Add(where + "AdjustVideoParams(null) did not return 0");
            if (CallSlot(failures, "AdjustVideoParams", e.AdjustVideoParams, &once.video) != 1)
                failures.Add(where + "AdjustVideoParams did not return 1");
            twice = once;
            CallSlot(failures, "AdjustVideoParams", e.AdjustVideoParams, &twice.video);
        }
        if ((e.AdjustAudioParams || e.AdjustVideoParams) && std::memcmp(&once, &twice, sizeof once) != 0)
            failures.Add(where + "gives another record when adjusted twice");
    }
}

// A write slot refuses what it cannot store: 0, or -1 for a null argument.
void ExpectRefused(Failures& failures, const std::string& what, int32_t result) {
    if (result != 0 && result != -1) failures.Add(what + " returned " + std::to_string(result) + ", not 0 or -1");
}

void SlotsTakeNullArgumentsWithoutHarm(const CheckContext& context, Failures& failures) {
    for (const FileFormatDescriptor& f : context.plugin.formats()) {
        if (!f.Create || !f.Close) continue;
        const std::string where = Named("format", f.fourcc) + " ";
        const char data[16] = {};
        if (CallSlot(failures, "Create", f.Create, nullptr, nullptr) != nullptr)
            failures.Add(where + "Create(null, null) returned a handle");
        MediaParams params = AdjustedParams(context.plugin, f, failures);
        std::u16string unopenable = PathIn(context, "no such folder/out");
        if (CallSlot(failures, "Create", f.Create, unopenable.c_str(), &params) != nullptr)
            failures.Add(where + "Create returned a handle for a path in a missing folder");
        for (WriteSlot write : {f.WriteAudio, f.WriteVideo})
            if (write) ExpectRefused(failures, where + "a write with a null handle",
                                     CallSlot(failures, "Write", write, nullptr, data, int32_t(sizeof data), 0));
        CallSlot(failures, "Close", f.Close, nullptr, 0, 0);

        std::u16string path = PathIn(context, "null-data" + FieldText(f.extension));
        FormatHandle handle = CallSlot(failures, "Create", f.Create, path.c_str(), &params);
        if (!handle) {
            failures.Add(where + "Create returned null for a writable path");
            continue;
        }
        for (WriteSlot write : {f.WriteAudio, f.WriteVideo})
            if (write) ExpectRefused(failures, where + "a write of null data",
                                     CallSlot(failures, "Write", write, handle, nullptr, int32_t(sizeof data), 0));
        CallSlot(failures, "Close", f.Close, handle, 0, 0);
    }
}

// Three frames of mid-grey pictures and four AC-3 frames' worth of a
// steady 16-bit level through every slot the format offers.
void ShortConversionThroughEveryFormat(const CheckContext& context, Failures& failures) {
    for (const FileFormatDescriptor& f : context.plugin.formats()) {
        if (!f.Create || !f.Close) continue;
        const std::string where = Named("format", f.fourcc) + " ";
        const EncoderDescriptor* audio = f.WriteAudio ? FirstEncoder(context.plugin, f.audioEncoders) : nullptr;
        const EncoderDescriptor* video = f.WriteVideo ? FirstEncoder(context.plugin, f.videoEncoders) : nullptr;
        MediaParams params = AdjustedParams(context.plugin, f, failures);
        if (video && (params.video.width <= 0 || params.video.height <= 0 || params.video.width > 8192 ||
                      params.video.height > 8192)) {
            failures.Add(where + "adjusted the picture to " + std::to_string(params.video.width) + "x" +
                         std::to_string(params.video.height));
            continue;
        }
        if (audio && (params.audio.channels <= 0 || params.audio.channels > 8)) {
            failures.Add(where + "adjusted the sound to " + std::to_string(params.audio.channels) + " channels");
            continue;
        }

        const std::string name = "out" + FieldText(f.extension);
        std::u16string path = PathIn(context, name);
        FormatHandle handle = CallSlot(failures, "Create", f.Create, path.c_str(), &params);
        if (!handle) {
            failures.Add(where + "Create returned null for a writable path");
            continue;
        }
        if (video) {
            std::vector<uint8_t> frame(std::size_t(params.video.width) * params.video.height * 3 / 2, 0x80);
            for (int i = 0; i < 3; ++i) {
                int32_t n = CallSlot(failures, "WriteVideo", f.WriteVideo, handle, frame.data(), int32_t(frame.size()), 0);
                if (n != int32_t(frame.size()))
                    failures.Add(where + "WriteVideo of " + std::to_string(frame.size()) + " bytes returned " + std::to_string(n));
            }
        }
        if (audio) {
            std::vector<int16_t> pcm(std::size_t(4 * 1536 * params.audio.channels), 1000);
            const int32_t pcmBytes = int32_t(pcm.size() * sizeof(int16_t));
            if (audio->Open && audio->Encode && audio->Close && audio->GetOutput) {
                std::vector<uint8_t> encoded(1 << 20);
                CallSlot(failures, "Open", audio->Open, 0, &params);
                int32_t n = CallSlot(failures, "Encode", audio->Encode, 0, pcm.data(), pcmBytes, encoded.data(), 0, 0, 0);
                if (n <= 0) failures.Add(where + "Encode gave no bytes for " + std::to_string(pcmBytes) + " bytes of PCM");
                else if (CallSlot(failures, "WriteAudio", f.WriteAudio, handle, encoded.data(), n, 0) != n)
                    failures.Add(where + "WriteAudio did not take all " + std::to_string(n) + " encoded bytes");
                void* buffer = nullptr;
                int32_t size = -1;
                CallSlot(failures, "GetOutput", audio->GetOutput, 0, &buffer, &size);
                CallSlot(failures, "Close", audio->Close, 0);
            } else if (CallSlot(failures, "WriteAudio", f.WriteAudio, handle, pcm.data(), pcmBytes, 0) != pcmBytes) {
                failures.Add(where + "WriteAudio did not take all " + std::to_string(pcmBytes) + " bytes of PCM");
            }
        }
        CallSlot(failures, "Close", f.Close, handle, 0, 0);
        std::error_code error;
        if (std::filesystem::file_size(context.scratch / name, error) == 0 || error)
            failures.Add(where + "left no output file, or an empty one");
    }
}

constexpr ContractCheck kChecks[] = {
    {"tables end in a zero record and stay in place", TablesEndInAZeroRecord},
    {"encoder records: text fields terminated, slots as the media type needs", EncoderRecords},
    {"format records: text fields terminated, encoder lists, write slots", FormatRecords},
    {"adjustment slots refuse null and are idempotent", AdjustmentsRefuseNullAndAreIdempotent},
    {"slots take null arguments without harm", SlotsTakeNullArgumentsWithoutHarm},
    {"a short conversion through every format", ShortConversionThroughEveryFormat},
};

}  // namespace

std::span<const ContractCheck> ContractChecks() { return kChecks; }

}  // namespace quellory::plugin_check
