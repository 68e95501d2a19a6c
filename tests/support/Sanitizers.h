#pragma once

// Whether the tests run under AddressSanitizer or ThreadSanitizer: freed memory then stays in
// quarantine, blocks carry red zones or shadow memory, so a process's peak RSS says nothing of what
// the code under test holds.

namespace orv::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace orv::test
