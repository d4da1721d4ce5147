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

// The game's own fixed pauses (the beat after the news, the farewell's
// dots) last their milliseconds times the pause scale. It is 1 unless
// ZELVINA_PAUSE_SCALE holds a decimal number of 0 or more (read at the
// first pause), or a test set it: the end-to-end tests run a visit at 0, so
// they wait on no pause but those they are about.
int PauseMs(int milliseconds);
void SetPauseScale(double scale);
// The longest wait for the caller's terminal to answer the door's
// questions (the character-set probe, which a silent line never answers)
// is its milliseconds times the answer scale, from ZELVINA_ANSWER_SCALE
// alike. It is apart from the pauses: a test of a terminal that answers
// keeps the wait and runs the pauses at 0.
int AnswerWaitMs(int milliseconds);
void SetAnswerScale(double scale);
// The scale a ZELVINA_PAUSE_SCALE or ZELVINA_ANSWER_SCALE text names: 1
// when it is missing, empty, not wholly a decimal number, or negative.
double ParsePauseScale(const char* text);
