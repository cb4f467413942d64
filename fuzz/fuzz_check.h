#pragma once

#include <cstdio>
#include <cstdlib>

// A broken invariant ends the run like a sanitizer report does, so that the
// fuzzer keeps the input that caused it.
#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)
