#pragma once

#include <cstdio>
#include <cstdlib>

/// A broken rule: says which and where, then aborts, so libFuzzer keeps the
/// input that broke it as a crash.
#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "%s:%d: rule broken: %s\n", __FILE__, __LINE__, #cond);                               \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)
