#pragma once
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "effect_host/link/plugin_info.h"

// The program's side of one effect host process (tamsora-effect-host serve),
// started for an effect and stopped when its owner is done with it (a
// plug-in's host may be kept for the next run of that plug-in). Whatever the
// module or plug-in inside does (crash, abort, exit, loop), the program only
// sees the host stop, and says so.
class TAppContext;

class TEffectHost {
public:
    explicit TEffectHost(TAppContext& services) : services_(services) {}
    ~TEffectHost();
    TEffectHost(const TEffectHost&) = delete;
    TEffectHost& operator=(const TEffectHost&) = delete;

    // False, after "Cannot start the effect host program " and its path (or
    // "Cannot find …"), when it cannot be started.
    bool Start();

    // A shared block of at least bytes, mapped here and in the host; null
    // when it cannot be had or the host stopped.
    uint8_t* Share(uint64_t bytes, int16_t takeNumber);

    // Sends one request and waits for its reply, letting the program's
    // events through with PumpOne(takeNumber) meanwhile. False when the host
    // stopped before it answered: StopReason says how; a halt requested for
    // the take stops it at once, and so does the end of limitSeconds (when
    // above 0) without an answer.
    bool Call(uint32_t request, const std::vector<uint8_t>& payload, std::vector<uint8_t>& reply,
              int16_t takeNumber, double limitSeconds = 0);

    // "crashed (signal 11)", "exited (status 0)", "was halted", "stopped
    // answering" or "gave no answer within 30 s"; empty while it runs.
    const std::string& StopReason() const { return reason_; }
    // False once the host has ended, even between calls (then StopReason
    // says how).
    bool Running();
    bool Halted() const { return halted_; }

    // Ends the host: the connection closed, a while to finish, then killed.
    void Stop();
    // Kills a host whose answer made no sense; it then "stopped answering".
    void Abandon() { Reap(true); }

private:
    TAppContext& services_;
    // Waits for the stopped (or killed) host and notes how it ended.
    void Reap(bool kill);
    // Kills a host that let limitSeconds pass without an answer.
    void GiveUp(double limitSeconds);

    pid_t pid_ = -1;
    int socket_ = -1;
    int sharedFd_ = -1;
    uint8_t* shared_ = nullptr;
    uint64_t sharedBytes_ = 0;
    std::string reason_;
    bool halted_ = false;
};

// The host program: beside the running program, in the libexec directory of
// its installation, or where the build tree made it; empty when none exists.
std::filesystem::path EffectHostProgram();

// The output of "tamsora-effect-host scan", the list of every plug-in; false
// (with why in error) when the scan could not run or did not finish. While it
// runs, its process id is in running (if given), for a caller that may have
// to end it; -1 after.
bool RunPluginScan(std::string& text, std::string& error, std::atomic<pid_t>* running = nullptr);

// The one plug-in with this id (LV2 URI or LADSPA label), looked up by the
// host without a scan of everything, once per id and program run; false,
// with why in error, when none has it or the host cannot tell.
bool DescribePlugin(const std::string& id, TPluginInfo& out, std::string& error);
