// host_refusal.cpp: the host edition's refusal lines and their exit codes.
#include "platform/host/host_refusal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/host/host_console.h"

static std::string RefusingName = "qorval";
static HostRefusal Kept;

void SetRefusingName(const std::string& name) { RefusingName = name; }

static void WriteRefusal(const HostRefusal& refusal) {
    FlushConsoleOutput();
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", RefusingName.c_str(), refusal.Text.c_str());
    if (refusal.Code == ExitUsage)
        std::fprintf(stderr, "Try '%s --help' for more information.\n", RefusingName.c_str());
}

void RefuseRun(const HostRefusal& refusal) {
    WriteRefusal(refusal);
    std::exit(refusal.Code);
}

void RefuseAtEnd(const HostRefusal& refusal) {
    if (!Kept.Code) Kept = refusal;
}

void EndWithRefusalKept() {
    if (!Kept.Code) return;
    WriteRefusal(Kept);
    std::exit(Kept.Code);
}
