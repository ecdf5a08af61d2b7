// tamsora-cli info FILE [--json] [--loudness]
#include <cmath>
#include <cstdio>
#include <limits>

#include "cli_support.h"
#include "effects/loudness.h"
#include "file_loudness.h"

namespace {

// Loads FILE, measures its loudness and prints the findings either as text lines or as one JSON
// object. RunInfo finishes the measurement and ends the status line before it prints a result, so
// a failed load or measurement leaves no partial report. JsonString and JsonNumber return complete
// JSON tokens, which a single printf joins without adding quotes. This constant sets the SMPTE
// time code only; the frame count printed beside it is t.Length().
constexpr int kSmpteFramesPerSecond = 25;

// The text as a JSON string.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // The unsigned type matters: with a signed char, the UTF-8 byte 0xC3 would be -61, pass the
    // test for control characters below and be escaped wrongly. As it is, bytes from 0x80 up are
    // copied unchanged.
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// A measured decibel figure in JSON: null when not measured or not finite (−infinity has no JSON form).
std::string JsonNumber(bool measured, double value) {
    if (!measured || !std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The take's tags as a JSON object of the keys that are set.
std::string JsonTags(const TSoundTags& tags) {
    std::string out = "{";
    for (const TTagFieldInfo& info : TagFields())
        if (const std::string& value = tags.Get(info.field); !value.empty())
            out += (out.size() > 1 ? "," : "") + JsonString(info.key) + ":" + JsonString(value);
    return out + "}";
}

// What FILE holds and the take it opens as: from the header when it can be
// trusted, else from the opened take (take then holds it).
bool ReadFacts(TAppContext& services, const std::string& path, const TCliArgs& args, TStatusLine* status,
               TSoundSource& source, TPcmFormat& format, uint32_t& frames, TSoundTags& tags, TCliTake& take) {
    TImportOptions options;
    if (!ReadImportOptions(services, args, options)) return false;
    const TProbeResult probe = path == "-" ? TProbeResult::Decode : ProbeSoundFile(path, options, source, tags);
    if (probe == TProbeResult::Failed) return false;
    if (probe == TProbeResult::Known) {
        format = source.takeFormat;
        frames = uint32_t(source.frames);
        return true;
    }
    if (!LoadCliTake(services, path, args, take, status, TCliTakeUse::Read)) return false;
    source = take.source;
    format = take.take->Format();
    frames = take.take->Length();
    tags = take.take->Tags();
    return true;
}

// The loudness of FILE's own channels; of the take when libsndfile cannot
// read FILE (standard input, a WAVE file only the take's reader opens).
bool ReadLoudness(TAppContext& services, const std::string& path, const TCliArgs& args, TStatusLine* status,
                  TCliTake& take, TLoudness& loudness) {
    bool opened = false;
    if (path != "-" && MeasureFileLoudness(services, path, status, loudness, opened)) return true;
    if (opened) return false;
    if (!take.take && !LoadCliTake(services, path, args, take, status, TCliTakeUse::Read)) return false;
    if (take.source.channels > 2) {
        services.ErrorBox(kSurroundFromStandardInput, "");
        return false;
    }
    return MeasureLoudness(*take.take, true, status, loudness);
}

int RunInfo(TAppContext& services, const std::vector<std::string>& argv) {
    TCliArgs args;
    std::string error;
    if (!args.Parse(argv, kReadOptions, Options({kReadFlags, {"json", "loudness"}}), error)) return UsageError(error);
    if (args.Positional().size() != 1) return UsageError("info needs exactly one FILE");
    const std::string& path = args.Positional()[0];
    TCliStatusLine status;
    TCliTake take;
    TSoundSource source;
    TPcmFormat format;
    uint32_t frames = 0;
    TSoundTags tags;
    if (!ReadFacts(services, path, args, &status, source, format, frames, tags, take)) return kExitError;
    const bool measure = args.Has("loudness");
    TLoudness loudness;
    if (measure && !ReadLoudness(services, path, args, &status, take, loudness)) return kExitError;
    status.EndLine();
    const std::string length = TSample::FormatSmpte(frames, format.samplesPerSec, kSmpteFramesPerSecond);
    const double truePeak = loudness.truePeak > 0 ? 20 * std::log10(loudness.truePeak)
                                                  : -std::numeric_limits<double>::infinity();
    if (args.Has("json")) {
        std::printf("{\"file\":%s,\"type\":%s,\"encoding\":%s,\"source_rate\":%u,\"source_channels\":%d,"
                    "\"rate\":%u,\"channels\":%u,\"bits\":%u,\"frames\":%u,\"length\":%s,\"converted\":%s,"
                    "\"cut_short\":%s,\"description\":%s,\"loudness_lufs\":%s,\"true_peak_dbtp\":%s,\"tags\":%s}\n",
                    JsonString(path).c_str(), JsonString(source.typeName).c_str(), JsonString(source.encoding).c_str(),
                    source.rate, source.channels, format.samplesPerSec, format.channels, format.bitsPerSample, frames,
                    JsonString(length).c_str(), source.Converted() ? "true" : "false",
                    source.cutShort ? "true" : "false", JsonString(source.Describe()).c_str(),
                    JsonNumber(loudness.measured, loudness.integrated).c_str(),
                    JsonNumber(loudness.measured, truePeak).c_str(), JsonTags(tags).c_str());
        return kExitOk;
    }
    std::printf("rate: %u\nchannels: %u\nbits: %u\nframes: %u\nlength: %s\n", format.samplesPerSec, format.channels,
                format.bitsPerSample, frames, length.c_str());
    if (!source.nativeWave) std::printf("source: %s\n", source.Describe().c_str());
    if (!measure) std::printf("loudness: not measured\ntrue peak: not measured\n");
    else if (!loudness.measured) std::printf("loudness: unknown\ntrue peak: unknown\n");
    else std::printf("loudness: %.1f LUFS\ntrue peak: %.1f dBTP\n", loudness.integrated, truePeak);
    for (const TTagFieldInfo& info : TagFields())
        if (const std::string& value = tags.Get(info.field); !value.empty())
            std::printf("tag %s: %s\n", info.key, EscapeControlCharacters(value).c_str());
    return kExitOk;
}

const TCliRegistrar registrar({"info",
                               "  info FILE [--json] [--loudness] [--channels-from 1+2|mix|N] [--no-dither]\n"
                               "      prints rate, channels, bits, frames and the SMPTE length (25 fps) of the\n"
                               "      take FILE opens as, and what FILE holds when it is not a plain WAVE file,\n"
                               "      from FILE's header: it reads the sound only where the header cannot be\n"
                               "      trusted (MPEG files, whose header estimates the length; a file that ends\n"
                               "      before the length its header gives, which is then \"cut short\"), and the\n"
                               "      tags FILE carries (\"tag title: …\"; title, artist, album, date, comment,\n"
                               "      tracknumber, genre). --loudness also measures the integrated loudness\n"
                               "      (EBU R128; -inf when silent or shorter than 0.4 s) and true peak of every\n"
                               "      channel of FILE as stored, whatever --channels-from keeps (ITU BS.1770\n"
                               "      weights from FILE's channel map or the usual order: surrounds +1.5 dB, LFE\n"
                               "      left out); without it they read \"not measured\". --json prints all of it\n"
                               "      as one JSON object on one line (loudness and true peak null when not\n"
                               "      measured or -inf; \"tags\" an object of the tags that are set)",
                               RunInfo});

}  // namespace
