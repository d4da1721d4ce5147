// Temporary stand-in for the door layer so the rest of the tree links
// while the real one is written. Deleted once door/ is complete.
#include "door/door.h"

#include <cstdlib>

// These globals hold the state the rest of the tree links against. The functions below neither
// read nor change them, so they keep these values unless a caller sets them.
CallerInfo caller;
uint8_t line_count = 1;
bool last_key_local = false;
bool status_help = false;
DoorHooks hooks;

void InstallDoorHooks() {}
uint8_t DoorStartup(const std::string&) { return 3; }
void DoorShutdown() {}
// std::exit does not return, so code after a call to this never runs.
void DoorExit(int code) { std::exit(code); }
bool FileExists(const std::string&) { return false; }
// Works on a copy and touches a to z alone: 'a' (97) becomes 'A' (65), while digits and bytes
// above 0x7F stay as they are.
std::string UpperCase(std::string_view t) {
  std::string s(t);
  for (char& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}
int32_t StrToInt(std::string_view) { return 0; }
std::string IntToStr(int64_t n) { return std::to_string(n); }
void SendRaw(std::string_view) {}
void SendLineRaw(std::string_view) {}
void WritePiped(std::string_view) {}
void WritePipedLine(std::string_view) {}
void ClearScreen() {}
void Backspace(int) {}
void SetForeground(int) {}
void SetBackground(int) {}
void SetColour(int, int) {}
void MoveCursor(int, int) {}
void DisplayFile(const std::string&, bool) {}
void BlankLines(int) {}
std::string StripCodes(std::string_view t) { return std::string(t); }
std::string PadVisible(std::string_view t, int) { return std::string(t); }
std::string PadVisibleDots(std::string_view t, int) { return std::string(t); }
std::string CapitaliseWords(std::string_view t) { return std::string(t); }
int CurrentForeground() { return 7; }
int CurrentBackground() { return 0; }
void FlushOutput() {}
bool KeyWaiting() { return false; }
// Answers at once instead of waiting: a loop that ends on Enter finishes on its first pass, but
// one that waits for some other key would spin for ever.
char GetKey() { return '\r'; }
// Takes the first key of the list. The empty test must come first, since a[0] on an empty view is
// undefined.
char HotKey(std::string_view a, bool) { return a.empty() ? '\r' : a[0]; }
std::string LineInput(int, int, std::string_view, std::string_view) { return {}; }
char ToLower(char c) { return c; }
int MorePrompt() { return 1; }
bool YesNo(char) { return false; }
void PressAnyKey() {}
// Both bounds are included, so the result is 95 characters, from the space to the tilde.
std::string PrintableAscii() {
  std::string s;
  for (int c = 0x20; c <= 0x7e; ++c) s.push_back(static_cast<char>(c));
  return s;
}
int MinuteOfDay() { return 0; }
int32_t SecondOfDay() { return 0; }
void SetTimeLimit(int) {}
int MinutesLeft() { return 60; }
void TimedDelay(int) {}
void OnCarrierLost() {}
void OnInactivity() {}
void DrawStatusLine(bool) {}
void SysopChat() {}
void OnFiveMinutes() {}
void OnTimeUp() {}
void KickCaller() {}
void ShellToDos() {}
void PutStatusText(int, int, std::string_view, uint8_t) {}
