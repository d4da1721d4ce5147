#include "platform/toml_nesting.h"

namespace {

// Walks the text a byte at a time, keeping the line and column.
struct Cursor {
  std::string_view text;
  size_t at = 0;
  int64_t line = 1;
  int64_t column = 1;

  bool AtEnd() const { return at >= text.size(); }
  char Peek() const { return text[at]; }
  bool LooksAt(std::string_view s) const { return text.substr(at, s.size()) == s; }
  void Step() {
    unsigned char c = static_cast<unsigned char>(text[at++]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {  // continuation bytes are no new character
      ++column;
    }
  }
  void Skip(size_t n) {
    for (size_t i = 0; i < n && !AtEnd(); ++i) Step();
  }
};

// Skips a string from its opening quote(s) to past its end. Multi-line
// strings run to the closing triple quote; one-line strings end at their
// quote or, unclosed, at the line's end (toml11 then reports them).
void SkipString(Cursor& c) {
  const char quote = c.Peek();
  const bool basic = quote == '"';
  const std::string triple(3, quote);
  if (c.LooksAt(triple)) {
    c.Skip(3);
    while (!c.AtEnd() && !c.LooksAt(triple)) {
      if (basic && c.Peek() == '\\') c.Step();
      c.Skip(1);
    }
    c.Skip(3);
    while (!c.AtEnd() && c.Peek() == quote) c.Step();  // up to two quotes of the content
    return;
  }
  c.Step();
  while (!c.AtEnd() && c.Peek() != quote && c.Peek() != '\n') {
    if (basic && c.Peek() == '\\') c.Step();
    c.Skip(1);
  }
  if (!c.AtEnd() && c.Peek() == quote) c.Step();
}

}  // namespace

bool TomlNestingWithin(std::string_view text, TomlNestingFault* fault) {
  Cursor c{text};
  int depth = 0;
  while (!c.AtEnd()) {
    char ch = c.Peek();
    if (ch == '#') {
      while (!c.AtEnd() && c.Peek() != '\n') c.Step();
    } else if (ch == '"' || ch == '\'') {
      SkipString(c);
    } else if (ch == '[' || ch == '{') {
      if (++depth > kMaxTomlNesting) {
        if (fault) *fault = {c.line, c.column};
        return false;
      }
      c.Step();
    } else {
      if ((ch == ']' || ch == '}') && depth > 0) --depth;
      c.Step();
    }
  }
  return true;
}

std::string TomlNestingFaultText() {
  return "arrays or inline tables nested deeper than " + std::to_string(kMaxTomlNesting);
}

namespace {

bool IsBareKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '-';
}

}  // namespace

bool TomlDottedKeysWithin(std::string_view text, TomlNestingFault* fault) {
  Cursor c{text};
  // The parts of the dotted run being read, where it began, and whether a
  // dot was just passed (the next part continues the run).
  int parts = 0;
  bool after_dot = false;
  TomlNestingFault start;
  auto part = [&](const Cursor& at) {
    if (parts == 0 || !after_dot) {
      parts = 0;
      start = {at.line, at.column};
    }
    after_dot = false;
    return ++parts <= kMaxTomlKeyParts;
  };
  while (!c.AtEnd()) {
    char ch = c.Peek();
    if (ch == '#') {
      while (!c.AtEnd() && c.Peek() != '\n') c.Step();
      parts = 0;
    } else if (ch == '"' || ch == '\'') {
      if (!part(c)) break;
      SkipString(c);
    } else if (IsBareKeyChar(ch)) {
      if (!part(c)) break;
      while (!c.AtEnd() && IsBareKeyChar(c.Peek())) c.Step();
    } else if (ch == '.' && parts > 0 && !after_dot) {
      after_dot = true;
      c.Step();
    } else if ((ch == ' ' || ch == '\t') && parts > 0) {
      c.Step();  // blanks may stand around the dots
    } else {
      parts = 0;
      after_dot = false;
      c.Step();
    }
  }
  if (parts <= kMaxTomlKeyParts) return true;
  if (fault) *fault = start;
  return false;
}

std::string TomlDottedKeyFaultText() {
  return "a dotted key of more than " + std::to_string(kMaxTomlKeyParts) + " parts";
}
