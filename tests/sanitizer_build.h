// Whether the tests (and the game they run) are built with the address
// sanitizer, as `make check` builds them. Its allocator reports a failed
// allocation itself, and it reserves terabytes of address space, so tests
// of allocation failures and address-space limits skip under it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
inline constexpr bool kSanitizedBuild = __has_feature(address_sanitizer);
#else
inline constexpr bool kSanitizedBuild = false;
#endif
