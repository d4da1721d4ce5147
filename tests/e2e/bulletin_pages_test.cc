// The HTML bulletins as a browser shows them: headless chromium lays the
// pages out and takes screenshots, and the pixels are checked. No letter
// loses part of its glyph to the background of the line above or below,
// every word stands out from its background by WCAG's 4.5:1, and each page
// names the board and the day.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>

#include "records/bulletin_render.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/harness_browser.h"
#include "tests/e2e/harness_visit.h"

namespace e2e {
namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The page's screenshot covering the whole page.
bool ShootPage(const std::string& html, std::vector<TextBox>& boxes, Image& image,
               std::string& error) {
  int width = 0, height = 0;
  if (!TextBoxes(html, boxes, width, height, error)) return false;
  return Screenshot(html, width, height, image, error);
}

TEST(BulletinPages, LettersKeepTheirWholeGlyphsBesideBackgroundRows) {
  GameDir dir;
  // Descenders (g y p j, the cedilla of 80h) and accents over capitals
  // (90h, 8Fh) between two rows of grey background, and the same lines
  // between rows of black: where the black page shows a letter's ink, the
  // grey one must show the very same pixels.
  const std::string letters = "|15gypj \x80\x90\x8F Qq_,; |12\x98y|14jg";
  auto page = [&](const char* row) {
    std::string filler = std::string(row) + std::string(24, ' ');
    return PipedToHtml("glyphs", {filler, "|16" + letters, filler, "|16"});
  };
  const std::string grey = dir.path() + "/grey.html", black = dir.path() + "/black.html";
  WriteFile(grey, page("|23"));
  WriteFile(black, page("|16"));
  std::vector<TextBox> boxes;
  Image with_rows, without_rows;
  std::string error;
  ASSERT_TRUE(ShootPage(grey, boxes, with_rows, error)) << error;
  ASSERT_TRUE(ShootPage(black, boxes, without_rows, error)) << error;
  ASSERT_EQ(with_rows.width, without_rows.width);
  ASSERT_EQ(with_rows.height, without_rows.height);
  int ink = 0, lost = 0;
  for (int y = 0; y < without_rows.height; ++y) {
    for (int x = 0; x < without_rows.width; ++x) {
      Rgb shown = without_rows.At(x, y);
      if (shown == Rgb{0, 0, 0}) continue;
      ++ink;
      if (!(with_rows.At(x, y) == shown)) ++lost;
    }
  }
  EXPECT_GT(ink, 500) << "the letters were not drawn";
  EXPECT_EQ(lost, 0) << "pixels of the letters covered by the rows beside them";
}

bool HasLetterOrDigit(const std::string& text) {
  for (char c : text)
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return false;
}

// Every stretch of words or numbers in the screenshot: its background (the
// colour most of its pixels have) against its strongest ink.
void ExpectReadableText(const std::string& html, const std::vector<std::string>& must_check) {
  std::vector<TextBox> boxes;
  Image image;
  std::string error;
  ASSERT_TRUE(ShootPage(html, boxes, image, error)) << error;
  std::string checked;
  for (const TextBox& box : boxes) {
    if (!HasLetterOrDigit(box.text)) continue;  // box lines, blocks and dots
    std::map<int, int> counts;
    std::vector<Rgb> pixels;
    for (int y = static_cast<int>(box.top * kScale) + 1; y < box.bottom * kScale - 1; ++y) {
      for (int x = static_cast<int>(box.left * kScale) + 1; x < box.right * kScale - 1; ++x) {
        if (x >= image.width || y >= image.height) continue;
        Rgb c = image.At(x, y);
        pixels.push_back(c);
        ++counts[c.r << 16 | c.g << 8 | c.b];
      }
    }
    ASSERT_FALSE(pixels.empty()) << box.text;
    int most = 0, packed = 0;
    for (const auto& [colour, n] : counts)
      if (n > most) most = n, packed = colour;
    Rgb background{packed >> 16, packed >> 8 & 255, packed & 255};
    double best = 1;
    for (const Rgb& c : pixels) best = std::max(best, Contrast(c, background));
    EXPECT_GE(best, 4.5) << "\"" << box.text << "\" on rgb(" << background.r << ","
                         << background.g << "," << background.b << ")";
    checked += box.text + "\n";
  }
  for (const std::string& text : must_check)
    EXPECT_NE(checked.find(text), std::string::npos) << text << " not checked in\n" << checked;
}

TEST(BulletinPages, WordsReadOnTheirBackgroundAndEveryPageNamesTheBoardAndDay) {
  GameDir dir;
  dir.InstallShippedData();
  dir.Write("zelvina.toml", "board_name = \"Pond of Yggdrasil\"\n");
  // Names in the colours that read worst on the grey box, one dead.
  Player dead = KnownPlayer("Gus", "|02Grass Snake");
  dead.dead = 1;
  WritePlayers(dir, {{1, KnownPlayer("Jay", "|14Yellow Jay")},
                     {2, dead},
                     {3, KnownPlayer("Pip", "|08Grey Pygmy")},
                     {4, KnownPlayer("Bo", "|01Deep Blue")}});
  WriteMaintStamp(dir);
  Door door(dir, CallerOptions("Tester"));
  ASSERT_TRUE(EnterAsNewVirus(door, "Jiggly")) << VisibleText(door.Output());
  ASSERT_TRUE(QuitFromMainMenu(door)) << VisibleText(door.Output());

  const std::regex heading("Pond of Yggdrasil \xC2\xB7 Zelvina \xC2\xB7 [0-9]{4}-[0-9]{2}-[0-9]{2}");
  struct Page {
    const char* file;
    std::vector<std::string> shown, checked;
  };
  const Page pages[] = {
      {"bulletins/top.html",
       {"A alive, D dead until the next day's first visit"},
       {"Yellow Jay", "Grass Snake", "Grey Pygmy", "Deep Blue", "Jiggly", "A", "D"}},
      {"bulletins/news.html", {"Jiggly crawled out of the pond"}, {"Jiggly"}},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.file);
    std::string dom, error;
    ASSERT_TRUE(RenderedDom(dir.path() + "/" + page.file, dom, error)) << error;
    std::string text = DomText(dom);
    EXPECT_TRUE(std::regex_search(text.substr(0, text.find('\n', text.find("Pond"))), heading))
        << text;
    for (const std::string& wanted : page.shown)
      EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
    ExpectReadableText(dir.path() + "/" + page.file, page.checked);
  }
}

}  // namespace
}  // namespace e2e
