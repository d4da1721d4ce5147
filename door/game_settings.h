// zelvina.toml: the sysop's optional settings for the game's limits, in the
// game directory.
//
//   battles_per_day = 15        # battles against target files a day
//   idle_virus_days = 15        # days absent before the daily pass deletes
//                               # a virus (0: never)
//   inactivity_minutes = 3      # minutes without a key before the visit ends
//   time_warning_minutes = 5    # minutes left at the caller's warning (0: none)
//   board_name = "The Pond"     # the board's name on the bulletins
//
// Every key is optional. Without the file, or without a key, the game keeps
// its own value, and every screen is as it always was; idle_virus_days
// unset keeps the game's own rule (15 days absent within one month, or the
// 14th of a month for a virus last seen in an earlier one), set it counts
// calendar days. The file is outside input read by every node: bounded,
// checked as UTF-8, any fault (unknown key, value out of bounds) refused
// whole with its line and column, the game then playing with its own values.
//
// The door reads it (the inactivity and the time warning are its own); the
// game above takes the other values from the same record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline const char kGameSettingsFile[] = "zelvina.toml";
constexpr size_t kMaxGameSettingsBytes = 16 * 1024;

struct GameSettings {
  int battles_per_day = 15;
  int idle_virus_days = 15;
  int inactivity_minutes = 3;
  int time_warning_minutes = 5;
  std::string board_name;  // "" when unset: the bulletins name no board
  // The keys zelvina.toml set, one bit each in kGameSettingBounds' order.
  unsigned set_in_file = 0;
  // False: the daily pass keeps the game's own month rule.
  bool IdleDaysSet() const { return (set_in_file & 2u) != 0; }
};

// One setting's key and bounds, in the file's order.
struct GameSettingBounds {
  const char* key;
  int low, high;
};
// board_name, the one text key, comes after these in set_in_file's bits:
// 1 to 30 printable ASCII characters without | or ` (the colour codes),
// " or \ (so `zeldata settings` prints it as it is typed), no blank at
// either end.
constexpr size_t kMaxBoardNameChars = 30;
inline constexpr GameSettingBounds kGameSettingBounds[] = {
    {"battles_per_day", 1, 99},
    {"idle_virus_days", 0, 365},
    {"inactivity_minutes", 1, 60},
    {"time_warning_minutes", 0, 30},
};

// The settings in force for this run: the game's own until LoadGameSettings
// reads a good file.
extern GameSettings game_settings;

// Reads a zelvina.toml's bytes into settings (starting from the game's own
// values). False with "line L column C: why" (or a reason for the whole
// file) when anything is wrong; settings is then untouched.
bool ParseGameSettings(std::string_view bytes, GameSettings* settings, std::string* error);

// Reads zelvina.toml in the current directory (or in dir) into settings.
// found is false when there is none (no fault: the game's own values).
bool LoadGameSettings(GameSettings* settings, bool* found, std::string* error,
                      const std::string& dir = "");

// The settings as zelvina.toml lines, each marked as set in the file or
// the game's own, for `zeldata settings`.
std::string GameSettingsText(const GameSettings& settings);

// Reads zelvina.toml for a visit: a fault is logged for the sysop and the
// visit plays with the game's own values.
void LoadGameSettingsForVisit();
