/*
 * Feeds league.toml texts to ParseLeagueConfig and checks the values read or the error given. One
 * good text, kGood, is the base: the bad cases are mostly that text with a single piece swapped by
 * Replace, so each should fail for its own reason only. The address parser that the config's
 * addresses follow is also tested alone at the end.
 */
#include "league/league_config.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The cases below search this text for exact pieces, so a change here must be carried into them.
// The second link's address ends in .0 to show that point 0 is read as the node itself.
const char kGood[] =
    "board = \"Board A\"\n"
    "address = \"2:100/1\"\n"
    "outbound = \"/var/spool/binkd/outbound\"\n"
    "inbound = \"/var/spool/binkd/inbound\"\n"
    "[[link]]\n"
    "address = \"2:100/2\"\n"
    "[[link]]\n"
    "address = \"1:5/7.0\"\n"
    "name = \"Board C\"\n";

TEST(LeagueConfig, ReadsAGoodFile) {
  LeagueConfig config;
  std::string error;
  ASSERT_TRUE(ParseLeagueConfig(kGood, &config, &error)) << error;
  EXPECT_EQ(config.board, "Board A");
  EXPECT_EQ(config.address, (FtnAddress{2, 100, 1}));
  EXPECT_EQ(config.outbound, "/var/spool/binkd/outbound");
  EXPECT_EQ(config.inbound, "/var/spool/binkd/inbound");
  ASSERT_EQ(config.links.size(), 2u);
  EXPECT_EQ(config.links[0].address, (FtnAddress{2, 100, 2}));
  EXPECT_EQ(config.links[0].name, "");
  EXPECT_EQ(config.links[1].address, (FtnAddress{1, 5, 7}));
  EXPECT_EQ(config.links[1].name, "Board C");
  EXPECT_NE(FindLink(config, {1, 5, 7}), nullptr);
  EXPECT_EQ(FindLink(config, {1, 5, 8}), nullptr);
}

// "x.x.x...": a dotted key of that many parts.
std::string DottedKey(int parts) {
  std::string key = "x";
  for (int i = 1; i < parts; ++i) key += ".x";
  return key;
}

// Changes the first match only: replacing "2:100/1" touches the board's own address, which stands
// before the links. Without a match the text comes back unchanged, and a bad case built on it
// would then parse and fail its test.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(LeagueConfig, BadFilesAreOneClearLine) {
  const std::string good = kGood;
  struct Case {
    std::string text;
    const char* reason;
  };
  // Columns count from 1: "board = " takes 8, so the 33rd bracket, the first past the depth of 32,
  // is at column 41. In the same way the bad byte after board = "Board and a blank is at column
  // 16. Links count from 1 too. A "link = 3" added at the end belongs to the last [[link]] table,
  // hence an unknown key there, while at the top it clashes with the tables' own name.
  const Case cases[] = {
      {"board = \"x\n", "TOML syntax"},
      // toml11 recurses into nested arrays: these overflowed its stack.
      {"board = " + std::string(60000, '['), "line 1 column 41: arrays or inline tables nested deeper than 32"},
      {"", "\"board\" is missing"},
      {Replace(good, "board = \"Board A\"", "board = 5"), "\"board\" must be a string"},
      {Replace(good, "Board A", "Board|12A"), "\"board\" must be"},
      {Replace(good, "Board A", "A@B"), "\"board\" must be"},
      {Replace(good, "Board A", std::string(31, 'b')), "\"board\" must be"},
      {Replace(good, "Board A", "Board\\u0007A"), "control character"},
      {Replace(good, "address = \"2:100/1\"", ""), "\"address\" is missing"},
      {Replace(good, "2:100/1", "2:100/1.5"), "is a point"},
      {Replace(good, "2:100/1", "2:100"), "zone:net/node"},
      {Replace(good, "2:100/1", "2:100/x"), "zone:net/node"},
      {Replace(good, "2:100/1", "2:100/99999"), "zone:net/node"},
      {Replace(good, "2:100/1", "0:100/1"), "zone 0"},
      {Replace(good, "2:100/1", "2:100/1@fidonet"), "zone:net/node"},
      {Replace(good, "outbound = \"/var/spool/binkd/outbound\"", "outbound = \"\""), "\"outbound\" is empty"},
      {Replace(good, "inbound = \"/var/spool/binkd/inbound\"\n", ""), "\"inbound\" is missing"},
      {Replace(good, "board =", "bord = \"x\"\nboard ="), "unknown key \"bord\""},
      {Replace(good, "name = \"Board C\"", "nme = \"C\""), "[[link]] 2: unknown key \"nme\""},
      {Replace(good, "2:100/2", "2:100/1"), "[[link]] 1: is this board's own address"},
      {Replace(good, "1:5/7.0", "2:100/2"), "[[link]] 2: 2:100/2 is listed twice"},
      {Replace(good, "Board C", "board a"), "this board's own name"},
      {Replace(good, "[[link]]\naddress = \"2:100/2\"", "[[lonk]]\naddress = \"2:100/2\""),
       "unknown key \"lonk\""},
      {"link = 3\n" + good.substr(0, good.find("[[link]]")), "\"link\" must be [[link]] tables"},
      {good + "link = 3\n", "[[link]] 2: unknown key \"link\""},
      {Replace(good, "Board A", "Board \xff"), "line 1 column 16: not valid UTF-8"},
      {Replace(good, "Board A", "Board \xc0\x80"), "not valid UTF-8"},
      {good + std::string(70 * 1024, '#'), "larger than"},
      {DottedKey(30000) + " = 1\n" + good,
       "line 1 column 1: a dotted key of more than 8 parts"},
  };
  for (const Case& c : cases) {
    LeagueConfig config;
    // A marker value shows that a failed parse leaves the caller's config as it was.
    config.board = "untouched";
    std::string error;
    EXPECT_FALSE(ParseLeagueConfig(c.text, &config, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.reason << " / " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(config.board, "untouched");
  }
}

TEST(LeagueConfig, TooManyLinks) {
  // Removes the first [[link]] header, then the next line cuts at that link's address, which
  // leaves just the board's own keys.
  std::string text = Replace(kGood, "[[link]]", "");
  text = text.substr(0, text.find("address = \"2:100/2\""));
  // Nodes 2 to 102 make 101 links, one over the limit. Starting at 2 avoids the board's own
  // address, and distinct nodes avoid the error for a link listed twice.
  for (int node = 2; node <= 102; ++node)
    text += "[[link]]\naddress = \"2:100/" + std::to_string(node) + "\"\n";
  LeagueConfig config;
  std::string error;
  EXPECT_FALSE(ParseLeagueConfig(text, &config, &error));
  EXPECT_NE(error.find("more than 100"), std::string::npos) << error;
}

TEST(FtnAddress, ParsesAndPrints) {
  FtnAddress a;
  std::string error;
  ASSERT_TRUE(ParseFtnAddress("21:4/32767", &a, &error));
  EXPECT_EQ(FtnAddressText(a), "21:4/32767");
  ASSERT_TRUE(ParseFtnAddress("2:100/0", &a, &error));  // a net's host
  EXPECT_EQ(a.node, 0);
  // Empty parts, swapped separators, a minus sign, a bare trailing dot and a leading blank are all
  // refused; nothing is trimmed or filled in.
  for (const char* bad : {"", ":/", "2:/1", "2:100/", "2/100:1", "-2:100/1", "2:100/1.", " 2:100/1"})
    EXPECT_FALSE(ParseFtnAddress(bad, &a, &error)) << bad;
}

}  // namespace
