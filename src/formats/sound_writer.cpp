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
#include "resampler.h"
#include "sndfile_handle.h"
#include "sound_import.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPieceFrames = 8192;

int Encoding(const TWriteChoice& choice) {
    const TSoundFileTypeInfo& info = TypeInfo(choice.type);
    if (info.lossy) return info.libsndfileFormat;
    const bool unsigned8 = choice.type == TSoundFileType::Wave || choice.type == TSoundFileType::W64;
    const int sub = choice.format.bitsPerSample <= 8 ? (unsigned8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8) : SF_FORMAT_PCM_16;
    return info.libsndfileFormat | sub;
}

// The take's frames converted to the file's rate and channels, as 16-bit
// values, a piece at a time.
class TFrameSource {
public:
    virtual ~TFrameSource() = default;
    // Appends the next frames; false when none are left.
    virtual bool Next(std::vector<int16_t>& frames) = 0;
    // Source frames used so far, for the progress.
    virtual uint32_t Consumed() const = 0;
};

// Today's conversion, as the take's Export does it.
class TLinearSource : public TFrameSource {
public:
    TLinearSource(TSample& take, const TPcmFormat& format)
        : take_(take), format_(TPcmFormat::Make(format.samplesPerSec, 16, format.channels)),
          total_(take.ExportFrameCount(format_)) {}
    bool Next(std::vector<int16_t>& frames) override {
        if (next_ >= total_) return false;
        const uint32_t n = uint32_t(std::min<uint64_t>(kPieceFrames, total_ - next_));
        bytes_.resize(size_t(n) * format_.blockAlign);
        take_.ExportFrames(format_, next_, n, bytes_.data());
        for (size_t i = 0; i < bytes_.size(); i += 2) frames.push_back(int16_t(GetLe16(&bytes_[i])));
        next_ += n;
        return true;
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
// stereo to mono keeps the left channel, as today's Export).
class THighQualitySource : public TFrameSource {
public:
    THighQualitySource(TSample& take, const TPcmFormat& format)
        : take_(take), channels_(format.channels), sameRate_(take.Format().samplesPerSec == format.samplesPerSec),
          resampler_(take.Format().samplesPerSec, format.samplesPerSec, format.channels) {}
    bool Valid() const { return sameRate_ || resampler_.Valid(); }
    bool Next(std::vector<int16_t>& frames) override {
        if (drained_) return false;
        const uint32_t n = std::min(kPieceFrames, take_.Length() - next_);
        const int last = take_.Format().channels - 1;
        input_.clear();
        for (uint32_t f = 0; f < n; ++f)
            for (int c = 0; c < channels_; ++c) input_.push_back(float(take_.ReadSample(next_ + f, std::min(c, last))) / 32768.0f);
        next_ += n;
        output_.clear();
        if (sameRate_) output_ = input_;
        else if (!resampler_.Process(n > 0 ? input_.data() : nullptr, n, output_)) return false;
        if (n == 0) drained_ = true;
        for (const float v : output_) {
            const double scaled = std::floor(double(v) * 32768.0 + 0.5);
            frames.push_back(int16_t(std::clamp(scaled, -32768.0, 32767.0)));
        }
        return !output_.empty() || !drained_;
    }
    uint32_t Consumed() const override { return next_; }

private:
    TSample& take_;
    int channels_;
    bool sameRate_;
    THighQualityResampler resampler_;
    uint32_t next_ = 0;
    bool drained_ = false;
    std::vector<float> input_, output_;
};

bool WriteFrames(SNDFILE* file, TFrameSource& source, int channels, uint32_t length, const std::string& text,
                 TStatusLine* status, bool& cancelled) {
    std::vector<int16_t> frames;
    while (true) {
        frames.clear();
        if (!source.Next(frames)) return true;
        const sf_count_t n = sf_count_t(frames.size() / size_t(channels));
        if (n > 0 && sf_writef_short(file, frames.data(), n) != n) return false;
        if (status) status->ShowProgress(text, std::min(source.Consumed(), length), length);
        if (Context().EscapePressed()) {
            cancelled = true;
            return false;
        }
    }
}

// WriteSoundFile without its refusal of the take's source file, which Save
// writes back.
bool WriteTypedFile(TSample& take, const TWriteChoice& requested, const fs::path& target, const std::string& text,
                    TStatusLine* status, std::string* note) {
    TWriteChoice choice = requested;
    const uint32_t rate = RateForType(choice.type, choice.format.samplesPerSec);
    if (rate != choice.format.samplesPerSec) {
        if (note)
            *note = std::string(TypeInfo(choice.type).name) + " files hold " + TypeRatesText(choice.type) +
                    ": written at " + std::to_string(rate) + " Hz.";
        choice.format = TPcmFormat::Make(rate, choice.format.bitsPerSample, choice.format.channels);
    }
    const TPcmFormat& format = choice.format;
    const bool sameRate = format.samplesPerSec == take.Format().samplesPerSec;
    if (choice.type == TSoundFileType::Wave && (choice.conversion == TRateConversion::Linear || sameRate))
        return take.Export(format, target, status);
    if (!IsUsableTakeFormat(format)) {
        Context().ErrorBox("Cannot export to this format: ", format.Describe());
        return false;
    }
    if (OverwritesSource(target, {take.Store().Path()})) return false;
    // WAVE and AIFF sizes are 32-bit.
    const bool sized32 = choice.type == TSoundFileType::Wave || choice.type == TSoundFileType::Aiff;
    if (sized32 && take.ExportFrameCount(format) * format.blockAlign > TSample::kMaxDataBytes) {
        Context().ErrorBox(kTakeTooLongMessage, "");
        return false;
    }

    TReplacementFile replacement(target);
    if (!replacement.Create()) return false;
    SF_INFO info{};
    info.samplerate = int(format.samplesPerSec);
    info.channels = format.channels;
    info.format = Encoding(choice);
    TSndFile file(sf_open(replacement.Path().c_str(), SFM_WRITE, &info));
    if (!file) {
        Context().ErrorBox("Cannot write to file " + target.string(), " (" + std::string(sf_strerror(nullptr)) + ")");
        return false;
    }
    if (TypeInfo(choice.type).lossy) {
        double quality = std::clamp(choice.quality, 0.0, 1.0);
        if (choice.type == TSoundFileType::Mp3) {
            int mode = SF_BITRATE_MODE_VARIABLE;
            sf_command(file.get(), SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        }
        sf_command(file.get(), SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    if (!take.Store().Open()) return false;
    if (status) status->ShowProgress(text, 0, take.Length(), 0, 1, 1, true);
    bool cancelled = false, written;
    if (choice.conversion == TRateConversion::Linear) {
        TLinearSource source(take, format);
        written = WriteFrames(file.get(), source, format.channels, take.Length(), text, status, cancelled);
    } else {
        THighQualitySource source(take, format);
        written = source.Valid() && WriteFrames(file.get(), source, format.channels, take.Length(), text, status, cancelled);
    }
    take.Store().Close();
    if (cancelled) return false;
    const int error = sf_error(file.get());
    const bool closed = sf_close(file.release()) == 0;
    if (!written || error != 0 || !closed) {
        Context().ErrorBox("Cannot write to file ", target.string());
        return false;
    }
    return replacement.Commit();
}

}  // namespace

bool WriteSoundFile(TSample& take, const TWriteChoice& choice, const fs::path& target, const std::string& text,
                    TStatusLine* status, std::string* note) {
    return !OverwritesSource(target, {take.SourcePath()}) && WriteTypedFile(take, choice, target, text, status, note);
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
