#include "sound_file_frames.h"

#include <sndfile.h>
#include <unistd.h>

#include "channel_mix.h"
#include "core/file_checks.h"

namespace {

constexpr uint32_t kBlockFrames = 16384;

}  // namespace

void TSoundFileFrames::TCloser::operator()(sf_private_tag* file) const { sf_close(file); }

TSoundFileFrames::TSoundFileFrames() = default;
TSoundFileFrames::~TSoundFileFrames() = default;

bool TSoundFileFrames::Open(const std::filesystem::path& path) {
    file_.reset();
    // libsndfile would wait for ever on a FIFO.
    const int fd = OpenRegularFile(path);
    if (fd < 0) return false;
    ::close(fd);
    SF_INFO info{};
    file_.reset(sf_open(path.c_str(), SFM_READ, &info));
    if (!file_ || info.channels < 1 || info.samplerate < 1) {
        file_.reset();
        return false;
    }
    channels_ = info.channels;
    rate_ = uint32_t(info.samplerate);
    frames_ = info.frames > 0 ? uint64_t(info.frames) : 0;
    std::vector<int> map(size_t(channels_), 0);
    if (sf_command(file_.get(), SFC_GET_CHANNEL_MAP_INFO, map.data(), int(map.size() * sizeof(int))) == SF_FALSE)
        map.clear();
    weights_ = LoudnessWeights(channels_, map);
    return true;
}

uint32_t TSoundFileFrames::Read(std::vector<float>& samples) {
    if (!file_) return 0;
    samples.resize(size_t(kBlockFrames) * size_t(channels_));
    const sf_count_t frames = sf_readf_float(file_.get(), samples.data(), kBlockFrames);
    return frames > 0 ? uint32_t(frames) : 0;
}
