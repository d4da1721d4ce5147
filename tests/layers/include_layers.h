// The folders of the game's sources rank, lowest first: platform, door,
// records, community, combat, shop, league, shell, tools. A file may include
// headers of its own folder or of lower ones only; a lower layer reaches a
// higher one through a hook the higher one sets. This check reads the
// #include lines of every .cc and .h under the ranked folders of a source
// tree and names each one that reaches up.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The ranked folders, lowest first.
const std::vector<std::string>& LayerOrder();
// The folder's place in LayerOrder, or -1 for a folder that has none.
int LayerRank(std::string_view folder);

// The header named by an #include line ("..." or <...>), or nothing for any
// other line.
std::optional<std::string> IncludedHeader(std::string_view line);

// One include of a higher folder: the including file (relative to the
// tree's root, with '/'), its line number and the header it names.
struct LayerBreach {
  std::string file;
  int line = 0;
  std::string header;
};
// Every include in the tree that reaches a higher folder, in file and line
// order. Folders of the order missing from the tree are skipped.
std::vector<LayerBreach> FindLayerBreaches(const std::filesystem::path& root);
// "records/player.cc:21: includes shell/new_player.h (shell ranks above records)"
std::string DescribeBreach(const LayerBreach& breach);
