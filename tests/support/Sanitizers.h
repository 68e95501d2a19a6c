#pragma once

// Whether the tests run under AddressSanitizer: freed memory then stays in quarantine and every
// block carries red zones, so a process's peak RSS says nothing of what the code under test holds.

namespace orv::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace orv::test
