// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Marks a hot numeric kernel for a second build with AVX2 next to the baseline one; the
// loader picks the one the processor runs, so the program still starts on any x86-64 while
// newer processors get wider vectors. Neither build contracts into fused multiply-adds nor
// reorders sums (ISO mode keeps -ffp-contract=off), so both give identical results.
#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(QUORVEL_NO_VECTOR_CLONES)
#define QUORVEL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUORVEL_VECTOR_CLONES
#endif
