/*
 * Walks the ranked folders of a source tree and lists the #include lines that name a header in a
 * higher folder. Each line of a source file goes through IncludedHeader, the header's first path
 * part through FirstFolder and LayerRank, and a rank above that of the folder being walked becomes
 * a LayerBreach. The check works on text alone, with no preprocessing, so an include inside an #if
 * counts like any other.
 */
#include "tests/layers/include_layers.h"

#include <algorithm>
#include <fstream>

namespace {

// A path without a slash gives an empty name, which LayerRank turns into -1, so <string> can never
// be a breach.
std::string_view FirstFolder(std::string_view path) {
  size_t slash = path.find('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

bool IsSourceFile(const std::filesystem::path& path) {
  return path.extension() == ".cc" || path.extension() == ".h";
}

std::string_view SkipBlanks(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

}  // namespace

const std::vector<std::string>& LayerOrder() {
  static const std::vector<std::string> order = {"platform", "door",   "records",
                                                 "community", "combat", "shop",
                                                 "league",   "shell",  "tools"};
  return order;
}

int LayerRank(std::string_view folder) {
  const std::vector<std::string>& order = LayerOrder();
  auto at = std::find(order.begin(), order.end(), folder);
  return at == order.end() ? -1 : static_cast<int>(at - order.begin());
}

std::optional<std::string> IncludedHeader(std::string_view line) {
  line = SkipBlanks(line);
  if (line.empty() || line.front() != '#') return std::nullopt;
  line = SkipBlanks(line.substr(1));
  // "#include_next <x>" passes this test too; what is left then starts with '_', which opens no
  // header name, so it is turned away below.
  if (line.substr(0, 7) != "include") return std::nullopt;
  line = SkipBlanks(line.substr(7));
  if (line.empty()) return std::nullopt;
  char close = line.front() == '"' ? '"' : line.front() == '<' ? '>' : '\0';
  if (close == '\0') return std::nullopt;
  size_t end = line.find(close, 1);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(1, end - 1));
}

std::vector<LayerBreach> FindLayerBreaches(const std::filesystem::path& root) {
  std::vector<LayerBreach> breaches;
  for (const std::string& folder : LayerOrder()) {
    std::filesystem::path dir = root / folder;
    if (!std::filesystem::is_directory(dir)) continue;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      if (entry.is_regular_file() && IsSourceFile(entry.path())) files.push_back(entry.path());
    // Directory iteration promises no order; sorting gives the file order the header file states.
    std::sort(files.begin(), files.end());
    int own_rank = LayerRank(folder);
    for (const std::filesystem::path& file : files) {
      std::ifstream in(file);
      std::string text;
      int number = 0;
      while (std::getline(in, text)) {
        ++number;
        std::optional<std::string> header = IncludedHeader(text);
        // Ranks are compared by number: records (2) including shell/game.h (7) is a breach,
        // door/door.h (1) is not, and an unranked header's -1 is below even platform's 0.
        if (!header || LayerRank(FirstFolder(*header)) <= own_rank) continue;
        breaches.push_back(
            {file.lexically_relative(root).generic_string(), number, *header});
      }
    }
  }
  return breaches;
}

std::string DescribeBreach(const LayerBreach& breach) {
  std::string from(FirstFolder(breach.file)), to(FirstFolder(breach.header));
  return breach.file + ":" + std::to_string(breach.line) + ": includes " + breach.header + " (" +
         to + " ranks above " + from + ")";
}
