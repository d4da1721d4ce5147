/*
 * Checks the menu table lookups on one small table, where an entry with a null label is hidden: it
 * takes no row but is still listed among the keys and found by its key.
 */
#include "door/menu_table.h"

#include <gtest/gtest.h>

namespace {

struct Entry {
  char key;
  const char* label;
};

// Hidden keys between and around the shown ones.
const Entry kTable[] = {
    {'*', nullptr}, {'A', "ttack"}, {'B', "attle"}, {'!', nullptr}, {'Q', "uit"}, {'Z', nullptr},
};

TEST(MenuTable, KeysInTheTablesOrderHiddenOnesToo) {
  EXPECT_EQ(MenuKeys(kTable), "*AB!QZ");
}

TEST(MenuTable, ShownEntriesTakeRowsInOrderAndHiddenOnesNone) {
  EXPECT_EQ(ShownMenuEntries(kTable), 3);
  struct Case {
    char key;
    int row;
  };
  for (const Case& c : {Case{'A', 7}, Case{'B', 8}, Case{'Q', 9}, Case{'*', 0}, Case{'!', 0},
                        Case{'Z', 0}, Case{'X', 0}}) {
    // With 7 as the first row, Q lands on 9 because the hidden ! before it is skipped; 0 means
    // hidden or unknown.
    EXPECT_EQ(MenuEntryRow(kTable, 7, c.key), c.row) << c.key;
  }
}

TEST(MenuTable, FindsEachKeysOwnEntry) {
  for (const Entry& entry : kTable) EXPECT_EQ(FindMenuEntry(kTable, entry.key), &entry);
  EXPECT_EQ(FindMenuEntry(kTable, 'X'), nullptr);
}

}  // namespace
