// The local wall clock. Unit tests move it through clock_hook; end-to-end
// tests move the real binary's clock with libfaketime.
#pragma once

#include <cstdint>

struct LocalTime {
  int year = 0, month = 0, day = 0;      // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;
};

LocalTime NowLocal();
// When set, NowLocal returns what it returns instead of the system clock.
extern LocalTime (*clock_hook)();

// Monotonic milliseconds, for delays and poll timeouts.
int64_t MonotonicMs();
