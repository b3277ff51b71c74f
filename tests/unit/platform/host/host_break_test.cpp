// host_break_test.cpp: SIGINT plays Ctrl-Break on the host: held, it is remembered
// and told once; not held, it ends the program with exit code 0 and leaves the
// terminal as it found it, even in the middle of a raw key read.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/host/host_setup.h"
#include "platform/platform.h"

namespace {

int ExitCodeOf(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In a child: a break while held is told once by DosTakeBreak, then no more; the
// held break does not end the program; after the hold, a break ends it with 0.
// Each step that goes wrong ends the child with its own code.
TEST(HostBreakTest, HeldBreakIsToldOnceAndAFreeOneEndsTheProgram) {
    pid_t child = fork();
    if (child == 0) {
        HostCatchBreak();
        DosHoldBreak(true);
        if (DosTakeBreak()) _exit(10);  // none came yet
        raise(SIGINT);
        if (!DosTakeBreak()) _exit(11);
        if (DosTakeBreak()) _exit(12);  // told only once
        DosHoldBreak(false);
        raise(SIGINT);
        _exit(13);  // the free break should have ended the program
    }
    EXPECT_EQ(ExitCodeOf(child), 0);
}

// A break that comes while a key is read in raw mode from a terminal ends the
// program with 0, and the terminal reads lines with echo again afterwards.
TEST(HostBreakTest, BreakDuringAKeyReadRestoresTheTerminal) {
    int terminal;
    pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        HostCatchBreak();
        DosReadKey();
        _exit(13);
    }
    // Wait until the child has put the terminal in raw mode, then break.
    struct termios mode;
    for (int i = 0; i < 500; i++) {
        tcgetattr(terminal, &mode);
        if (!(mode.c_lflag & ICANON)) break;
        usleep(2000);
    }
    ASSERT_FALSE(mode.c_lflag & ICANON) << "the key read never set raw mode";
    kill(child, SIGINT);
    EXPECT_EQ(ExitCodeOf(child), 0);
    ASSERT_EQ(tcgetattr(terminal, &mode), 0);
    EXPECT_TRUE(mode.c_lflag & ICANON);
    EXPECT_TRUE(mode.c_lflag & ECHO);
    EXPECT_TRUE(mode.c_lflag & ISIG);
    close(terminal);
}

}  // namespace
