#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

struct TFuzzDir {
    TFuzzContext context;
    std::filesystem::path path;

    TFuzzDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tamsora-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
    }
    ~TFuzzDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

TFuzzDir& Dir() {
    static TFuzzDir dir;
    return dir;
}

}  // namespace

const std::filesystem::path& FuzzDir() { return Dir().path; }

TFuzzContext& FuzzServices() { return Dir().context; }

std::filesystem::path WriteFuzzInput(const uint8_t* data, size_t size, const std::string& name) {
    const std::filesystem::path path = FuzzDir() / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    // write may take fewer bytes than asked, so the loop goes on from done. An empty input skips
    // the loop and leaves an empty file.
    for (size_t done = 0; written && done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        written = n > 0;
        if (written) done += size_t(n);
    }
    if (fd >= 0) ::close(fd);
    if (!written) {
        // The target cannot test anything without its input file.
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

std::vector<uint8_t> ReadFuzzFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<TSample> MakeFuzzTake(uint32_t frames, uint16_t channels) {
    const TPcmFormat format = TPcmFormat::Make(44100, 16, channels);
    auto take = std::make_unique<TSample>(FuzzServices(), &format, 2, FuzzDir(), false, false);
    take->SetLength(frames);
    if (!take->Store().Open()) std::abort();
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            take->WriteSample(f, c, f == 0 ? 32767 : int16_t(int32_t(f * 97 + uint32_t(c) * 5000) % 20000 - 10000));
    take->Store().Close();
    take->Mark().Push(0, frames);
    return take;
}
