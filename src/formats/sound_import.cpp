// Opening sound files of every type libsndfile reads into a take.
#include "sound_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "aiff_comments.h"
#include "core/app_context.h"
#include "core/file_checks.h"
#include "core/file_transfer.h"
#include "core/positioned_io.h"
#include "core/sample.h"
#include "core/status_line.h"
#include "declared_length.h"
#include "mp3_frames.h"
#include "quantizer.h"
#include "sndfile_handle.h"
#include "sndfile_tags.h"

namespace fs = std::filesystem;

namespace {

// Frames asked of libsndfile at a time. Progress and the escape key are looked at once per piece,
// so a larger value makes a cancel wait longer.
constexpr uint32_t kDecodeFrames = 16384;
// LoadSoundFile refuses higher rates before a take format is made from them.
constexpr uint32_t kMaxRate = 999999999;
const std::string kLoadingText = "Loading (press escape to cancel) ";

// How libsndfile's samples are read: exactly as 16-bit values, as 32-bit
// integers, or as floating point.
enum class TReadAs { Short, Int, Double };

// What decoding needs to know of a codec. readAs selects the libsndfile call, and bits decides
// whether the take is made with 8 or 16 bits.
struct TEncoding {
    std::string text;  // "24-bit"; empty for lossy codecs
    int bits = 0;      // integer PCM only
    bool lossy = false;
    TReadAs readAs = TReadAs::Short;
};

// libsndfile's name of a major format or an encoding.
std::string LibraryName(int format) {
    // The query concerns the library and not an open file, hence the null handle. sf_command
    // returns 0 on success here; a format the library cannot name becomes plain "sound".
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || !info.name) return "sound";
    return info.name;
}

// Only plain integer PCM gets a bits value. ALAC, DWVW, float and lossy codecs keep 0, which
// equals no take's resolution, so TSoundSource::Converted() reports them as converted even when
// the text says "16-bit ALAC".
TEncoding EncodingOf(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        // libsndfile hands 8-bit samples over in the high byte of a short, signed for both
        // encodings, so reading them as Short loses nothing and ConvertExact can shift them back.
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: return {"8-bit", 8, false, TReadAs::Short};
        case SF_FORMAT_PCM_16: return {"16-bit", 16, false, TReadAs::Short};
        case SF_FORMAT_PCM_24: return {"24-bit", 24, false, TReadAs::Int};
        case SF_FORMAT_PCM_32: return {"32-bit", 32, false, TReadAs::Int};
        case SF_FORMAT_FLOAT: return {"32-bit float", 0, false, TReadAs::Double};
        case SF_FORMAT_DOUBLE: return {"64-bit float", 0, false, TReadAs::Double};
        case SF_FORMAT_ALAC_16: return {"16-bit ALAC", 0, false, TReadAs::Short};
        case SF_FORMAT_ALAC_20: return {"20-bit ALAC", 0, false, TReadAs::Int};
        case SF_FORMAT_ALAC_24: return {"24-bit ALAC", 0, false, TReadAs::Int};
        case SF_FORMAT_ALAC_32: return {"32-bit ALAC", 0, false, TReadAs::Int};
        case SF_FORMAT_DWVW_24: return {"24-bit DWVW", 0, false, TReadAs::Int};
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS:
        case SF_FORMAT_MPEG_LAYER_I:
        case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III: return {"", 0, true, TReadAs::Double};
        // Companded and ADPCM encodings decode to 16-bit values exactly.
        default: return {LibraryName(format & SF_FORMAT_SUBMASK), 0, false, TReadAs::Short};
    }
}

void DescribeType(int format, TSoundSource& source) {
    const int major = format & SF_FORMAT_TYPEMASK, sub = format & SF_FORMAT_SUBMASK;
    switch (major) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX: source.typeName = "WAVE"; source.type = TSoundFileType::Wave; return;
        case SF_FORMAT_W64: source.typeName = "W64"; source.type = TSoundFileType::W64; return;
        case SF_FORMAT_RF64: source.typeName = "RF64"; source.type = TSoundFileType::Rf64; return;
        case SF_FORMAT_AIFF: source.typeName = "AIFF"; source.type = TSoundFileType::Aiff; return;
        case SF_FORMAT_CAF: source.typeName = "CAF"; source.type = TSoundFileType::Caf; return;
        case SF_FORMAT_FLAC: source.typeName = "FLAC"; source.type = TSoundFileType::Flac; return;
        case SF_FORMAT_MPEG:
            source.typeName = sub == SF_FORMAT_MPEG_LAYER_III ? "MP3" : sub == SF_FORMAT_MPEG_LAYER_II ? "MP2" : "MP1";
            if (sub == SF_FORMAT_MPEG_LAYER_III) source.type = TSoundFileType::Mp3;
            return;
        case SF_FORMAT_OGG:
            if (sub == SF_FORMAT_VORBIS) source.type = TSoundFileType::OggVorbis;
            if (sub == SF_FORMAT_OPUS) source.type = TSoundFileType::Opus;
            source.typeName = sub == SF_FORMAT_VORBIS ? "Ogg Vorbis" : sub == SF_FORMAT_OPUS ? "Opus" : "Ogg " + EncodingOf(format).text;
            return;
        default: source.typeName = LibraryName(major); return;
    }
}

// A file that cannot be opened or holds fewer than four bytes counts as not RIFF; no message is
// given here, since the callers go on to other readers that report.
bool StartsWithRiff(const fs::path& path) {
    char head[4] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool riff = fd >= 0 && ::read(fd, head, 4) == 4 && std::string(head, 4) == "RIFF";
    if (fd >= 0) ::close(fd);
    return riff;
}

// Whether a file is named like a WAVE file or begins like one: the take's own
// reader then explains what is wrong with it.
bool LooksLikeWave(const fs::path& path) {
    // The extension is tested first, so a file named .wav is not opened again. The lambda takes
    // unsigned char because std::tolower is undefined for negative char values.
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".wav" || StartsWithRiff(path);
}

// Decodes the open file into frames of the take's format at the fd, from byte 44 on.
class TDecoder {
public:
    // The exact path needs both conditions: samples that are already 16-bit values, and a mix that
    // only picks channels. Weighted sums give fractions, so they go through the quantizer even for
    // 16-bit sources.
    TDecoder(SNDFILE* file, const SF_INFO& info, const TEncoding& encoding, const TChannelMix& mix,
             const TPcmFormat& target, bool dither)
        : file_(file), sources_(info.channels), readAs_(encoding.readAs), mix_(mix), target_(target),
          quantizer_(dither), exact_(encoding.readAs == TReadAs::Short && mix.weights.empty()) {}

    // Reads the next piece; the take bytes are in Output(). 0 at the end.
    uint32_t Next() {
        // Buffers are sized in samples, but the sf_readf calls count frames: 16384 frames of a
        // six-channel file need 98304 samples.
        const size_t samples = size_t(kDecodeFrames) * size_t(sources_);
        sf_count_t frames = 0;
        switch (readAs_) {
            case TReadAs::Short:
                shorts_.resize(samples);
                frames = sf_readf_short(file_, shorts_.data(), kDecodeFrames);
                break;
            case TReadAs::Int:
                ints_.resize(samples);
                frames = sf_readf_int(file_, ints_.data(), kDecodeFrames);
                break;
            case TReadAs::Double:
                doubles_.resize(samples);
                frames = sf_readf_double(file_, doubles_.data(), kDecodeFrames);
                break;
        }
        // Anything but a positive count ends the decoding. The last piece may be shorter than
        // kDecodeFrames.
        const uint32_t n = frames > 0 ? uint32_t(frames) : 0;
        // Output is cut to the frames really read, because Decode uses its size as the number of
        // bytes to write.
        output_.resize(size_t(n) * target_.blockAlign);
        if (exact_) ConvertExact(n);
        else Convert(n);
        return n;
    }
    const std::vector<uint8_t>& Output() const { return output_; }

private:
    // A source sample in 16-bit units.
    double Value(size_t index) const {
        // All three read types are brought to one scale, where 1.0 is one 16-bit step. libsndfile
        // left-justifies integers in 32 bits, so the smallest 24-bit step arrives as 256 and
        // becomes 256 / 65536 = 1/256. A float of 0.5 becomes 16384.
        switch (readAs_) {
            case TReadAs::Short: return shorts_[index];
            case TReadAs::Int: return double(ints_[index]) / 65536.0;
            case TReadAs::Double: return doubles_[index] * 32768.0;
        }
        return 0;
    }
    // The position counts output samples, not bytes; a 16-bit sample at 3 therefore fills bytes 6
    // and 7.
    void Put(size_t at, double value) {
        if (target_.bitsPerSample <= 8) {
            output_[at] = quantizer_.To8(value);
        } else {
            const int16_t v = quantizer_.To16(value);
            PutLe16(&output_[at * 2], uint16_t(v));
        }
    }
    // Copies the picked channels without the quantizer, so neither rounding nor dither touches
    // samples that already fit.
    void ConvertExact(uint32_t n) {
        const int outputs = mix_.outputs;
        for (uint32_t f = 0; f < n; ++f)
            for (int o = 0; o < outputs; ++o) {
                // Samples are interleaved by frame. For a six-channel source, frame 2 with pick 1
                // reads index 2 * 6 + 1 = 13.
                const int16_t v = shorts_[size_t(f) * size_t(sources_) + size_t(mix_.picks[size_t(o)])];
                const size_t at = size_t(f) * size_t(outputs) + size_t(o);
                // 8-bit WAVE samples are unsigned with silence at 128: -32768 gives -128 + 128 =
                // 0, 0 gives 128, and 32512 gives 127 + 128 = 255.
                if (target_.bitsPerSample <= 8) output_[at] = uint8_t((v >> 8) + 128);
                else PutLe16(&output_[at * 2], uint16_t(v));
            }
    }
    // The path for every other source: a picked or mixed value in 16-bit units is formed first and
    // quantized once, so rounding does not add up over the channels.
    void Convert(uint32_t n) {
        const int outputs = mix_.outputs;
        for (uint32_t f = 0; f < n; ++f) {
            const size_t frame = size_t(f) * size_t(sources_);
            for (int o = 0; o < outputs; ++o) {
                double value = 0;
                // An empty weight list means the mix picks one source channel per output;
                // otherwise the weights are used and picks is not looked at.
                if (mix_.weights.empty()) {
                    value = Value(frame + size_t(mix_.picks[size_t(o)]));
                } else {
                    // The weights lie row by row, one row per output with one entry per source
                    // channel. With six sources, output 1 starts at weight 6. Channels of weight 0
                    // are skipped, so an infinite or NaN sample in one cannot spoil the sum.
                    const double* w = &mix_.weights[size_t(o) * size_t(sources_)];
                    for (int s = 0; s < sources_; ++s)
                        if (w[s] != 0) value += w[s] * Value(frame + size_t(s));
                }
                Put(size_t(f) * size_t(outputs) + size_t(o), value);
            }
        }
    }

    // Borrowed: the TSndFile in LoadSoundFile owns the handle and must outlive the decoder.
    SNDFILE* file_;
    int sources_;
    TReadAs readAs_;
    TChannelMix mix_;
    TPcmFormat target_;
    TQuantizer quantizer_;
    bool exact_;
    // Only the buffer that matches readAs_ is ever filled. The buffers are kept between calls so
    // that each piece reuses their memory.
    std::vector<int16_t> shorts_;
    std::vector<int32_t> ints_;
    std::vector<double> doubles_;
    std::vector<uint8_t> output_;
};

void ReportCutShort(TMessages& messages, const fs::path& path, const TSoundSource& source) {
    if (source.cutShort) messages.ErrorBox(path.string(), " was cut short: the sound before the cut is opened.");
}

// The channels the options keep, and the take's format: 8-bit integer
// sources stay 8-bit, everything else becomes 16-bit. False when the choice
// was refused (reported) or cancelled.
bool ChooseChannels(const fs::path& path, SNDFILE* file, const SF_INFO& info, const TImportOptions& options,
                    TSoundSource& source, TChannelMix& mix) {
    std::vector<int> map(size_t(info.channels), 0);
    if (sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map.data(), int(map.size() * sizeof(int))) == SF_FALSE) map.clear();
    if (info.channels > 2 && options.askChannels &&
        !options.askChannels(path.filename().string(), info.channels, source.choice))
        return false;
    mix = MakeChannelMix(info.channels, source.choice, map);
    const uint16_t bits = EncodingOf(info.format).bits == 8 ? 8 : 16;
    source.takeFormat = TPcmFormat::Make(uint32_t(info.samplerate), bits, uint16_t(mix.outputs));
    return true;
}

// The tags of a file libsndfile opened; an AIFF file's comment from its
// Comments chunk when libsndfile found none.
TSoundTags ReadFileTags(const fs::path& path, SNDFILE* file, int format, const TSoundSource& source) {
    TSoundTags tags = ReadSndfileTags(file, format);
    if (source.type == TSoundFileType::Aiff && tags.Get(TTagField::Comment).empty())
        tags.Set(TTagField::Comment, ReadAiffComments(path));
    return tags;
}

bool Decode(TSample& take, const fs::path& path, SNDFILE* file, const SF_INFO& info, const TImportOptions& options,
            TStatusLine* status, TSoundSource& source) {
    const TEncoding encoding = EncodingOf(info.format);
    TChannelMix mix;
    if (!ChooseChannels(path, file, info, options, source, mix)) return false;
    const TPcmFormat& format = source.takeFormat;
    // MPEG files give an estimate of their length; the rest know it.
    const bool lengthKnown = (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG && info.frames > 0 &&
                             info.frames != SF_COUNT_MAX;
    if (lengthKnown && uint64_t(info.frames) * format.blockAlign > TSample::kMaxDataBytes) {
        take.Services().ErrorBox(kTakeTooLongMessage, "");
        return false;
    }

    const fs::path temporary = take.StartDecodedLoad(format);
    if (temporary.empty()) return false;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        take.Services().ErrorBox("Cannot write to file ", temporary.string());
        return false;
    }
    take.Services().PumpPaints();
    if (status) status->ShowProgress(kLoadingText, 0, 1, 0, 1, 1, true);
    TDecoder decoder(file, info, encoding, mix, format, options.dither);
    const uint64_t expected = info.frames > 0 ? uint64_t(info.frames) : 0;
    uint64_t frames = 0, bytes = 0;
    bool ok = true, cancelled = false, tooLong = false;
    while (const uint32_t n = decoder.Next()) {
        if (bytes + decoder.Output().size() > TSample::kMaxDataBytes) {
            tooLong = true;
            break;
        }
        if (WriteFullyAt(fd, decoder.Output().data(), decoder.Output().size(), kWaveHeaderBytes + bytes) !=
            decoder.Output().size()) {
            ok = false;
            break;
        }
        take.DecodedWritten(uint32_t(kWaveHeaderBytes + bytes), decoder.Output().data(), uint32_t(decoder.Output().size()));
        frames += n;
        bytes += decoder.Output().size();
        // Permille of the expected length, which MPEG estimates may pass.
        if (status && expected > 0) status->ShowProgress(kLoadingText, uint32_t(std::min<uint64_t>(frames * 1000 / expected, 1000)), 1000);
        if (take.Services().EscapePressed()) {
            cancelled = true;
            break;
        }
    }
    const bool closed = ::close(fd) == 0;
    if (cancelled) return false;
    if (tooLong) {
        take.Services().ErrorBox(kTakeTooLongMessage, "");
        return false;
    }
    if (!ok || !closed) {
        take.Services().ErrorBox("Cannot write to file ", temporary.string());
        return false;
    }
    if (frames == 0) {
        take.Services().ErrorBox(path.string(), " contains no sound.");
        return false;
    }
    source.frames = frames;
    source.cutShort = (lengthKnown && frames < expected) || SoundChunkCutShort(path) ||
                      ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG && MpegEndsInsideAFrame(path));
    if (!take.FinishDecodedLoad(format, uint32_t(bytes), path)) return false;
    take.State().SetSource(path, source.typeName);
    take.SetTags(ReadFileTags(path, file, info.format, source));
    ReportCutShort(take.Services(), path, source);
    return true;
}

void DescribeSource(const SF_INFO& info, TSoundSource& source) {
    DescribeType(info.format, source);
    const TEncoding encoding = EncodingOf(info.format);
    source.encoding = encoding.text;
    source.bits = encoding.bits;
    source.lossy = encoding.lossy;
    source.rate = uint32_t(info.samplerate);
    source.channels = info.channels;
}

// Whether the last frame the header promises can be read: a compressed
// stream that ends early cannot seek there.
bool LastFrameReadable(SNDFILE* file, const SF_INFO& info) {
    std::vector<double> frame(size_t(info.channels));
    const bool readable = sf_seek(file, info.frames - 1, SEEK_SET) == info.frames - 1 &&
                          sf_readf_double(file, frame.data(), 1) == 1;
    sf_seek(file, 0, SEEK_SET);
    return readable;
}

// The take's own WAVE reader.
bool LoadNative(TSample& take, const fs::path& path, TStatusLine* status, TSoundSource& source) {
    if (!take.Load(path, status)) return false;
    source.typeName = "WAVE";
    source.type = TSoundFileType::Wave;
    source.nativeWave = true;
    source.takeFormat = take.Format();
    source.bits = take.Format().bitsPerSample;
    source.encoding = std::to_string(source.bits) + "-bit";
    source.rate = take.Format().samplesPerSec;
    source.channels = take.Format().channels;
    source.frames = take.Length();
    source.cutShort = SoundChunkCutShort(path);
    ReportCutShort(take.Services(), path, source);
    return true;
}

// Whether path names a regular file that can be opened: a header is read
// only from one (a pipe or a device could block or hold no header).
bool IsOpenableRegularFile(const fs::path& path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// libsndfile's view of a file whose header gives its length (not an MPEG
// file's estimate) and a rate and channel count a take can hold; none
// otherwise.
TSndFile OpenWithKnownLength(const fs::path& path, SF_INFO& info) {
    info = SF_INFO{};
    TSndFile file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file || (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG || info.frames <= 0 ||
        info.frames == SF_COUNT_MAX || info.channels < 1 || info.samplerate < 1 || uint32_t(info.samplerate) > kMaxRate)
        return nullptr;
    return file;
}

}  // namespace

// Describes the file from the take's format without reading it back. The rate is the one the type
// can hold, so an Opus file from a 44100 Hz take gets 48000. frames stays 0.
TSoundSource TSoundSource::Written(TSoundFileType type, const TPcmFormat& format) {
    TSoundSource source;
    const TSoundFileTypeInfo& info = TypeInfo(type);
    source.typeName = info.name;
    source.type = type;
    source.lossy = info.lossy;
    // Lossy files have no sample resolution; their 0 makes Converted() true and KeepsEverything()
    // false.
    source.bits = info.lossy ? 0 : format.bitsPerSample;
    source.encoding = info.lossy ? "" : std::to_string(format.bitsPerSample) + "-bit";
    source.rate = RateForType(type, format.samplesPerSec);
    source.channels = format.channels;
    source.takeFormat = format;
    source.nativeWave = type == TSoundFileType::Wave;
    return source;
}

// Rates are not compared, as importing keeps the rate.
bool TSoundSource::Converted() const {
    return bits != takeFormat.bitsPerSample || channels != takeFormat.channels;
}

bool TSoundSource::KeepsEverything() const {
    return type && !TypeInfo(*type).lossy && (bits == 8 || bits == 16) && !Converted();
}

// A 16-bit six-channel WAVE file reads "WAVE 16-bit 48000 Hz, 6 channels, opened as" and then the
// channel choice. A lossy file has bits 0, hence "Ogg Vorbis 44100 Hz, opened as 16-bit".
std::string TSoundSource::Describe() const {
    std::string text = typeName;
    if (!encoding.empty()) text += " " + encoding;
    text += " " + std::to_string(rate) + " Hz";
    if (channels > 2) text += ", " + std::to_string(channels) + " channels";
    const bool otherBits = bits != takeFormat.bitsPerSample;
    if (otherBits || channels > 2) {
        text += ", opened as";
        if (otherBits) text += " " + std::to_string(takeFormat.bitsPerSample) + "-bit";
        if (channels > 2) text += " " + DescribeChannelChoice(choice);
    }
    if (cutShort) text += " (cut short)";
    return text;
}

std::string TSoundSource::Caption(const std::string& fileName) const { return fileName + " \u2014 " + Describe(); }

std::optional<TTakeHeader> ReadTakeHeader(TMessages& messages, const fs::path& path) {
    if (!IsOpenableRegularFile(path)) return std::nullopt;
    if (StartsWithRiff(path) && ProbeWaveFile(path) == TWaveKind::TakeFormat) {
        TWaveInfo info;
        if (!ReadWaveInfo(messages, path, info) || info.format.blockAlign == 0) return std::nullopt;
        return TTakeHeader{std::min<uint64_t>(info.dataSize, info.dataAvailable) / info.format.blockAlign, info.format};
    }
    SF_INFO info;
    const TSndFile file = OpenWithKnownLength(path, info);
    if (!file) return std::nullopt;
    const uint16_t bits = EncodingOf(info.format).bits == 8 ? 8 : 16;
    return TTakeHeader{uint64_t(info.frames),
                       TPcmFormat::Make(uint32_t(info.samplerate), bits, uint16_t(info.channels <= 2 ? info.channels : 1))};
}

bool LoadSoundFile(TSample& take, const fs::path& path, const TImportOptions& options, TStatusLine* status,
                   TSoundSource& source) {
    source = TSoundSource{};
    // The readers below would wait for ever on a FIFO.
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        ReportOpenFailure(take.Services(), path, "Cannot open file ", path.string());
        return false;
    }
    ::close(fd);
    // (The chunk search looks for a RIFF header through the whole file.)
    const TWaveKind kind = StartsWithRiff(path) ? ProbeWaveFile(path) : TWaveKind::NotRiffWave;
    if (kind == TWaveKind::TakeFormat || kind == TWaveKind::Broken) return LoadNative(take, path, status, source);
    SF_INFO info{};
    TSndFile file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        // The take's own reader has the messages for missing files and for WAVE files.
        if (!FileExists(path) || LooksLikeWave(path)) return LoadNative(take, path, status, source);
        std::string why = sf_strerror(nullptr);
        if (!why.empty() && why.back() == '.') why.pop_back();
        take.Services().ErrorBox(path.string(), " is not a sound file that Tamsora can read (" + why + ").");
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1 || uint32_t(info.samplerate) > kMaxRate) {
        take.Services().ErrorBox(path.string(), " has a sampling rate or channel count that Tamsora cannot take.");
        return false;
    }
    DescribeSource(info, source);
    return Decode(take, path, file.get(), info, options, status, source);
}

TProbeResult ProbeSoundFile(const fs::path& path, const TImportOptions& options, TSoundSource& source,
                            TSoundTags& tags) {
    source = TSoundSource{};
    tags = TSoundTags{};
    if (!IsOpenableRegularFile(path)) return TProbeResult::Decode;
    // The take's own reader opens these without reading their sound.
    if (StartsWithRiff(path) && ProbeWaveFile(path) != TWaveKind::OtherFormat) return TProbeResult::Decode;
    SF_INFO info;
    const TSndFile file = OpenWithKnownLength(path, info);
    if (!file) return TProbeResult::Decode;
    DescribeSource(info, source);
    if (SoundChunkCutShort(path) || !LastFrameReadable(file.get(), info)) return TProbeResult::Decode;
    TChannelMix mix;
    if (!ChooseChannels(path, file.get(), info, options, source, mix)) return TProbeResult::Failed;
    if (uint64_t(info.frames) * source.takeFormat.blockAlign > TSample::kMaxDataBytes) return TProbeResult::Decode;
    source.frames = uint64_t(info.frames);
    tags = ReadFileTags(path, file.get(), info.format, source);
    return TProbeResult::Known;
}
