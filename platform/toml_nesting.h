// How deep the arrays and inline tables of a TOML text nest. toml11 reads
// them by recursion, a few stack frames a level, so a source of some
// thousands of "[" ends the program with a stack overflow before it can
// report anything. No game or league source nests more than a few levels:
// every TOML text from outside passes this check (after the UTF-8 check)
// before toml11 sees it. A pure function, below every layer that parses
// TOML, so the data tools and league.toml share one rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kMaxTomlNesting = 32;

// Where the nesting goes too deep: the bracket or brace that opens level
// kMaxTomlNesting + 1. Lines count from 1 at each LF; column counts the
// characters of that line before it, from 1, as the UTF-8 check does.
struct TomlNestingFault {
  int64_t line = 0;  // 64 bits, as the UTF-8 check's
  int64_t column = 0;
};

// True when no array, inline table or table header in the text opens more
// than kMaxTomlNesting levels; false with the first fault otherwise. Text in
// strings (basic, literal, multi-line) and in comments does not count.
bool TomlNestingWithin(std::string_view text, TomlNestingFault* fault = nullptr);

// "arrays or inline tables nested deeper than 32", the words that follow
// "file:LINE:COLUMN: " in a refusal.
std::string TomlNestingFaultText();

// toml11 takes time growing with the square of a dotted key's parts (a
// key of some thousands of "a." parts takes seconds). No game or league
// source uses more than a few: a key or table header of more parts than
// this is refused as deep nesting is.
constexpr int kMaxTomlKeyParts = 8;
// True when no dotted key (bare or quoted parts joined by dots) has more
// than kMaxTomlKeyParts parts; false with where the longest one begins.
bool TomlDottedKeysWithin(std::string_view text, TomlNestingFault* fault = nullptr);
// "a dotted key of more than 8 parts".
std::string TomlDottedKeyFaultText();
