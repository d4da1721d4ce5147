// Tests: see door/test_port.h (a memory port in place of the caller's line,
// scripted keys in, the exact bytes sent out).
// The door layer as the game sees it: caller info, start-up and shutdown,
// pipe-code output, keyboard input and prompts, the visit clock and the
// supervision hooks. Everything the game shows goes through WritePiped and
// friends; every key comes from GetKey.
//
// Strings are code page 437 bytes held in std::string; game strings are at
// most 255 characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// --- Caller info, filled by DoorStartup from the drop file or local mode ---
struct CallerInfo {
  int32_t comm_port = 0;      // 0: no serial caller
  int32_t baud_rate = 0;
  bool local_mode = false;
  std::string user_name;      // at most 30 characters
  std::string user_alias;     // at most 30 characters; keys the Player record
  uint16_t minutes_left = 0;
  uint8_t ansi = 0;           // 1: caller takes ANSI colour and cursor codes
  uint8_t page_length = 24;
  // The screen length a DOOR.SYS or CHAIN.TXT gave; 0 when it gave none.
  uint8_t screen_length = 0;
  // DOOR32.SYS only: the socket descriptor it names (-1 when none).
  int door32_socket = -1;
  // The BBS's node number from the drop file; 0 when it names none.
  int32_t node = 0;
};
extern CallerInfo caller;

// The caller's character set: found out at start-up by asking an ANSI
// caller's terminal, or given on the command line (-c utf8, -c cp437) by
// BBS software that knows it.
enum class CallerCharset : uint8_t { kFind, kCp437, kUtf8 };
// True when the caller's terminal takes UTF-8 (the game's CP437 goes out
// translated).
bool CallerUsesUtf8();
// The rows of the caller's screen, as the line, the terminal or the drop
// file tells them; 0 when nothing did (the game's screens are 25 rows).
int CallerScreenRows();

// --- Start-up and shutdown ---
void InstallDoorHooks();
// Start results: 0 ready, 1 drop file not found, 2 error reading drop file,
// 3 unknown drop file type, 4 unable to open communications port. charset:
// the caller's character set as the command line gave it.
uint8_t DoorStartup(const std::string& argument,
                    CallerCharset charset = CallerCharset::kFind);
// Closes the port, restores the terminal. Safe to call more than once.
void DoorShutdown();

// --- Endings ---
// A visit that ends before the caller quits (a hang-up, time up, a kick,
// inactivity, a refusal) ends where it is noticed by throwing VisitEnded;
// it unwinds to the shell's top, which stores the player as it stands,
// shuts the door down and ends the program with the exit code. It is no
// std::exception, so nothing on the way catches it by mistake.
struct VisitEnded {
  int exit_code = 0;
};
// Ends the visit: logs its end as "ended" unless it was logged already,
// then throws VisitEnded with the code.
[[noreturn]] void DoorExit(int code = 0);

// --- Small routines ---
bool FileExists(const std::string& name);
std::string UpperCase(std::string_view text);
int32_t StrToInt(std::string_view text);
std::string IntToStr(int64_t n);

// --- Output (both sides at once) ---
// Lines written since the last clear screen or page pause, for a list that
// pages itself; it sets the count again after its own pause.
int LinesOnPage();
void SetLinesOnPage(int lines);

void SendRaw(std::string_view text);
void SendLineRaw(std::string_view text);
void WritePiped(std::string_view text);
void WritePipedLine(std::string_view text);
void ClearScreen();
void Backspace(int count);
void SetForeground(int colour);
void SetBackground(int colour);
void SetColour(int foreground, int background);
void MoveCursor(int column, int row);
// Shows a screen file (ANSI art or text as stored), with More prompts when
// pause is set; the caller gets it through ScreenFileForCaller.
void DisplayFile(const std::string& name, bool pause);
// A screen file's bytes as the caller's terminal gets them: without ANSI
// every escape sequence is dropped, so the caller reads plain text; with
// ANSI a colour reset that sets no background is followed by the game's
// black one, so the file reads the same on a light terminal.
std::string ScreenFileForCaller(std::string_view bytes, bool ansi);
void BlankLines(int count);
std::string StripCodes(std::string_view text);
// The screen columns each line of a coded text takes when WritePiped writes
// it from column 1: colour codes take none, "|CR" and "|CL" start a new line,
// and what WritePiped sends as text (a bar or grave accent that starts no
// code) counts as it shows.
std::vector<int> ShownLineWidths(std::string_view text);
// Text a caller wrote (a post, an announcement, mail, a name), fit to be
// shown to other callers and the sysop: its colour codes stay, control
// bytes go, and every other code ("|CL", "|CR") is marked so that
// WritePiped shows it as the characters typed instead of acting on it. So
// is a bar or grave accent at its very end, which what follows could
// complete into a code. The game's own texts are shown as they are.
std::string CallerText(std::string_view text);
// The mark CallerText puts before a byte that WritePiped is to show as
// text whatever follows; the measures (StripCodes, PadVisible,
// ShownLineWidths) count that byte and not the mark. It is NUL, the one
// byte no text shows: every other one is a glyph of code page 437 that a
// game or sysop text may use (10h is the arrow ►).
inline constexpr char kLiteralMark = '\0';
std::string PadVisible(std::string_view text, int width);
std::string PadVisibleDots(std::string_view text, int width);
std::string CapitaliseWords(std::string_view text);
// What the pipe-coded text holds at position i, as WritePiped reads it: a
// colour ("|00"-"|15" and backtick codes the foreground, "|16"-"|23" the
// background), a clear screen ("|CL"), a line break ("|CR"), or text, and
// the bytes that takes. A "|" that starts no code is one byte of text; other
// text runs up to the next "|" or backtick.
struct PipeCode {
  enum Kind { kText, kForeground, kBackground, kClearScreen, kLineBreak } kind;
  int colour;
  size_t length;
};
PipeCode ReadPipeCode(std::string_view text, size_t i);
// Current colours, read back from the local screen's attribute.
int CurrentForeground();
int CurrentBackground();
// Sends what the port has collected (done before every wait anyway).
void FlushOutput();

// --- Input and prompts ---
// PC scan codes returned by GetKey for the cursor and editing keys.
enum : char {
  kKeyHome = 0x47, kKeyUp = 0x48, kKeyPgUp = 0x49, kKeyLeft = 0x4B,
  kKeyRight = 0x4D, kKeyEnd = 0x4F, kKeyDown = 0x50, kKeyPgDn = 0x51,
  kKeyDel = 0x53,
};

bool KeyWaiting();
// The next key for a menu, a Yes/No question or a fight: what was typed as
// a key. The cursor and editing keys (and the WordStar control keys that
// stand for them) and pasted text do nothing there: they are skipped.
char GetKey();
// The key GetKey would take, when one was typed ahead; 0 when none is
// waiting. Never waits: what GetKey skips (cursor keys, pasted text, the
// sysop's commands, which run) is taken and passed over.
char WaitingKey();
// GetKey for a text field (line input, the mail editor, chat): pasted text
// is taken, the cursor and editing keys never type their letter; Left and
// Del come back as Backspace (08h), the others are skipped.
char GetTextKey();
char HotKey(std::string_view allowed, bool echo);
// Drops what the caller typed ahead and has not been read yet: after a
// prompt refused an answer, the keys typed after it run no command.
void DropTypedAhead();
std::string LineInput(int mode, int max_length, std::string_view allowed,
                      std::string_view preset);
char ToLower(char c);
char ToUpper(char c);  // ASCII letters only, as UpperCase
// The pauses go on with Enter, Space, PgDn and Down too (Press Any Key with
// any typed key); pasted text and the other cursor keys do nothing there.
int MorePrompt();  // 1 continue, 2 stop, 3 continuous
bool YesNo(char default_answer);
void PressAnyKey();
// The 95 printable characters 20h to 7Eh.
std::string PrintableAscii();
// What names and other typed text take: the printable characters and the
// letters of code page 437 (what a UTF-8 caller's accented letters become).
std::string TextCharacters();
// LineInput (mode 0) in a field `width` columns wide: a longer text scrolls
// inside it, the end shown, so nothing is written past the field.
std::string FieldInput(int max_length, std::string_view allowed, int width);

// --- Visit clock and delays ---
int MinuteOfDay();
int32_t SecondOfDay();
void SetTimeLimit(int minutes);
int MinutesLeft();
void TimedDelay(int milliseconds);  // flushes output, then sleeps

// --- Supervision hooks: replaceable slots, installed by InstallDoorHooks ---
struct DoorHooks {
  void (*on_carrier_lost)() = nullptr;
  void (*on_inactivity)() = nullptr;
  void (*draw_status_line)(bool help) = nullptr;
  void (*sysop_chat)() = nullptr;
  void (*on_five_minutes)() = nullptr;
  void (*on_time_up)() = nullptr;
  void (*kick_caller)() = nullptr;
  int (*more_prompt)() = nullptr;
  void (*shell_to_dos)() = nullptr;
};
extern DoorHooks hooks;

void OnCarrierLost();
void OnInactivity();
void DrawStatusLine(bool help);
void SysopChat();
void OnFiveMinutes();
void OnTimeUp();
void KickCaller();
void ShellToDos();
void PutStatusText(int column, int row, std::string_view text, uint8_t attribute);
