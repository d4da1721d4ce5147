// A real browser for the tests of the HTML bulletins: Debian's chromium,
// run headless on a page, gives back the document as it parsed it, where
// it laid out each coloured stretch of text, and a screenshot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// The chromium to run: $ZELVINA_CHROMIUM, else chromium or
// chromium-browser on the PATH; "" when there is none.
std::string FindChromium();

// Loads the file in headless chromium (a fresh profile, no network
// services) and returns the DOM after parsing and rendering (--dump-dom).
// False with the reason in error when the browser is missing or fails.
bool RenderedDom(const std::string& html_path, std::string& dom, std::string& error);

// A stretch of text (one <span> of a bulletin) where the browser laid it
// out, in CSS pixels from the page's top left.
struct TextBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string text;  // UTF-8
};
// The boxes of every span inside a <pre> of the page, in document order,
// and the size of the whole page.
bool TextBoxes(const std::string& html_path, std::vector<TextBox>& boxes, int& page_width,
               int& page_height, std::string& error);

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
// Screenshots are taken at twice the CSS pixel size, so a letter's stems
// are whole pixels of their own colour, not only edges blended into the
// background.
inline constexpr int kScale = 2;
struct Image {
  int width = 0, height = 0;  // device pixels
  std::vector<uint8_t> rgb;
  Rgb At(int x, int y) const;
};
// The page in a window of width x height CSS pixels, as the screen shows it.
bool Screenshot(const std::string& html_path, int width, int height, Image& image,
                std::string& error);

// WCAG's contrast ratio of two colours (1 to 21).
double Contrast(Rgb a, Rgb b);

// The text of a DOM dump: the tags removed, the entities decoded; style and
// title contents left out.
std::string DomText(const std::string& dom);
// The names of the elements in a DOM dump, each once, in order of first
// appearance.
std::string DomElementNames(const std::string& dom);

}  // namespace e2e
