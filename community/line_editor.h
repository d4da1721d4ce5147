// The mail line editor: one line at a time, with the last word carried to
// the next line when a line fills up.
#pragma once

#include <string>

#include "community/mail.h"

// A line ends by itself at this length.
constexpr int kMailLineLength = 73;
// The last space must stand after this column for its word to move on.
constexpr int kMailWrapColumn = 60;
constexpr int kMailLines = 15;

struct LineBreak {
  std::string line;   // what stays on this line
  std::string carry;  // what starts the next one
};
// Breaks a line that has reached kMailLineLength: when its last space
// stands after column kMailWrapColumn the text after it moves on and the
// line is cut before the space; otherwise the line stays whole.
LineBreak BreakFullLine(const std::string& line);

// Edits one line that starts with the carried text. Returns the line; the
// text to carry to the next line goes to carry_out (empty when the caller
// ended the line with Enter). Control characters typed are ignored, so a
// message can hold no terminal escapes.
std::string EditMailLine(const std::string& carried, std::string& carry_out);

// Edits the message lines from first_line (1-based) on, into record, until
// an empty line or line 15. Returns the number of the line it stopped on.
int EditMailText(MailRecord& record, int first_line);
