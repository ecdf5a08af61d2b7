#include "effect_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <map>
#include <thread>

#include "core/app_context.h"
#include "effect_host/link/host_messages.h"
#include "effect_host/link/host_wire.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr char kHostName[] = "tamsora-effect-host";
// How long a host may take to answer once it said it would, and to end after
// its connection closed.
constexpr int kReplySeconds = 10;
constexpr auto kExitGrace = std::chrono::seconds(2);
// The longest wait between two pumps while the host works.
constexpr int kPumpMilliseconds = 15;

// A descriptor moved to 10 or above, so that placing the host's 3 and 4
// cannot overwrite one of them.
int Above(int fd) {
    // Passes a failure on, so a caller can create several descriptors and test them together.
    if (fd < 0) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    // The old descriptor is closed even when the duplication failed, so -1 leaves the caller
    // nothing to clean up.
    return moved;
}

// Starts the host with the arguments; its stdin is /dev/null, fd targets map
// descriptors of this process onto the host's. -1 when it cannot be started.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::pair<int, int>>& fds) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    int highest = STDERR_FILENO;
    for (const auto& [from, to] : fds) {
        // The copy made by dup2 lacks the close-on-exec flag and so survives into the host, while
        // the descriptor it came from does not.
        posix_spawn_file_actions_adddup2(&actions, from, to);
        highest = std::max(highest, to);
    }
    // Comes after the dup2 actions, which run in order and still need their sources. With targets
    // 3 and 4 closing starts at 5; with standard output alone it starts at 3.
    posix_spawn_file_actions_addclosefrom_np(&actions, highest + 1);
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the call.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns its error number directly instead of setting errno.
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Decodes a waitpid status, which packs a signal or an exit code: death by signal 11 gives
// "crashed (signal 11)".
std::string EndText(int status) {
    if (WIFSIGNALED(status)) return "crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    return "exited (status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
}

// The status of the ended child; SIGKILL when it is still there after the grace time.
int WaitEnd(pid_t pid, bool kill) {
    if (kill) ::kill(pid, SIGKILL);
    int status = 0;
    // Polls every 5 ms up to the deadline, because waitpid itself has no timeout.
    const auto deadline = std::chrono::steady_clock::now() + kExitGrace;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // An error other than an interruption means there is no such child to wait for; status is
        // then still 0.
        if (done == pid || (done < 0 && errno != EINTR)) return status;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    // This wait may block: SIGKILL cannot be caught or ignored. An interrupted wait is simply
    // repeated.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// X_OK also holds for a directory that may be searched, hence the second test.
bool Executable(const fs::path& path) { return ::access(path.c_str(), X_OK) == 0 && !fs::is_directory(path); }

}  // namespace

fs::path EffectHostProgram() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    std::vector<fs::path> candidates;
    // Without the program's own path, the build tree's host is the one candidate left. Otherwise
    // the order matters: the first executable wins, so a host beside the program goes before an
    // installed one.
    if (!ec) {
        candidates.push_back(exe.parent_path() / kHostName);
        candidates.push_back(exe.parent_path().parent_path() / TAMSORA_LIBEXEC_DIR / "tamsora" / kHostName);
    }
    candidates.push_back(TAMSORA_BUILD_EFFECT_HOST);
    for (const fs::path& candidate : candidates)
        if (Executable(candidate)) return candidate;
    return {};
}

TEffectHost::~TEffectHost() { Stop(); }

bool TEffectHost::Start() {
    const fs::path program = EffectHostProgram();
    if (program.empty()) {
        services_.ErrorBox("Cannot find the effect host program ", kHostName);
        return false;
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        services_.ErrorBox("Cannot start the effect host program ", program.string());
        return false;
    }
    socket_ = Above(pair[0]);
    const int hostEnd = Above(pair[1]);
    sharedFd_ = Above(::memfd_create("tamsora-effect-block", MFD_CLOEXEC));
    if (socket_ >= 0 && hostEnd >= 0 && sharedFd_ >= 0)
        pid_ = Spawn({program.string(), "serve", std::to_string(::getpid())},
                     {{hostEnd, kHostSocketFd}, {sharedFd_, kHostSharedFd}});
    if (hostEnd >= 0) ::close(hostEnd);
    if (pid_ < 0) {
        Stop();
        services_.ErrorBox("Cannot start the effect host program ", program.string());
        return false;
    }
    // A host that said it would answer and then stalls halfway counts as stopped.
    const timeval limit{kReplySeconds, 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return true;
}

uint8_t* TEffectHost::Share(uint64_t bytes, int16_t takeNumber) {
    // The block grows but does not shrink, so a smaller request reuses the mapping. A larger one
    // unmaps it, and pointers from earlier calls become invalid.
    if (bytes <= sharedBytes_) return shared_;
    if (shared_) ::munmap(shared_, sharedBytes_);
    shared_ = nullptr;
    sharedBytes_ = 0;
    if (sharedFd_ < 0 || ::ftruncate(sharedFd_, off_t(bytes)) != 0) return nullptr;
    void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, sharedFd_, 0);
    if (at == MAP_FAILED) return nullptr;
    shared_ = static_cast<uint8_t*>(at);
    sharedBytes_ = bytes;
    std::vector<uint8_t> reply;
    // The host has a mapping of its own and must renew it at the new size before the caller gets
    // the pointer.
    if (!Call(kMapShared, TWireWriter().U64(bytes).Data(), reply, takeNumber)) return nullptr;
    TWireReader answer(reply);
    uint32_t mapped = 0;
    return answer.U32(mapped) && mapped ? shared_ : nullptr;
}

bool TEffectHost::Call(uint32_t request, const std::vector<uint8_t>& payload, std::vector<uint8_t>& reply,
                       int16_t takeNumber, double limitSeconds) {
    if (pid_ < 0) return false;
    if (!SendWireMessage(socket_, request, payload)) {
        Reap(false);
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::duration<double>(limitSeconds);
    for (;;) {
        pollfd fd{socket_, POLLIN, 0};
        const int ready = ::poll(&fd, 1, kPumpMilliseconds);
        if (ready > 0) break;
        if (ready < 0 && errno != EINTR) {
            Reap(true);
            return false;
        }
        if (limitSeconds > 0 && std::chrono::steady_clock::now() - start >= limit) {
            GiveUp(limitSeconds);
            return false;
        }
        if (services_.PumpOne(takeNumber)) {
            halted_ = true;
            Reap(true);
            return false;
        }
    }
    TWireMessage message;
    if (!ReceiveWireMessage(socket_, message) || message.type != kHostReply) {
        Reap(false);
        return false;
    }
    reply = std::move(message.payload);
    return true;
}

bool TEffectHost::Running() {
    if (pid_ < 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    pid_ = -1;
    reason_ = EndText(status);
    return false;
}

// Ends just the process; the socket and the shared block stay until Stop, so a pointer from Share
// remains readable here.
void TEffectHost::Reap(bool kill) {
    if (pid_ < 0) return;
    const int status = WaitEnd(pid_, kill);
    pid_ = -1;
    if (halted_) reason_ = "was halted";
    else if (kill) reason_ = "stopped answering";
    else reason_ = EndText(status);
    // A host that closed its connection but ran on was killed after the grace time.
    if (!halted_ && !kill && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) reason_ = "stopped answering";
}

void TEffectHost::GiveUp(double limitSeconds) {
    Reap(true);
    char seconds[32];
    const auto end = std::to_chars(seconds, seconds + sizeof seconds, limitSeconds, std::chars_format::general, 6);
    reason_ = "gave no answer within " + std::string(seconds, end.ptr) + " s";
}

void TEffectHost::Stop() {
    // Closed first, as the host's signal to finish; waiting before that would use up the grace
    // time.
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    // Leaves reason_ alone, so StopReason still tells of an earlier failure. Resetting each handle
    // lets the destructor call Stop again.
    if (pid_ >= 0) WaitEnd(pid_, false);
    pid_ = -1;
    if (shared_) ::munmap(shared_, sharedBytes_);
    shared_ = nullptr;
    sharedBytes_ = 0;
    if (sharedFd_ >= 0) ::close(sharedFd_);
    sharedFd_ = -1;
}

namespace {

// "tamsora-effect-host" with the arguments after the parent's id, its stdout read whole.
bool RunHostListing(const std::vector<std::string>& arguments, std::string& text, std::string& error,
                    std::atomic<pid_t>* running) {
    const fs::path program = EffectHostProgram();
    if (program.empty()) {
        error = std::string("cannot find the effect host program ") + kHostName;
        return false;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = "cannot start " + program.string();
        return false;
    }
    const int readEnd = Above(pipeFds[0]);
    const int writeEnd = Above(pipeFds[1]);
    // arguments must not be empty: its first entry is the command and goes before the process id,
    // the others after it, as in "describe", id of this process, plug-in id.
    std::vector<std::string> argv{program.string(), arguments[0], std::to_string(::getpid())};
    argv.insert(argv.end(), arguments.begin() + 1, arguments.end());
    // The write end is closed here right after the spawn; otherwise the read loop would wait for
    // ever, as the pipe would still have a writer.
    const pid_t pid = Spawn(argv, {{writeEnd, STDOUT_FILENO}});
    ::close(writeEnd);
    if (pid < 0) {
        ::close(readEnd);
        error = "cannot start " + program.string();
        return false;
    }
    if (running) *running = pid;
    text.clear();
    char buffer[65536];
    // Reads to the end before waiting for the child: a pipe holds a limited amount, and a host
    // with a long list would block on writing while this side waited for its exit.
    for (;;) {
        const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    ::close(readEnd);
    int status = 0;
    // Withdrawn before the reap: after it the id could name another process.
    if (running) *running = -1;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Output counts just with exit status 0; after a failure text may hold part of a list.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = "the plug-in scan " + EndText(status);
    return false;
}

}  // namespace

// Blocks the calling thread without pumping events. A caller that kills the process in running
// gets false and "the plug-in scan crashed (signal 9)".
bool RunPluginScan(std::string& text, std::string& error, std::atomic<pid_t>* running) {
    return RunHostListing({"scan"}, text, error, running);
}

bool DescribePlugin(const std::string& id, TPluginInfo& out, std::string& error) {
    // The plug-ins described before: the next command of a script with the
    // same plug-in starts no host to find it again.
    static std::map<std::string, TPluginInfo> described;
    if (const auto known = described.find(id); known != described.end()) {
        out = known->second;
        return true;
    }
    std::string text;
    std::vector<TPluginInfo> found;
    if (!RunHostListing({"describe", id}, text, error, nullptr)) return false;
    if (!ReadPluginList(text, found)) {
        error = "the effect host gave no plug-in list";
        return false;
    }
    for (TPluginInfo& plugin : found) {
        if (plugin.id != id) continue;
        out = described[id] = std::move(plugin);
        return true;
    }
    error = "no plug-in has the id \"" + id + "\" (tamsora-cli plugins lists them)";
    return false;
}
