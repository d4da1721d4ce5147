// A real browser for the tests of the HTML bulletins: Debian's chromium,
// run headless on a page, gives back the document as it parsed it.
#pragma once

#include <string>

namespace e2e {

// The chromium to run: $ZELVINA_CHROMIUM, else chromium or
// chromium-browser on the PATH; "" when there is none.
std::string FindChromium();

// Loads the file in headless chromium (a fresh profile, no network
// services) and returns the DOM after parsing and rendering (--dump-dom).
// False with the reason in error when the browser is missing or fails.
bool RenderedDom(const std::string& html_path, std::string& dom, std::string& error);

// The text of a DOM dump: the tags removed, the entities decoded; style and
// title contents left out.
std::string DomText(const std::string& dom);
// The names of the elements in a DOM dump, each once, in order of first
// appearance.
std::string DomElementNames(const std::string& dom);

}  // namespace e2e
