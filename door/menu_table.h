// Menus kept as tables: an array of entries, each with its `key`, its
// `label` (nullptr: a hidden key, which takes no row) and what the key
// does. A menu's screen, its key set and its dispatch all read the one
// table, so a key is added in one place.
#pragma once

#include <cstddef>
#include <string>

// Every key of the table, in its order: the set a HotKey prompt takes.
template <typename Entry, std::size_t N>
std::string MenuKeys(const Entry (&table)[N]) {
  std::string keys;
  for (const Entry& entry : table) keys += entry.key;
  return keys;
}

// How many entries are shown (have a label), one row each.
template <typename Entry, std::size_t N>
int ShownMenuEntries(const Entry (&table)[N]) {
  int shown = 0;
  for (const Entry& entry : table) shown += entry.label != nullptr;
  return shown;
}

// The row of key's entry when the shown entries stand one a row from
// first_row down in the table's order; 0 for a hidden key or one not in
// the table.
template <typename Entry, std::size_t N>
int MenuEntryRow(const Entry (&table)[N], int first_row, char key) {
  int row = first_row;
  for (const Entry& entry : table) {
    if (entry.label == nullptr) continue;
    if (entry.key == key) return row;
    ++row;
  }
  return 0;
}

// The entry of key, or nullptr when the table has none.
template <typename Entry, std::size_t N>
const Entry* FindMenuEntry(const Entry (&table)[N], char key) {
  for (const Entry& entry : table) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}
