// SPDX-License-Identifier: GPL-3.0-or-later
// Appends curve after curve to a file until it is killed; used by the crash-safety test.
#include <cstdio>
#include <cstdlib>

#include "files/crash_curve.h"
#include "files/volt_append.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: files_append_child FILE FIRST-INDEX\n");
        return 2;
    }
    for (int i = std::atoi(argv[2]);; ++i) {
        auto curve = quorvel::test::CrashCurve(i);
        quorvel::Curve* list[] = {curve.get()};
        if (quorvel::AppendVoltCurves(argv[1], list).code != quorvel::append_code::Ok) return 1;
    }
}
