/*
 * Reads the wall and monotonic clocks and scales waits by two separate factors. Each factor is a
 * function-local static, filled from its environment variable on first use; the setters write
 * through the returned reference, so later waits use the new value.
 */
#include "platform/clock.h"

#include <time.h>

#include <cmath>
#include <cstdlib>

LocalTime (*clock_hook)() = nullptr;

LocalTime NowLocal() {
  if (clock_hook) return clock_hook();
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm parts;
  localtime_r(&now.tv_sec, &parts);
  LocalTime t;
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  t.millisecond = static_cast<int>(now.tv_nsec / 1000000);
  return t;
}

int64_t MonotonicMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

double ParsePauseScale(const char* text) {
  if (text == nullptr || *text == '\0') return 1.0;
  char* end = nullptr;
  double scale = std::strtod(text, &end);
  // Trailing characters reject the whole text: "0.5x" gives 1, not 0.5. strtod also accepts "inf"
  // and "nan", hence isfinite.
  if (*end != '\0' || !std::isfinite(scale) || scale < 0) return 1.0;
  return scale;
}

namespace {

double& PauseScale() {
  static double scale = ParsePauseScale(std::getenv("ZELVINA_PAUSE_SCALE"));
  return scale;
}

double& AnswerScale() {
  static double scale = ParsePauseScale(std::getenv("ZELVINA_ANSWER_SCALE"));
  return scale;
}

// Milliseconds times a scale, rounded, at most a day.
int Scaled(int milliseconds, double scale) {
  double scaled = milliseconds * scale;
  if (scaled <= 0) return 0;
  // The cap is tested on the double, so a huge scale can't overflow the int. 25 ms at 0.5 is 12.5,
  // rounded to 13.
  return scaled >= 86400000.0 ? 86400000 : static_cast<int>(std::lround(scaled));
}

}  // namespace

int PauseMs(int milliseconds) { return Scaled(milliseconds, PauseScale()); }

// NaN fails the comparison too, and becomes 1.
void SetPauseScale(double scale) { PauseScale() = scale >= 0 ? scale : 1.0; }

int AnswerWaitMs(int milliseconds) { return Scaled(milliseconds, AnswerScale()); }

void SetAnswerScale(double scale) { AnswerScale() = scale >= 0 ? scale : 1.0; }
