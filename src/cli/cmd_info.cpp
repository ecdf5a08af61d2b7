// tamsora-cli info FILE [--json]
#include <cmath>
#include <cstdio>
#include <limits>

#include "cli_support.h"
#include "effects/loudness.h"

namespace {

constexpr int kSmpteFramesPerSecond = 25;

// The text as a JSON string.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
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

int RunInfo(TAppContext& services, const std::vector<std::string>& argv) {
    TCliArgs args;
    std::string error;
    if (!args.Parse(argv, kReadOptions, Options({kReadFlags, {"json"}}), error)) return UsageError(error);
    if (args.Positional().size() != 1) return UsageError("info needs exactly one FILE");
    TCliStatusLine status;
    TCliTake take;
    if (!LoadCliTake(services, args.Positional()[0], args, take, &status, TCliTakeUse::Read)) return kExitError;
    TSample& t = *take.take;
    const TSoundSource& source = take.source;
    const std::string length = t.FormatSmpte(t.Length(), kSmpteFramesPerSecond);
    TLoudness loudness;
    if (!MeasureLoudness(t, true, &status, loudness)) return kExitError;
    status.EndLine();
    const double truePeak = loudness.truePeak > 0 ? 20 * std::log10(loudness.truePeak)
                                                  : -std::numeric_limits<double>::infinity();
    if (args.Has("json")) {
        std::printf("{\"file\":%s,\"type\":%s,\"encoding\":%s,\"source_rate\":%u,\"source_channels\":%d,"
                    "\"rate\":%u,\"channels\":%u,\"bits\":%u,\"frames\":%u,\"length\":%s,\"converted\":%s,"
                    "\"cut_short\":%s,\"description\":%s,\"loudness_lufs\":%s,\"true_peak_dbtp\":%s,\"tags\":%s}\n",
                    JsonString(args.Positional()[0]).c_str(), JsonString(source.typeName).c_str(),
                    JsonString(source.encoding).c_str(), source.rate, source.channels, t.Format().samplesPerSec,
                    t.Format().channels, t.Format().bitsPerSample, t.Length(), JsonString(length).c_str(),
                    source.Converted() ? "true" : "false", source.cutShort ? "true" : "false",
                    JsonString(source.Describe()).c_str(), JsonNumber(loudness.measured, loudness.integrated).c_str(),
                    JsonNumber(loudness.measured, truePeak).c_str(), JsonTags(t.Tags()).c_str());
        return kExitOk;
    }
    std::printf("rate: %u\nchannels: %u\nbits: %u\nframes: %u\nlength: %s\n", t.Format().samplesPerSec,
                t.Format().channels, t.Format().bitsPerSample, t.Length(), length.c_str());
    if (!source.nativeWave) std::printf("source: %s\n", source.Describe().c_str());
    if (!loudness.measured) std::printf("loudness: unknown\ntrue peak: unknown\n");
    else std::printf("loudness: %.1f LUFS\ntrue peak: %.1f dBTP\n", loudness.integrated, truePeak);
    for (const TTagFieldInfo& info : TagFields())
        if (const std::string& value = t.Tags().Get(info.field); !value.empty())
            std::printf("tag %s: %s\n", info.key, EscapeControlCharacters(value).c_str());
    return kExitOk;
}

const TCliRegistrar registrar({"info",
                               "  info FILE [--json] [--channels-from 1+2|mix|N] [--no-dither]\n"
                               "      prints rate, channels, bits, frames and the SMPTE length (25 fps) of the\n"
                               "      take FILE opens as, what FILE holds when it is not a plain WAVE file, and\n"
                               "      the integrated loudness (EBU R128; -inf when silent or shorter than 0.4 s)\n"
                               "      and true peak of all channels, and the tags FILE carries (\"tag title: …\";\n"
                               "      title, artist, album, date, comment, tracknumber, genre); --json prints all\n"
                               "      of it as one JSON object on one line (loudness and true peak null when not\n"
                               "      measured or -inf; \"tags\" an object of the tags that are set)",
                               RunInfo});

}  // namespace
