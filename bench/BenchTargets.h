#pragma once
// The targets of one benchmark run. Each figure is printed beside its target and marked
// "MISSED" when it falls outside it; the run exits non-zero when any target was missed, so a
// script (or a person) running the benchmarks sees a regression without reading the figures.
#include <cstdio>

class TBenchTargets {
public:
    // "  <what>: <value> (target at most <limit>)"
    bool AtMost(const char* what, double value, double limit) {
        return Report(what, value, "at most", limit, value <= limit);
    }
    // "  <what>: <value> (target at least <limit>)"
    bool AtLeast(const char* what, double value, double limit) {
        return Report(what, value, "at least", limit, value >= limit);
    }
    // A condition without a figure: the run failed or lost something.
    bool Holds(const char* what, bool ok) {
        std::printf("  %s: %s\n", what, ok ? "yes" : "no  MISSED");
        return Count(ok);
    }

    int Missed() const { return FMissed; }
    // The process exit code: 0 when every target was met, 1 otherwise (with a closing line).
    int ExitCode() const {
        if (FMissed > 0)
            std::printf("%d target(s) missed\n", FMissed);
        return FMissed > 0 ? 1 : 0;
    }

private:
    bool Report(const char* what, double value, const char* bound, double limit, bool ok) {
        std::printf("  %s: %.3f (target %s %.3f)%s\n", what, value, bound, limit, ok ? "" : "  MISSED");
        return Count(ok);
    }
    bool Count(bool ok) {
        if (!ok)
            ++FMissed;
        std::fflush(stdout);
        return ok;
    }

    int FMissed = 0;
};
