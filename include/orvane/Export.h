#pragma once

// Marks what the engine library exports to its callers. Everything else in the
// library is hidden.
#if defined(__GNUC__) || defined(__clang__)
#define ORVANE_API __attribute__((visibility("default")))
#else
#define ORVANE_API
#endif
