/*
 * Checks that files registered for removal go when a signal ends the program. A forked child
 * registers them and raises the signal, since the signal ends the process; the parent then looks
 * at the exit status and the directory.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "core/termination_cleanup.h"
#include "test_support.h"

namespace {

// In a child: the files registered when the signal comes go, the one whose
// registration ended stays, and the child ends with 128 + the signal.
TEST(TerminationCleanup, ASignalRemovesTheRegisteredFilesAndEndsTheProgram) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        TTempDir dir;
        for (const char* name : {"take", "undo", "kept", "undo7-1.tmp", "undo7-12.tmp", "undo7-13.tmp"})
            WriteFileBytes(dir / name, {1});
        const pid_t child = ::fork();
        if (child == 0) {
            RemoveFilesOnTermination();
            TRemovedOnTermination take(dir / "take"), undo, history;
            undo.Set(dir / "undo");
            // A history's files 1 … 12.
            history.SetNumbered(dir / "undo7-", 13);
            { TRemovedOnTermination kept(dir / "kept"); }
            ::raise(signal);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The handler ends the child by an exit, not by the signal's default action, so an exit
        // status exists: 128 + 15 = 143 for SIGTERM. A status of 0 would mean that raise came
        // back.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_FALSE(std::filesystem::exists(dir / "take"));
        EXPECT_FALSE(std::filesystem::exists(dir / "undo"));
        EXPECT_TRUE(std::filesystem::exists(dir / "kept"));
        EXPECT_FALSE(std::filesystem::exists(dir / "undo7-1.tmp"));
        EXPECT_FALSE(std::filesystem::exists(dir / "undo7-12.tmp"));
        EXPECT_TRUE(std::filesystem::exists(dir / "undo7-13.tmp"));
    }
}

}  // namespace
