// The rules a virus name must follow, one place for every way a name is
// given: the new-virus dialogue, the exchange's rename and the sysop's
// zeldata rename.
#pragma once

#include <string>
#include <string_view>

#include "records/score_file.h"

// The longest name the game takes (the exchange's rename field).
constexpr int kMaxVirusNameLength = 50;

enum class NameVerdict {
  kAccepted,
  kTooShort,       // 2 visible characters or fewer
  kTooLong,        // more than kMaxVirusNameLength characters, codes included
  kReserved,       // the hostess's name
  kScreenCode,     // |CL, |CR, a control character, or a code cut off at the end
  kTaken,          // another virus already has this name
};

// The name rules without the player file: 3 or more visible characters,
// not the hostess's name, colour codes (|00-|23, backtick codes) allowed,
// but no |CL or |CR (they would clear or break every other caller's news,
// top list and mail headers), no control character, and no "|" or "|x" at
// the end, which would join the text written after the name into a code.
NameVerdict JudgeNameText(std::string_view name);

// The whole rule: the text rules, and a name that differs from every
// stored virus name, compared without colour codes and in any letter case.
// The record whose handle is own_handle (already upper-cased) is left out,
// so a virus may recolour its own name; "" leaves nothing out.
NameVerdict JudgeVirusName(std::string_view name, const ScoreImage& image,
                           const std::string& own_handle);

// JudgeVirusName against scores.dat as it is stored now (no lock: the
// dialogues ask with it, and the write judges again under the lock).
NameVerdict JudgeNameOnFile(std::string_view name, const std::string& own_handle);

// A name as names are compared: codes removed, upper-cased.
std::string ComparableName(std::string_view name);

// The in-use slot whose name compares equal to name (the highest such
// slot), leaving out the record of own_handle; 0 when there is none.
int SlotOfVirusName(const ScoreImage& image, std::string_view name,
                    const std::string& own_handle = "");

// What a refusal means, in plain words (for the sysop's tool).
const char* NameVerdictText(NameVerdict verdict);
