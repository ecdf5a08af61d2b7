#include "file_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "file_transfer.h"
#include "services.h"

namespace fs = std::filesystem;

int OpenRegularFile(const fs::path& path, int flags, mode_t mode) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    struct stat st;
    // The type is read from the open descriptor, not the path, so a name swapped meanwhile cannot
    // change what was checked.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may itself change errno.
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

bool IsSomethingElse(const fs::path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

void ReportNotRegular(TMessages& messages, const fs::path& path) {
    messages.ErrorBox(path.string(), " is not a regular file.");
}

// The link is followed only as the kernel's protected_symlinks would: when it
// does not lie in a sticky, world-writable directory, or belongs to the
// caller or to the directory's owner.
bool MayFollow(const struct stat& link, const fs::path& directory) {
    struct stat dir;
    if (::stat(directory.c_str(), &dir) != 0) return false;
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == dir.st_uid;
}

constexpr int kMaxLinks = 40;  // as the kernel's ELOOP limit

void ReportRefusedLink(TMessages& messages, const fs::path& link) {
    messages.ErrorBox(link.string(), " is another user's link in a shared directory; it is not followed.");
}

// Walks directory from the root (or the current directory) one component at
// a time, as the kernel resolves it, and applies MayFollow to every link on
// the way, also those inside the links' targets. False after a message for a
// link that may not be followed; a missing component or an unreadable link
// ends the walk, which the write that follows then reports.
bool DirectoryLinksMayBeFollowed(TMessages& messages, const fs::path& directory) {
    std::error_code ec;
    const fs::path start = directory.is_absolute() ? directory.root_path() : fs::current_path(ec);
    if (ec) return true;
    const fs::path parts = directory.relative_path();
    std::vector<fs::path> left(parts.begin(), parts.end());
    std::reverse(left.begin(), left.end());  // the next component last
    fs::path done = start;
    for (int links = 0; !left.empty();) {
        const fs::path part = left.back();
        left.pop_back();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            done = done.parent_path();
            continue;
        }
        const fs::path next = done / part;
        struct stat st;
        if (::lstat(next.c_str(), &st) != 0) return true;
        if (!S_ISLNK(st.st_mode)) {
            done = next;
            continue;
        }
        if (!MayFollow(st, done)) {
            ReportRefusedLink(messages, next);
            return false;
        }
        const fs::path target = fs::read_symlink(next, ec);
        if (ec || ++links > kMaxLinks) return true;
        if (target.is_absolute()) done = target.root_path();
        const fs::path relative = target.relative_path();
        for (auto it = relative.end(); it != relative.begin();) left.push_back(*--it);
    }
    return true;
}

}  // namespace

void ReportOpenFailure(TMessages& messages, const fs::path& path, const std::string& text, const std::string& detail) {
    if (IsSomethingElse(path)) ReportNotRegular(messages, path);
    else messages.ErrorBox(text, detail);
}

fs::path ResolveOutputFile(TMessages& messages, const fs::path& path) {
    fs::path file = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st;
        const bool found = ::lstat(file.c_str(), &st) == 0;
        if (!found && errno != ENOENT) break;
        if (!found || S_ISREG(st.st_mode)) {
            // A new file or a file: the directories on the way count as well.
            if (!DirectoryLinksMayBeFollowed(messages, file.has_parent_path() ? file.parent_path() : fs::path(".")))
                return {};
            return file;
        }
        if (!S_ISLNK(st.st_mode)) {
            ReportNotRegular(messages, file);
            return {};
        }
        const fs::path directory = file.has_parent_path() ? file.parent_path() : fs::path(".");
        if (!DirectoryLinksMayBeFollowed(messages, directory)) return {};
        if (!MayFollow(st, directory)) {
            ReportRefusedLink(messages, file);
            return {};
        }
        std::error_code ec;
        const fs::path target = fs::read_symlink(file, ec);
        if (ec) break;
        file = target.is_absolute() ? target : directory / target;
    }
    messages.ErrorBox("Cannot write to ", path.string());
    return {};
}

bool OverwritesSource(TMessages& messages, const fs::path& target, std::initializer_list<fs::path> sources) {
    for (const fs::path& source : sources) {
        if (!source.empty() && SameFile(target, source)) {
            messages.ErrorBox("Cannot overwrite the source file", "");
            return true;
        }
    }
    return false;
}
