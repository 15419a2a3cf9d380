// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a .volt file on disk: loading it, every curve and one by place, reads the same
// curves and stops at the same record as reading the file's bytes in memory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/curve_store.h"
#include "files/curve_file_loader.h"
#include "files/volt_file.h"

namespace {

using namespace quorvel;

// One file for the whole run, removed when the run ends.
struct TempFile {
    std::string path = "/tmp/fuzz_volt_load_" + std::to_string(::getpid()) + ".volt";
    ~TempFile() { std::remove(path.c_str()); }
};

const std::string& FilePath() {
    static const TempFile file;
    return file.path;
}

// Values compared by their bits, so that a NaN read from the file equals itself.
template <typename T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The curves made by reading entries [from, to) of the bytes in memory, stopping at a failure.
int CurvesInMemory(std::span<const uint8_t> file, int from, int to, CurveStore& store) {
    const FileIndex index = ReadVoltIndex(file);
    int made = 0;
    for (int k = from; k < to; ++k) {
        if (ReadVoltEntry(file, index, k, FilePath(), store).code <= 0) break;
        ++made;
    }
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* out = std::fopen(FilePath().c_str(), "wb");
    if (out == nullptr) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    const std::span<const uint8_t> file(data, size);
    const int32_t count = ReadVoltIndex(file).fileCurveCount;
    for (const int selection : {0, 2}) {
        CurveStore loaded;
        const LoadResult result = LoadCurveFile(FilePath(), selection, CurveFileKind::Volt, loaded);
        if (size < 4 || count <= 0) {
            if (loaded.Count() != 0) __builtin_trap();
            continue;
        }
        CurveStore reference;
        const int made = selection == 0 ? CurvesInMemory(file, 0, count, reference)
                                        : CurvesInMemory(file, selection - 1, selection, reference);
        if (result.curvesMade != made || loaded.Count() != reference.Count()) __builtin_trap();
        for (int k = 0; k < loaded.Count(); ++k) {
            const Curve& a = *loaded.At(k);
            const Curve& b = *reference.At(k);
            if (a.GetName() != b.GetName() || a.Params() != b.Params() ||
                !SameBits(a.CopyCurrents(), b.CopyCurrents()) ||
                !SameBits(a.CopyPotentials(), b.CopyPotentials()) ||
                !SameBits(a.CopyTimes(), b.CopyTimes()) || !SameBits(a.CopyRaw(), b.CopyRaw()) ||
                a.Capacity() != b.Capacity())
                __builtin_trap();
        }
    }
    return 0;
}
