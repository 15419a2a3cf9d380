// SPDX-License-Identifier: GPL-3.0-or-later
// Appends curve after curve to a file: until it is killed (the crash-safety test), or COUNT
// curves (the concurrent-writers test), exiting 1 at the first append that fails. With COUNT
// it pauses a millisecond between appends, as a program does between two saves: a writer that
// relocks at once, for ever, could keep another one waiting past its bound.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "files/crash_curve.h"
#include "files/volt_append.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: files_append_child FILE FIRST-INDEX [COUNT]\n");
        return 2;
    }
    const int first = std::atoi(argv[2]);
    const int count = argc == 4 ? std::atoi(argv[3]) : -1;
    for (int i = first; count < 0 || i < first + count; ++i) {
        auto curve = quorvel::test::CrashCurve(i);
        quorvel::Curve* list[] = {curve.get()};
        const int code = quorvel::AppendVoltCurves(argv[1], list).code;
        if (code != quorvel::append_code::Ok) {
            std::fprintf(stderr, "append of curve %d failed with code %d\n", i, code);
            return 1;
        }
        if (count >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}
