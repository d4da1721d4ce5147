#include "records/names.h"

#include "door/door.h"

namespace {

bool IsControl(char c) {
  auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

}  // namespace

std::string ComparableName(std::string_view name) {
  return UpperCase(StripCodes(name));
}

NameVerdict JudgeNameText(std::string_view name) {
  if (name.size() > static_cast<size_t>(kMaxVirusNameLength)) return NameVerdict::kTooLong;
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsControl(name[i])) return NameVerdict::kScreenCode;
    // A backtick at the end takes the first character written after the
    // name as its colour, or shows with it as text: "Goo`" would eat the
    // bar of the "|13says" that follows it in the news.
    if (name[i] == '`' && i + 1 == name.size()) return NameVerdict::kScreenCode;
    if (name[i] != '|') continue;
    // A bar with fewer than two characters after it becomes a code with
    // whatever text follows the name on the screen.
    if (i + 2 >= name.size()) return NameVerdict::kScreenCode;
    if (name[i + 1] == 'C' && (name[i + 2] == 'L' || name[i + 2] == 'R'))
      return NameVerdict::kScreenCode;
  }
  std::string visible = StripCodes(name);
  if (visible.size() <= 2) return NameVerdict::kTooShort;
  if (UpperCase(visible) == "ZELVINA") return NameVerdict::kReserved;
  return NameVerdict::kAccepted;
}

int SlotOfVirusName(const ScoreImage& image, std::string_view name,
                    const std::string& own_handle) {
  std::string wanted = ComparableName(name);
  int found = 0;
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    if (!SlotInUse(image, slot)) continue;
    const Player& p = image[slot];
    if (!own_handle.empty() && p.handle.Get() == own_handle) continue;
    if (ComparableName(p.virus_name.Get()) == wanted) found = slot;
  }
  return found;
}

NameVerdict JudgeVirusName(std::string_view name, const ScoreImage& image,
                           const std::string& own_handle) {
  NameVerdict verdict = JudgeNameText(name);
  if (verdict != NameVerdict::kAccepted) return verdict;
  if (SlotOfVirusName(image, name, own_handle) != 0) return NameVerdict::kTaken;
  return NameVerdict::kAccepted;
}

NameVerdict JudgeNameOnFile(std::string_view name, const std::string& own_handle) {
  ScoreImage image;
  LoadScoreImage(image);
  return JudgeVirusName(name, image, own_handle);
}

const char* NameVerdictText(NameVerdict verdict) {
  switch (verdict) {
    case NameVerdict::kAccepted: return "accepted";
    case NameVerdict::kTooShort: return "it has fewer than 3 visible characters";
    case NameVerdict::kTooLong: return "it is longer than 50 characters";
    case NameVerdict::kReserved: return "it is the hostess's name";
    case NameVerdict::kScreenCode:
      return "it holds |CL, |CR, a control character or an unfinished code at its end";
    case NameVerdict::kTaken: return "another virus has that name";
  }
  return "refused";
}
