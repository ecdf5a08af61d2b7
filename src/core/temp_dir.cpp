#include "temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "data_store.h"
#include "services.h"

std::filesystem::path PrivateTempDir(const std::string& temporaryDirSetting, TMessages& messages) {
    std::filesystem::path base = temporaryDirSetting;
    if (base.empty()) {
        const char* tmpdir = std::getenv("TMPDIR");
        base = tmpdir && *tmpdir ? tmpdir : "/tmp";
    }
    const std::filesystem::path dir = base / ("tamsora-" + std::to_string(::getuid()));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        messages.ErrorBox("Cannot create the temporary directory ", dir.string());
        return {};
    }
    // Never use a directory that someone else could have prepared for us.
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        messages.ErrorBox("The temporary directory is not private to this user: ", dir.string());
        return {};
    }
    return dir;
}

int16_t TTakeNumbers::Claim(const std::filesystem::path& dir) {
    while (last_ < INT16_MAX) {
        ++last_;
        if (dir.empty()) return last_;
        const std::filesystem::path path = TDataStore::TemporaryPath(dir, last_);
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return last_;
        }
        // EEXIST: another process's take (or a crashed one's, kept for recovery).
        if (errno != EEXIST) {
            messages_.ErrorBox("Cannot write to ", path.string());
            return 0;
        }
    }
    messages_.ErrorBox("Every take number is in use in ", dir.string());
    return 0;
}
