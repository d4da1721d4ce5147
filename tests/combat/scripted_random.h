// Drives the game's generator from a test: each Random(n) takes the next
// scripted value and records n, so a test fixes every draw of a fight and
// checks the ranges the code asked for.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "records/game.h"

namespace scripted {

inline std::deque<int32_t> values;  // the draws still to come
inline std::vector<int32_t> asked;  // the n of every Random(n) so far

// Random(n) of the script: the next value (0 once the script is used up),
// kept inside 0..n-1 as the real generator would be.
inline int32_t Next(int32_t n) {
  asked.push_back(n);
  int32_t v = 0;
  if (!values.empty()) {
    v = values.front();
    values.pop_front();
  }
  if (n <= 0) return 0;
  EXPECT_GE(v, 0) << "scripted draw below 0 for Random(" << n << ")";
  EXPECT_LT(v, n) << "scripted draw out of range for Random(" << n << ")";
  return v;
}

// Installs the script for the life of the object.
struct Script {
  explicit Script(std::initializer_list<int32_t> draws = {}) {
    values.assign(draws);
    asked.clear();
    random_hook = Next;
  }
  ~Script() {
    random_hook = nullptr;
    values.clear();
  }
  void Then(std::initializer_list<int32_t> draws) { values.insert(values.end(), draws); }
};

}  // namespace scripted
