#include "community/news.h"

#include <cstdio>

#include "door/door.h"
#include "door/game_text.h"
#include "door/menu_table.h"
#include "door/sysop_log.h"
#include "platform/files.h"
#include "records/bulletin_append.h"
#include "records/bulletins.h"
#include "records/game.h"
#include "records/player.h"

namespace {

// The banner is drawn here with stand-in characters so that it reads as a
// picture; BannerArt turns them into the code page 437 blocks.
//   # full block   % dark shade   : medium shade   . light shade
//   _ lower half   ^ upper half
struct BannerRow {
  const char* colour;
  const char* picture;  // 70 columns
};
constexpr BannerRow kBanner[10] = {
    {"|05", "______________________________________________________________________"},
    {"|15", " ########  ########  ##        ##    ##    ####    ##    ##    ####   "},
    {"|15", "      ##   ##        ##        ##    ##     ##     ###   ##   ##  ##  "},
    {"|13", "     ##    ##        ##        ##    ##     ##     ####  ##  ##    ## "},
    {"|13", "    ##     ######    ##         ##  ##      ##     ## ## ##  ######## "},
    {"|13", "   ##      ##        ##         ##  ##      ##     ##  ####  ##    ## "},
    {"|05", "  ##       ##        ##          ####       ##     ##   ###  ##    ## "},
    {"|05", " ########  ########  ########     ##       ####    ##    ##  ##    ## "},
    {"|13", ".:%#%:..:%#%:..:%#%:..:%#%:..:%#%:..:%#%:..:%#%:..:%#%:..:%#%:..:%#%:."},
    {"|05", "^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^"},
};
// The foot of the banner: five blocks in columns 30 to 34.
const char kBannerFoot[] = "                             |13\xDC\xDB\xDB\xDB\xDC";

std::string BannerArt(const char* picture) {
  std::string out;
  for (const char* p = picture; *p; ++p) {
    switch (*p) {
      case '#': out += '\xDB'; break;
      case '%': out += '\xB2'; break;
      case ':': out += '\xB1'; break;
      case '.': out += '\xB0'; break;
      case '_': out += '\xDC'; break;
      case '^': out += '\xDF'; break;
      default: out += *p; break;
    }
  }
  return out;
}

constexpr const char* kHeadlines[kHeadlineCount] = {
    "|13Zelvina stopped by today, but left immediately.",
    "|13Sysop's coffee mug found infected; decaf blamed.",
    "|15READ ALL ABOUT IT|07! |13Computer virus catches a virus!",
    "|13Doctor's study reports that laughing can firm abs!",
    "|13Velko buys a second hat, denies rumours of a third.",
    "|15BREAKING|07! |13Floppy drive forgets where it put the disk.",
    "|13Harlan Quist has a baby daughter, and names her Zelvina!",
    "|13Modem hums the handshake song all night; nobody sleeps.",
    "|13Torporo admits he is a looser.",
    "|13Antivirus scanner seen hiding under the boot sector.",
    "|13WINDOWS 2000 declaired a virus.",
};

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

// Reads a news file as lines; a missing or unreadable file has none.
std::vector<std::string> ReadNewsLines(const std::string& name) {
  std::string bytes;
  if (!ReadGameText(name, bytes)) return {};
  return SplitTextLines(bytes);
}

char UpperKey(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

const char* Headline(int row) {
  if (row < 1 || row > kHeadlineCount) row = 1;
  return kHeadlines[row - 1];
}

std::string NewsDayMark(const GameDate& date) {
  char text[40];
  std::snprintf(text, sizeof text, "Zelvina news of %04u-%02u-%02u", unsigned{date.year},
                unsigned{date.month}, unsigned{date.day});
  return text;
}

bool NewsBegunOn(std::string_view news_bytes, const GameDate& date) {
  std::string mark = NewsDayMark(date);
  return news_bytes.substr(0, mark.size()) == mark &&
         news_bytes.substr(mark.size(), 2) == "\r\n";
}

std::vector<std::string> FreshNewsLines(int headline_row, const GameDate& date) {
  std::vector<std::string> lines;
  lines.push_back(NewsDayMark(date));
  for (const BannerRow& row : kBanner)
    lines.push_back(std::string("     ") + row.colour + BannerArt(row.picture));
  lines.emplace_back(kBannerFoot);
  lines.emplace_back();
  lines.emplace_back("|07Todays Headline:");
  lines.emplace_back(Headline(headline_row));
  lines.emplace_back();
  return lines;
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
      ++start;
  }
  return lines;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

std::string DropControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) out += c;
  }
  return out;
}

const std::string& PostTextChars() {
  static const std::string chars = [] {
    std::string s;
    for (int c = 32; c <= 254; ++c)
      if (c != 183) s.push_back(static_cast<char>(c));
    return s;
  }();
  return chars;
}

namespace {

// The lines, each followed by CR LF, in one append.
void AppendNewsLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& text : lines) {
    std::string line = DropControlCharacters(text);
    if (line.size() > 255) line.resize(255);
    bytes += line;
    bytes += "\r\n";
  }
  // The lock keeps the lines from landing in a file the rollover of another
  // node has just copied and is about to replace, and from being cut off
  // with another node's when the disk is full.
  FileLock lock(kNewsFile);
  // A news file removed by hand is begun again as a new day's, banner
  // first, so the entry does not become the hidden first line. Its
  // headline follows from the date: writing news never draws from the
  // game's random numbers, which a fight may be in the middle of using.
  // The news as it stands also says whether it is there: only when it
  // cannot be found does FileSize tell a missing file from one that
  // cannot be reached.
  const SourceEnd before = SourceEndOf(kNewsFile);
  const bool fresh = before.inode == 0 && FileSize(kNewsFile) < 0;
  if (fresh) bytes = JoinCrLf(FreshNewsLines(today.day % kHeadlineCount + 1, today)) + bytes;
  // The news is best effort: a failed entry is dropped, and the bulletins
  // have nothing new to show.
  if (AppendToFile(kNewsFile, bytes) != 0) return;
  // The entry's lines go onto the end of the news bulletins; when those are
  // not as the last entry left them, they are rendered whole.
  if (fresh || !AppendToGrowingBulletin(kBulletinDir, "news", NewsBulletinEntryLines(bytes), before,
                                        SourceEndOf(kNewsFile)))
    UpdateNewsBulletins();
}

}  // namespace

void AddNewsLine(const std::string& text) { AppendNewsLines({text}); }

void AddNewsEntry(const std::vector<std::string>& lines) {
  std::vector<std::string> entry = lines;
  entry.emplace_back();
  AppendNewsLines(entry);
}

namespace {

// A rollover that cannot write one of the news files leaves the news as it
// stands (no day is lost), and says why in the sysop log.
bool Replaced(const char* name, const std::string& bytes) {
  int error = ReplaceFile(name, bytes);
  if (error == 0) return true;
  LogEvent("news not rolled over: " + std::string(name) + " cannot be written: error " +
           std::to_string(error) + " (" + IoErrorReason(error) + ")");
  return false;
}

}  // namespace

void NewsDayRollover() {
  FileLock lock(kNewsFile);
  if (FileSize(kNewsFile) >= 0) {
    std::string bytes;
    // Today's news that cannot be read, or yesterday's that cannot be
    // written, leaves both files as they are rather than lose a day.
    if (!ReadGameText(kNewsFile, bytes)) return;
    // Already begun today: this is a pass redone after a crash (or the
    // second rollover of a day), and the news it would copy is today's.
    if (NewsBegunOn(bytes, today)) return;
    std::vector<std::string> lines = SplitTextLines(bytes);
    if (lines.empty()) lines.emplace_back();  // the copy holds at least one line
    if (!Replaced(kOldNewsFile, JoinCrLf(lines))) return;
  }
  // Only once yesterday's news is safely in zelvina.old is today's begun.
  if (Replaced(kNewsFile, JoinCrLf(FreshNewsLines(Random(kHeadlineCount) + 1, today))))
    UpdateNewsBulletins();
}

std::vector<std::string> NewsBulletinLines(std::string_view news_file) {
  std::vector<std::string> lines = SplitTextLines(news_file);
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

std::vector<std::string> NewsBulletinEntryLines(std::string_view appended) {
  return SplitTextLines(appended);
}

void UpdateNewsBulletins() {
  std::string news;
  ReadGameText(kNewsFile, news);  // no news file yet: an empty page
  const SourceEnd source = SourceEndOf(kNewsFile);
  // Entries appended later are lines of their own only after a whole line,
  // and not as the hidden first line.
  const bool continues = static_cast<int64_t>(news.size()) == source.size && !news.empty() &&
                         (news.back() == '\n' || news.back() == '\r');
  NoteBulletinError("news", RenderGrowingBulletin(kBulletinDir, "news", "Zelvina: today's news",
                                                  NewsBulletinLines(news), source, continues));
}

std::vector<std::string> (*further_news_hook)() = nullptr;

namespace {

// A news file's lines as the listing shows them: all but the first, which
// is never shown; a file of one line (or none) still lists one empty line.
std::vector<std::string> ShownNewsLines(const std::string& name) {
  std::vector<std::string> lines = ReadNewsLines(name);
  if (lines.size() <= 1) return {std::string()};
  lines.erase(lines.begin());
  return lines;
}

// The rows a coded news line takes on an 80-column screen: cut at the last
// space that fits (the space itself dropped), a word longer than a row cut
// where the row ends, the colour codes kept where they stand. A news line
// holds names of any length, so it may need more than one row; a terminal
// left to wrap it would cut a word anywhere.
std::vector<std::string> NewsRows(std::string_view line) {
  constexpr int kWidth = 80;
  std::vector<std::string> rows;
  std::string row;
  int shown = 0;
  size_t space = std::string::npos;  // where in row the last space is
  int shown_before_space = 0;
  // A piece of text that takes `width` columns, moved whole to the next row
  // when it would pass the row's end.
  auto add_text = [&](std::string_view text, int width) {
    while (shown > 0 && shown + width > kWidth) {
      if (text != " " && space != std::string::npos) {
        rows.push_back(row.substr(0, space));
        row.erase(0, space + 1);
        shown -= shown_before_space + 1;
      } else {
        rows.push_back(row);
        row.clear();
        shown = 0;
        if (text == " ") return;  // a space at the cut is the break itself
      }
      space = std::string::npos;
    }
    if (text == " ") {
      space = row.size();
      shown_before_space = shown;
    }
    row.append(text);
    shown += width;
  };
  for (size_t i = 0; i < line.size();) {
    PipeCode code = ReadPipeCode(line, i);
    std::string_view piece = line.substr(i, code.length);
    i += code.length;
    if (code.kind == PipeCode::kLineBreak) {
      rows.push_back(row);
      row.clear();
      shown = 0;
      space = std::string::npos;
    } else if (code.kind != PipeCode::kText) {
      row.append(piece);
    } else if (piece[0] == kLiteralMark) {
      add_text(piece, 1);  // a marked byte: one column, kept with its mark
    } else if (piece[0] == '`' || piece[0] == '|') {
      // Text that looks like a code start: kept whole, a column a byte.
      add_text(piece, static_cast<int>(piece.size()));
    } else {
      for (size_t k = 0; k < piece.size(); ++k) add_text(piece.substr(k, 1), 1);
    }
  }
  rows.push_back(row);
  return rows;
}

// Lists the lines after a clear screen: S stops, P pauses, and a full
// screen pauses by itself.
void ListNewsLines(const std::vector<std::string>& news_lines) {
  ClearScreen();
  // Announcements and names are callers' text inside the lines; the
  // game's own news lines hold colours only, so every line is shown so.
  std::vector<std::string> lines;
  for (const std::string& news_line : news_lines) {
    std::vector<std::string> rows =
        NewsRows(CallerText(std::string_view(news_line).substr(0, 255)));
    lines.insert(lines.end(), rows.begin(), rows.end());
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    WritePipedLine(line);
    if (i + 1 == lines.size()) break;
    // A look at the keys, never a wait: a cursor key or pasted text does
    // not hold the listing up.
    char key = UpperKey(WaitingKey());
    if (key == 'S') break;
    // At or past 22: a line with "|CR" codes in it may step over 22.
    if (key == 'P' || LinesOnPage() >= 22) {
      PressAnyKey();
      SetForeground(15);
      SetLinesOnPage(0);
    }
  }
  SetLinesOnPage(0);
}

}  // namespace

void ListNewsFile(const std::string& name) { ListNewsLines(ShownNewsLines(name)); }

namespace {

// The keys after the news: C (the default, shown before a key is pressed)
// and Enter go on with the game; Y lists yesterday's news first. word
// replaces the shown default once a key is taken.
struct NewsKey {
  char key;
  const char* label;  // after "(K)"; nullptr: not shown
  const char* word;
  bool yesterday;
};
const NewsKey kNewsKeys[] = {
    {'C', "ontinue Game or View ", "Continue", false},
    {'Y', "esterday's News", "Yesterday", true},
    {'\r', nullptr, "Continue", false},
};

}  // namespace

std::string NewsChoicePrompt() {
  std::string prompt;
  for (const NewsKey& entry : kNewsKeys) {
    if (entry.label != nullptr)
      prompt += std::string("|07(|13") + entry.key + "|07)|05" + entry.label;
  }
  return prompt + "|08: |15";
}

void NewsPrompt() {
  // Today's news and whatever the hook adds after it are one listing: S
  // stops it all, and the pauses run on across the join.
  std::vector<std::string> lines = ShownNewsLines(kNewsFile);
  if (further_news_hook) {
    std::vector<std::string> more = further_news_hook();
    lines.insert(lines.end(), more.begin(), more.end());
  }
  ListNewsLines(lines);
  WritePiped(NewsChoicePrompt());
  SendRaw(std::string(1, kNewsKeys[0].key));
  const NewsKey* entry = FindMenuEntry(kNewsKeys, HotKey(MenuKeys(kNewsKeys), false));
  if (entry == nullptr) entry = &kNewsKeys[0];
  WritePipedLine(std::string("\b|07") + entry->word);
  TimedDelay(1000);
  if (!entry->yesterday) return;
  if (FileSize(kOldNewsFile) >= 0)
    ListNewsFile(kOldNewsFile);
  else
    WritePipedLine("|04Sorry, No old news available at this time.");
  PressAnyKey();
}

void MakeAnnouncement() {
  ClearScreen();
  WritePipedLine("|05You have one line to put in the daily news for others to read.");
  BlankLines(1);
  WritePiped("|08-|05-|13-> |15");
  std::string text = LineInput(0, 75, PostTextChars(), "");
  if (text.size() < 2) return;
  AddNewsEntry({"|05" + player.virus_name.Get() + " |13says|10:|07", text});
}
