// Writing a take as a sound file of any type Tamsora writes.
#include "sound_writer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/app_context.h"
#include "core/file_checks.h"
#include "core/file_transfer.h"
#include "core/sample.h"
#include "core/status_line.h"
#include "notes.h"
#include "resampler.h"
#include "sndfile_handle.h"
#include "sndfile_tags.h"
#include "sound_file_sink.h"
#include "sound_import.h"

namespace fs = std::filesystem;

namespace {

// Frames converted between two looks at the escape key, and so also the step of the progress.
constexpr uint32_t kPieceFrames = 8192;

int Encoding(const TWriteChoice& choice) {
    const TSoundFileTypeInfo& info = TypeInfo(choice.type);
    if (info.lossy) return info.libsndfileFormat;
    const bool unsigned8 = choice.type == TSoundFileType::Wave || choice.type == TSoundFileType::W64 ||
                           choice.type == TSoundFileType::Rf64;
    const int sub = choice.format.bitsPerSample <= 8 ? (unsigned8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8) : SF_FORMAT_PCM_16;
    return info.libsndfileFormat | sub;
}

// What a lossless file holds of a take whose bits are neither 8 nor 16: the
// next of the two above them.
std::string BitsNote(const TWriteChoice& choice) {
    const TSoundFileTypeInfo& info = TypeInfo(choice.type);
    const uint16_t bits = choice.format.bitsPerSample;
    if (info.lossy || bits == 8 || bits == 16) return "";
    return "The " + std::to_string(bits) + "-bit sound is written as a " + (bits < 8 ? "8" : "16") + "-bit " +
           info.name + " file.";
}

enum class TPiece { Frames, End, Failed };

// The take's frames converted to the file's rate and channels, as 16-bit
// values, a piece of at most kPieceFrames at a time.
class TFrameSource {
public:
    virtual ~TFrameSource() = default;
    // Appends the next frames.
    virtual TPiece Next(std::vector<int16_t>& frames) = 0;
    // Source frames used so far, for the progress.
    virtual uint32_t Consumed() const = 0;
};

// Today's conversion, as the take's Export does it.
class TLinearSource : public TFrameSource {
public:
    TLinearSource(TSample& take, const TPcmFormat& format)
        : take_(take), format_(TPcmFormat::Make(format.samplesPerSec, 16, format.channels)),
          total_(take.ExportFrameCount(format_)) {}
    TPiece Next(std::vector<int16_t>& frames) override {
        if (next_ >= total_) return TPiece::End;
        const uint32_t n = uint32_t(std::min<uint64_t>(kPieceFrames, total_ - next_));
        bytes_.resize(size_t(n) * format_.blockAlign);
        take_.ExportFrames(format_, next_, n, bytes_.data());
        for (size_t i = 0; i < bytes_.size(); i += 2) frames.push_back(int16_t(GetLe16(&bytes_[i])));
        next_ += n;
        return TPiece::Frames;
    }
    uint32_t Consumed() const override {
        return uint32_t(next_ * take_.Format().samplesPerSec / format_.samplesPerSec);
    }

private:
    TSample& take_;
    TPcmFormat format_;
    uint64_t total_;
    uint64_t next_ = 0;
    std::vector<uint8_t> bytes_;
};

// libsoxr's conversion; the channels change first (mono to stereo doubles,
// stereo to mono keeps the left channel, as today's Export). A piece of the
// take is handed on until libsoxr has taken all of it, however many pieces
// of output it makes.
class THighQualitySource : public TFrameSource {
public:
    THighQualitySource(TSample& take, const TPcmFormat& format)
        : take_(take), channels_(format.channels), sameRate_(take.Format().samplesPerSec == format.samplesPerSec),
          resampler_(take.Format().samplesPerSec, format.samplesPerSec, format.channels) {}
    bool Valid() const { return sameRate_ || resampler_.Valid(); }
    TPiece Next(std::vector<int16_t>& frames) override {
        while (true) {
            if (taken_ == input_.size() / size_t(channels_) && !ended_) ReadPiece();
            output_.clear();
            if (sameRate_) {
                if (ended_) return TPiece::End;
                output_.swap(input_);
                input_.clear();
                taken_ = 0;
            } else {
                const size_t given = input_.size() / size_t(channels_) - taken_;
                const float* rest = ended_ ? nullptr : input_.data() + taken_ * size_t(channels_);
                size_t used = 0;
                if (!resampler_.Process(rest, given, used, kPieceFrames, output_)) return TPiece::Failed;
                taken_ += used;
                if (output_.empty()) {
                    if (ended_) return TPiece::End;
                    // libsoxr takes what it is given while its output has room.
                    if (used == 0) return TPiece::Failed;
                    continue;
                }
            }
            for (const float v : output_) {
                const double scaled = std::floor(double(v) * 32768.0 + 0.5);
                frames.push_back(int16_t(std::clamp(scaled, -32768.0, 32767.0)));
            }
            return TPiece::Frames;
        }
    }
    uint32_t Consumed() const override { return next_; }

private:
    void ReadPiece() {
        const uint32_t n = std::min(kPieceFrames, take_.Length() - next_);
        const int last = take_.Format().channels - 1;
        input_.clear();
        taken_ = 0;
        for (uint32_t f = 0; f < n; ++f)
            for (int c = 0; c < channels_; ++c) input_.push_back(float(take_.ReadSample(next_ + f, std::min(c, last))) / 32768.0f);
        next_ += n;
        ended_ = n == 0;
    }

    TSample& take_;
    int channels_;
    bool sameRate_;
    THighQualityResampler resampler_;
    uint32_t next_ = 0;
    size_t taken_ = 0;  // frames of input_ that libsoxr has
    bool ended_ = false;
    std::vector<float> input_, output_;
};

// Writes the source's frames; false when one fails or Escape cancels.
bool WriteFrames(TEventPump& pump, SNDFILE* file, TFrameSource& source, int channels, uint32_t length,
                 const std::string& text, TStatusLine* status, bool& cancelled) {
    std::vector<int16_t> frames;
    // As 32-bit values: libsndfile 1.2.0 writes 16-bit ones into a stereo MP3 file wrongly.
    std::vector<int32_t> wide;
    while (true) {
        frames.clear();
        const TPiece piece = source.Next(frames);
        if (piece != TPiece::Frames) return piece == TPiece::End;
        wide.resize(frames.size());
        for (size_t i = 0; i < frames.size(); ++i) wide[i] = int32_t(uint32_t(uint16_t(frames[i])) << 16);
        const sf_count_t n = sf_count_t(frames.size() / size_t(channels));
        if (n > 0 && sf_writef_int(file, wide.data(), n) != n) return false;
        if (status) status->ShowProgress(text, std::min(source.Consumed(), length), length);
        if (pump.EscapePressed()) {
            cancelled = true;
            return false;
        }
    }
}

// Sets a lossy encoder's size from 0 (smallest) to 1 (best): for MP3 the
// encoder's variable bit rate scale, where 1 is its best (V0) and 0.5 its V5.
void SetEncodingQuality(SNDFILE* file, const TWriteChoice& choice) {
    if (!TypeInfo(choice.type).lossy) return;
    double quality = std::clamp(choice.quality, 0.0, 1.0);
    if (choice.type == TSoundFileType::Mp3) {
        int mode = SF_BITRATE_MODE_VARIABLE;
        sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    }
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
}

// Writes the take's tags and frames into the new file through libsndfile,
// adding to notes what the type could not hold; false after a message (none
// when cancelled).
bool Encode(TSample& take, const TWriteChoice& choice, const TFileRef& target, const std::string& text,
            TStatusLine* status, std::string& notes) {
    const TPcmFormat& format = choice.format;
    SF_INFO info{};
    info.samplerate = int(format.samplesPerSec);
    info.channels = format.channels;
    info.format = Encoding(choice);
    TSoundFileSink sink(target);
    TSndFile file = sink.Open(info);
    if (!file) {
        take.Services().ErrorBox("Cannot write to file " + target.name.string(), " (" + std::string(sf_strerror(nullptr)) + ")");
        return false;
    }
    WriteSndfileTags(file.get(), choice.type, take.Tags(), &notes);
    SetEncodingQuality(file.get(), choice);
    if (!take.Store().Open()) return false;
    if (status) status->ShowProgress(text, 0, take.Length(), 0, 1, 1, true);
    bool cancelled = false, written;
    if (choice.conversion == TRateConversion::Linear) {
        TLinearSource source(take, format);
        written = WriteFrames(take.Services(), file.get(), source, format.channels, take.Length(), text, status, cancelled);
    } else {
        THighQualitySource source(take, format);
        written = source.Valid() && WriteFrames(take.Services(), file.get(), source, format.channels, take.Length(), text, status, cancelled);
    }
    take.Store().Close();
    if (cancelled) return false;
    if (!sink.Close(std::move(file)) || !written) {
        take.Services().ErrorBox("Cannot write to file ", target.name.string());
        return false;
    }
    return true;
}

// WriteSoundFile without its refusal of the take's source file, which Save
// writes back.
bool WriteTypedFile(TSample& take, const TWriteChoice& requested, const fs::path& target, const std::string& text,
                    TStatusLine* status, std::string* note) {
    TWriteChoice choice = requested;
    std::string notes = BitsNote(choice);
    const uint32_t rate = RateForType(choice.type, choice.format.samplesPerSec);
    if (rate != choice.format.samplesPerSec) {
        notes = JoinNotes(std::string(TypeInfo(choice.type).name) + " files hold " + TypeRatesText(choice.type) +
                              ": written at " + std::to_string(rate) + " Hz.",
                          notes);
        choice.format = TPcmFormat::Make(rate, choice.format.bitsPerSample, choice.format.channels);
    }
    const TPcmFormat& format = choice.format;
    const bool sameRate = format.samplesPerSec == take.Format().samplesPerSec;
    if (choice.type == TSoundFileType::Wave && (choice.conversion == TRateConversion::Linear || sameRate))
        return take.Export(format, target, status);
    if (!IsUsableTakeFormat(format)) {
        take.Services().ErrorBox("Cannot export to this format: ", format.Describe());
        return false;
    }
    if (OverwritesSource(take.Services(), target, {take.Store().Path()})) return false;
    // WAVE and AIFF sizes are 32-bit.
    const bool sized32 = choice.type == TSoundFileType::Wave || choice.type == TSoundFileType::Aiff;
    if (sized32 && take.ExportFrameCount(format) * format.blockAlign > TSample::kMaxDataBytes) {
        take.Services().ErrorBox(kTakeTooLongMessage, "");
        return false;
    }
    TReplacementFile replacement(take.Services(), target);
    if (!replacement.Create() || !Encode(take, choice, replacement.File(), text, status, notes) || !replacement.Commit())
        return false;
    if (note) *note = notes;
    return true;
}

}  // namespace

bool WriteSoundFile(TSample& take, const TWriteChoice& choice, const fs::path& target, const std::string& text,
                    TStatusLine* status, std::string* note) {
    return !OverwritesSource(take.Services(), target, {take.SourcePath()}) &&
           WriteTypedFile(take, choice, target, text, status, note);
}

bool SaveSoundFile(TSample& take, TSoundFileType type, double quality, const fs::path& target, TStatusLine* status,
                   std::string* note) {
    if (type == TSoundFileType::Wave) return take.Save(target, status);
    // From now on the take belongs to target: its WAVE file is left as it is.
    if (!take.DetachFromFile(status)) return false;
    const TWriteChoice choice{type, take.Format(), quality, TRateConversion::HighQuality};
    if (!WriteTypedFile(take, choice, target, "Saving", status, note)) return false;
    take.SetModified(false);
    take.SetSourcePath(target);
    take.State().SetSource(target, TypeInfo(type).name);
    return true;
}
