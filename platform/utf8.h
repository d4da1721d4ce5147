// UTF-8 as RFC 3629 defines it: the check every text from outside passes
// before a parser sees it. A pure function, below every game layer, so the
// data tools and the league's packet reader share one rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The well-formed UTF-8 character at text[pos]: returns its length in bytes
// (1 to 4) and sets code_point, or returns 0 when the bytes there are not a
// whole character (a stray continuation byte, a lead byte C0h, C1h or F5h-FFh,
// an overlong form, a surrogate, a code point above 10FFFFh, or a sequence
// cut short).
size_t ReadUtf8Character(std::string_view text, size_t pos, char32_t& code_point);

// Where a text stops being UTF-8. Lines are counted at each LF from 1;
// column counts the characters of that line before the bad byte, from 1, so
// an editor's "column" lands on it; offset is the bad byte's offset in the
// whole text.
// Both count in 64 bits: a line of more than 2^31 characters is counted
// right, not wrapped round.
struct Utf8Fault {
  int64_t line = 0;
  int64_t column = 0;
  size_t offset = 0;
  unsigned char byte = 0;
};

// True when the whole text is UTF-8; otherwise false with the first fault.
bool IsValidUtf8(std::string_view text, Utf8Fault* fault = nullptr);

// "not valid UTF-8 (byte E9h; columns count characters)", the words that
// follow "file:LINE:COLUMN: " in a refusal.
std::string Utf8FaultText(const Utf8Fault& fault);
