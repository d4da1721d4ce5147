// How deep the arrays and inline tables of a TOML text nest. toml11 reads
// them by recursion, a few stack frames a level, so a source of some
// thousands of "[" ends the program with a stack overflow before it can
// report anything. No game or league source nests more than a few levels:
// every TOML text from outside passes this check (after the UTF-8 check)
// before toml11 sees it. A pure function, below every layer that parses
// TOML, so the data tools and league.toml share one rule.
#pragma once

#include <string>
#include <string_view>

constexpr int kMaxTomlNesting = 32;

// Where the nesting goes too deep: the bracket or brace that opens level
// kMaxTomlNesting + 1. Lines count from 1 at each LF; column counts the
// characters of that line before it, from 1, as the UTF-8 check does.
struct TomlNestingFault {
  int line = 0;
  int column = 0;
};

// True when no array, inline table or table header in the text opens more
// than kMaxTomlNesting levels; false with the first fault otherwise. Text in
// strings (basic, literal, multi-line) and in comments does not count.
bool TomlNestingWithin(std::string_view text, TomlNestingFault* fault = nullptr);

// "arrays or inline tables nested deeper than 32", the words that follow
// "file:LINE:COLUMN: " in a refusal.
std::string TomlNestingFaultText();
