/*
 * Checks how mail for name@board is split, cleaned, queued or turned away, and how the league's
 * state and queue files come through encoding, truncation and damage. The tests built on LeagueDir
 * work on real files: they write a config, a state or a queue, call the league functions, then
 * read the files back, so the result is judged by what reached the disk. The others work in memory
 * on the codecs, the day and sequence numbers and the text of the top list. The top list tests
 * spell out column widths, so a change to that layout has to be matched in their numbers.
 */
#include "league/league_state.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>
#include <sstream>

namespace {

// The last '@' divides the text because a virus name may hold one itself: "a@b@Board B" gives the
// name "a@b" and the board "Board B". An empty half on either side makes the split fail.
TEST(SplitLeagueAddress, SplitsAtTheLastAt) {
  struct Case {
    const char* text;
    bool ok;
    const char* name;
    const char* board;
  };
  const Case cases[] = {
      {"Bravo@Board B", true, "Bravo", "Board B"},
      {"a@b@Board B", true, "a@b", "Board B"},
      {"Bravo", false, "", ""},
      {"@Board B", false, "", ""},
      {"Bravo@", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string name, board;
    EXPECT_EQ(SplitLeagueAddress(c.text, &name, &board), c.ok) << c.text;
    // The two outputs are compared only after a successful split; what a failed one leaves in them
    // is not fixed by this test.
    if (c.ok) {
      EXPECT_EQ(name, c.name) << c.text;
      EXPECT_EQ(board, c.board) << c.text;
    }
  }
}

}  // namespace

#include "tests/league/league_fixture.h"

namespace {

using LeagueStateTest = LeagueDir;

TEST_F(LeagueStateTest, MailIsQueuedOnlyForAKnownBoard) {
  // Board B is known by the name the sysop gave its link; Board D by the
  // name in its packets (its link has none).
  ReplaceFile(kLeagueConfigFile,
              "board = \"Board A\"\naddress = \"2:100/1\"\noutbound = \"out\"\ninbound = \"in\"\n"
              "[[link]]\naddress = \"2:100/2\"\nname = \"Board B\"\n[[link]]\naddress = \"2:100/4\"\n");
  LeagueState state;
  // Heard from today, so the board does not count as silent. The virus carries no board name of
  // its own, yet the ranking below must show it as "Delta@Board D", so the name has to come from
  // the board's entry.
  state.boards.push_back({{2, 100, 4}, "Board D", 3, TodayNumber(), {2, 100, 4}, TodayNumber(),
                          {{"Delta", "", 500, 1, false}}, {}});
  state.boards.push_back({{2, 100, 5}, "Board E", 3, TodayNumber(), {2, 100, 5}, TodayNumber(),
                          {{"Echo", "", 900, 1, false}}, {}});  // no longer a link
  SaveLeagueState(state);
  struct Case {
    std::string from, to, board;
    std::vector<std::string> lines;
    LeagueMailResult result;
  };
  const std::vector<std::string> text = {"hello"};
  // Three rows are queued and seven are not. Board names match in any case, and this board's own
  // name is as unknown as one nobody has. Text that starts with an empty line counts as no text,
  // since mail ends at its first empty line. "|CL" is nothing but a code, so no recipient is left
  // once codes are dropped. The "Al" row differs from the first row only in its sender.
  const Case cases[] = {
      {"|15Alpha", "Bravo", "Board B", text, LeagueMailResult::Queued},
      {"Alpha", "bravo", "BOARD b", text, LeagueMailResult::Queued},
      {"Alpha", "Delta", "board d", text, LeagueMailResult::Queued},
      {"Alpha", "Echo", "Board E", text, LeagueMailResult::UnknownBoard},
      {"Alpha", "Echo", "Board Z", text, LeagueMailResult::UnknownBoard},
      {"Alpha", "Alpha", "Board A", text, LeagueMailResult::UnknownBoard},
      {"Alpha", "Bravo", "Board B", {}, LeagueMailResult::Refused},
      {"Alpha", "Bravo", "Board B", {"", "after an empty first line"}, LeagueMailResult::Refused},
      {"Alpha", "|CL", "Board B", text, LeagueMailResult::Refused},
      {"Al", "Bravo", "Board B", text, LeagueMailResult::Refused},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QueueLeagueMail(c.from, c.to, c.board, c.lines), c.result) << c.to << "@" << c.board;
  std::vector<QueuedMail> queue = Queue();
  // Only the three accepted mails may be in the file. The assert stops the test here on any other
  // count, because the lines below index up to queue[2].
  ASSERT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue[0].link, (FtnAddress{2, 100, 2}));
  // The sender was given as "|15Alpha"; the colour code is gone before the mail is stored.
  EXPECT_EQ(queue[0].mail.from_name, "Alpha");
  EXPECT_EQ(queue[0].mail.to_name, "Bravo");
  // Mail that has just been queued belongs to no packet yet, which in_packet shows as 0.
  EXPECT_EQ(queue[0].in_packet, 0u);
  EXPECT_EQ(queue[2].link, (FtnAddress{2, 100, 4}));
  // The ranking holds the boards mail can reach and no other: Board E,
  // dropped from league.toml, is in neither.
  std::vector<std::string> ranked;
  // Board B is a link but has no entry in the state, and no local players were written, so neither
  // it nor Board A adds a virus here.
  for (const LeagueVirus& v : LeagueRanking()) ranked.push_back(v.name + "@" + v.board);
  EXPECT_EQ(ranked, (std::vector<std::string>{"Delta@Board D"}));
}

TEST_F(LeagueStateTest, MailTextIsCleanedAndEndsAtItsFirstEmptyLine) {
  WriteConfig("name = \"Board B\"\n");
  std::vector<std::string> lines(20, "line");
  // The code "|CL" goes as a whole, but of the escape sequence only the ESC byte goes. The rest,
  // "[2J", stays as ordinary text, which gives "wipe [2J screen".
  lines[0] = "wipe|CL \x1b[2J screen";
  // Indexes 0 to 15 come before this empty line, so at most 16 of the 20 lines can be kept; the
  // number kept must equal kMaxMailLines.
  lines[16] = "";
  ASSERT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", lines), LeagueMailResult::Queued);
  ASSERT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", {"one", "", "never sent"}),
            LeagueMailResult::Queued);
  std::vector<QueuedMail> queue = Queue();
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue[0].mail.lines.size(), kMaxMailLines);
  EXPECT_EQ(queue[0].mail.lines[0], "wipe [2J screen");
  EXPECT_EQ(queue[1].mail.lines, std::vector<std::string>{"one"});
}

TEST_F(LeagueStateTest, AFullQueueRefusesMore) {
  WriteConfig("name = \"Board B\"\n");
  // The queue is filled by saving it directly rather than through QueueLeagueMail, so the one call
  // below is the first to meet the limit. The unchanged size afterwards shows that a refusal
  // neither adds a mail nor pushes out an older one.
  std::vector<QueuedMail> queue(kMaxQueuedMails);
  for (QueuedMail& q : queue) {
    q.link = {2, 100, 2};
    q.mail = MailTo("Bravo", "Alpha");
  }
  SaveLeagueQueue(queue);
  EXPECT_EQ(QueueLeagueMail("Alpha", "Bravo", "Board B", {"x"}), LeagueMailResult::Refused);
  EXPECT_EQ(Queue().size(), kMaxQueuedMails);
}

TEST_F(LeagueStateTest, ADamagedStateFileIsLeftAlone) {
  // Four letters and a version byte with nothing after them: the file starts like a state file but
  // ends too early to be decoded.
  ReplaceFile(kLeagueStateFile, "ZLVS\x01");
  Deliver(FromBoardB(10));
  std::vector<std::string> report;
  EXPECT_FALSE(LeagueToss(config, &report));
  ASSERT_EQ(report.size(), 1u);
  EXPECT_NE(report[0].find("league.dat is damaged"), std::string::npos);
  EXPECT_EQ(ReadFile(kLeagueStateFile), std::string("ZLVS\x01"));
  // The packet must still be in the inbound directory. Had the failed toss removed it, its
  // contents would be lost, because they could not be recorded in the state.
  EXPECT_EQ(FilesIn("in").size(), 1u);
  WriteSlots({{1, Virus("H1", "Alpha", 10)}});
  EXPECT_EQ(LeagueRanking().size(), 1u) << "this board's own viruses still rank";
}

// The bounds the loaders read to are the sizes of the biggest files the
// codecs write: every count and every text at its limit.
TEST(LeagueStore, TheReadBoundsAreTheBiggestFilesTheCodecsWrite) {
  LeagueBoard board{{2, 100, 2}, std::string(kMaxBoardNameLength, 'B'), 1, 2, {2, 100, 2}, 2, {}, {}};
  board.viruses.assign(kMaxPacketViruses,
                       {std::string(kMaxVirusNameLength, 'v'), "", 9000, 4, false});
  board.headlines.assign(kMaxPacketHeadlines, std::string(kMaxHeadlineLength, 'h'));
  QueuedMail most;
  most.link = {2, 100, 2};
  most.mail.to_name = most.mail.from_name = std::string(kMaxMailNameLength, 'n');
  most.mail.topic = std::string(kMaxMailTopicLength, 't');
  most.mail.lines.assign(kMaxMailLines, std::string(kMaxMailLineLength, 'l'));
  most.mail.origin_board = std::string(kMaxBoardNameLength, 'o');
  // Pending mails are filled to 255 characters in every text, not to the league's own name, topic
  // and line limits used for the queued mail above.
  PendingMail pending{std::string(255, 'r'), std::string(255, 's'), std::string(255, 't'),
                      std::vector<std::string>(kMaxMailLines, std::string(255, 'l'))};
  LeagueState state;
  state.boards.assign(kMaxLeagueLinks, board);
  state.set_aside.assign(kMaxSetAside, {{2, 100, 2}, 7});
  state.pending.assign(kMaxPendingMails, pending);
  // The journal inside the state is filled to the same count as the queue file below, so raising
  // kMaxQueueFileMails makes both files bigger.
  state.journal.assign(kMaxQueueFileMails, most);
  state.delivered.assign(kMaxLeagueLinks * kMaxDeliveredGroups, {{2, 100, 2}, 7, 50});
  std::string bytes = EncodeLeagueState(state);
  // The match is exact on purpose. With a bound too small, a full but valid file would be taken
  // for damaged; with one too large, the loader would read more than a valid file can hold. A
  // field added to the codec has to be added to the bound as well.
  EXPECT_EQ(bytes.size(), kMaxLeagueStateBytes);
  LeagueState state_back;
  EXPECT_TRUE(DecodeLeagueState(bytes, &state_back));

  std::vector<QueuedMail> queue(kMaxQueueFileMails, most);
  bytes = EncodeLeagueQueue(queue);
  EXPECT_EQ(bytes.size(), kMaxLeagueQueueBytes);
  std::vector<QueuedMail> queue_back;
  EXPECT_TRUE(DecodeLeagueQueue(bytes, &queue_back));
}

// A league file bigger than the most it can hold is damaged: it is read no
// further than that bound, the toss and the export stop with a line saying
// so and never write over it, and the game ranks this board only.
TEST_F(LeagueStateTest, AnOversizedLeagueFileIsDamagedReadNoFurtherAndLeftAlone) {
  struct Case {
    const char* file;
    size_t most;
    int64_t size;
  };
  // Each file is tried one byte over its bound, where an off-by-one would show, and at 1 GiB,
  // where reading the whole file would show in the byte count.
  const Case cases[] = {
      {kLeagueStateFile, kMaxLeagueStateBytes, static_cast<int64_t>(kMaxLeagueStateBytes) + 1},
      {kLeagueStateFile, kMaxLeagueStateBytes, int64_t{1} << 30},
      {kLeagueQueueFile, kMaxLeagueQueueBytes, static_cast<int64_t>(kMaxLeagueQueueBytes) + 1},
      {kLeagueQueueFile, kMaxLeagueQueueBytes, int64_t{1} << 30},
  };
  WriteSlots({{1, Virus("H1", "Alpha", 10)}});
  for (const Case& c : cases) {
    const std::string what = std::string(c.file) + " of " + std::to_string(c.size);
    // Both files are removed first, so each case has exactly one bad file and the single report
    // line can only be about that one.
    std::filesystem::remove(kLeagueStateFile);
    std::filesystem::remove(kLeagueQueueFile);
    ReplaceFile(c.file, "ZLVS");
    // truncate lengthens the file here: the four letters stay at the front and the added bytes
    // read as zeros, so no large buffer has to be written.
    ASSERT_EQ(truncate(c.file, c.size), 0) << what;
    Deliver(FromBoardB(10));
    // Toss and export share a signature, so both run on the same bad file through one pointer.
    // Either must fail, whichever of the two files is the bad one.
    for (bool (*run)(const LeagueConfig&, std::vector<std::string>*) : {LeagueToss, LeagueExport}) {
      std::vector<std::string> report;
      // file_bytes_read is a running total, so only its growth during this call is compared with
      // the bound.
      uint64_t before = file_bytes_read;
      EXPECT_FALSE(run(config, &report)) << what;
      EXPECT_LE(file_bytes_read - before, uint64_t{c.most}) << what;
      ASSERT_EQ(report.size(), 1u) << what;
      EXPECT_NE(report[0].find(std::string(c.file) + " is damaged: " + std::to_string(c.size) +
                               " bytes, more than the " + std::to_string(c.most) +
                               " it can hold"),
                std::string::npos)
          << report[0];
    }
    EXPECT_EQ(FileSize(c.file), c.size) << what;
    std::string head;
    // Four bytes and the size are enough to show that nothing wrote over the file, without reading
    // up to 1 GiB back.
    ASSERT_TRUE(ReadFileHead(c.file, 4, head)) << what;
    EXPECT_EQ(head, "ZLVS") << what;
    EXPECT_EQ(FilesIn("in").size(), 1u) << what;
    EXPECT_TRUE(FilesIn("out").empty()) << what;
    // c.file is a char pointer, so one side is made a std::string to compare the text and not the
    // addresses.
    if (c.file == std::string(kLeagueStateFile)) {
      EXPECT_EQ(LeagueRanking().size(), 1u) << "this board's own viruses still rank";
    }
  }
}

TEST(LeagueStore, StateAndQueueRoundTripAndRefuseDamage) {
  LeagueState state;
  state.last_sequence_sent = 77;
  state.boards.push_back({{2, 100, 2}, "Board B", 12, 20000, {2, 100, 2}, 20000,
                          {{"|14Bravo", "Board B", 9000, 4, true}}, {"a headline"}});
  // The second entry uses the largest 32-bit number, so a field stored too narrow would not come
  // back equal.
  state.delivered = {{{2, 100, 2}, 10, 3}, {{2, 100, 3}, 0xFFFFFFFF, 50}};
  LeagueState back;
  std::string bytes = EncodeLeagueState(state);
  ASSERT_TRUE(DecodeLeagueState(bytes, &back));
  EXPECT_EQ(back.delivered, state.delivered);
  EXPECT_EQ(back.last_sequence_sent, 77u);
  ASSERT_EQ(back.boards.size(), 1u);
  EXPECT_EQ(back.boards[0].name, "Board B");
  EXPECT_EQ(back.boards[0].heard_day, 20000);
  EXPECT_EQ(back.boards[0].viruses[0].board, "Board B");
  EXPECT_TRUE(back.boards[0].viruses[0].dead);
  EXPECT_EQ(back.boards[0].headlines, std::vector<std::string>{"a headline"});
  // Every shorter prefix must be refused, down to the empty string, and so must one byte too many:
  // a decoder has to use up its input exactly.
  for (size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_FALSE(DecodeLeagueState(bytes.substr(0, cut), &back)) << cut;
  EXPECT_FALSE(DecodeLeagueState(bytes + "x", &back));
  // A file of version 3 (before the delivered mails) still reads.
  std::string older = bytes.substr(0, bytes.size() - 2 - 2 * 12);
  // The delivered mails are the last section: a 2-byte count and two entries of 12 bytes, so 26
  // bytes were cut off. The version is the byte after the four-letter mark; without this change
  // the shortened text would simply be a truncated current file.
  older[4] = 3;
  ASSERT_TRUE(DecodeLeagueState(older, &back));
  EXPECT_TRUE(back.delivered.empty());
  EXPECT_EQ(back.boards.at(0).name, "Board B");

  std::vector<QueuedMail> queue(1);
  queue[0].link = {2, 100, 2};
  queue[0].in_packet = 5;
  queue[0].mail = LeagueDir::MailTo("Bravo", "Alpha");
  std::vector<QueuedMail> queue_back;
  bytes = EncodeLeagueQueue(queue);
  ASSERT_TRUE(DecodeLeagueQueue(bytes, &queue_back));
  ASSERT_EQ(queue_back.size(), 1u);
  EXPECT_EQ(queue_back[0].in_packet, 5u);
  EXPECT_EQ(queue_back[0].mail, queue[0].mail);
  for (size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_FALSE(DecodeLeagueQueue(bytes.substr(0, cut), &queue_back)) << cut;
}

TEST(LeagueStore, DayNumbersCountAcrossMonthsAndYears) {
  EXPECT_EQ(DayNumber(1970, 1, 1), 0);
  // 9 days are left in December after the 22nd, and 6 more lead to 6 January, which makes 15.
  EXPECT_EQ(DayNumber(2027, 1, 6) - DayNumber(2026, 12, 22), 15);
  EXPECT_EQ(DayNumber(2028, 3, 1) - DayNumber(2028, 2, 28), 2);  // a leap year
  LeagueBoard board;
  board.heard_day = DayNumber(2026, 12, 22);
  // Fifteen days without a word are still accepted; on the sixteenth the board counts as silent.
  EXPECT_FALSE(BoardSilent(board, DayNumber(2027, 1, 6)));
  EXPECT_TRUE(BoardSilent(board, DayNumber(2027, 1, 7)));
}

TEST(LeagueSequence, NeverBelowTheLastOrTheClock) {
  clock_hook = LeagueTestClock;
  league_clock_day = 0;
  LeagueState state;
  // Nothing has been sent, so the clock alone decides. From the start of 2025 to 2026-12-22 is 365
  // + 355 = 720 days, or 62,208,000 seconds, just above the limit checked here.
  uint32_t from_clock = NextSequence(state);
  EXPECT_GT(from_clock, 62000000u);  // seconds since 2025 on 2026-12-22
  // The last number sent is now ahead of the clock, so the next one is that number plus one;
  // falling back to the clock would repeat numbers already used.
  state.last_sequence_sent = from_clock + 100;
  EXPECT_EQ(NextSequence(state), from_clock + 101);
  // The hook is global, so it is cleared to keep the test clock out of later tests.
  clock_hook = nullptr;
}

TEST(LeagueTop, PlainNamesBiggestFirstAsGiven) {
  // Both kinds of colour code, "|14" and "`4", must vanish from the plain text.
  std::string text = LeagueTopText({{"|14Bravo", "Board B", 9000, 4, false},
                                    {"`4Gooey", "Board A", 64, 1, true}});
  EXPECT_NE(text.find("  1.  Bravo "), std::string::npos) << text;
  EXPECT_NE(text.find("Board B"), std::string::npos);
  EXPECT_NE(text.find("9000     4  alive"), std::string::npos) << text;
  EXPECT_NE(text.find("  2.  Gooey "), std::string::npos) << text;
  EXPECT_NE(text.find("dead"), std::string::npos);
  EXPECT_EQ(text.find('|'), std::string::npos);
  EXPECT_NE(LeagueTopText({}).find("no viruses"), std::string::npos);
}

TEST(LeagueTop, EveryLineFitsAnEightyColumnConsoleWithBoardNamesWhole) {
  // The longest names and the largest size there are, coloured; beside
  // them the longest board decides the board column, the name gives way.
  const std::string name = "|12" + std::string(25, 'N') + "|14" + std::string(25, 'M');
  struct Case {
    size_t longest_board;
    size_t name_shown;  // columns of the name
  };
  // Name and board share 47 columns, and the board gets at least 20. A longest board of 7 or 20
  // therefore leaves 27 for the name, 21 leaves 26 and 30 leaves 17. With 6 for the place, 1
  // between the two, 12 for the size, 6 for the level and 7 for "  alive", the line comes to 79.
  const Case cases[] = {{7, 27}, {20, 27}, {21, 26}, {30, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.longest_board);
    const std::string longest(c.longest_board, 'B');
    std::string text = LeagueTopText({{name, longest, 2147483647, 12, true},
                                      {"Short", "Board C", 5, 1, false}});
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
      EXPECT_LE(line.size(), 79u) << line;
    // The heading and two entries.
    EXPECT_EQ(count, 3);
    // What is cut is the end of the long name; board and figures stay whole.
    std::string shown = (std::string(25, 'N') + std::string(25, 'M')).substr(0, c.name_shown);
    // The place takes 6 columns and a space follows the name, so the board starts at offset 7 +
    // name_shown, in the heading as in the entries.
    size_t board_column = 47 - c.name_shown;
    EXPECT_NE(text.find("  1.  " + shown + " " + longest +
                        std::string(board_column - longest.size(), ' ') +
                        "  2147483647    12  dead\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  2.  Short" + std::string(c.name_shown - 5, ' ') + " Board C" +
                        std::string(board_column - 7, ' ') + std::string(11, ' ') + "5     1  alive\n"),
              std::string::npos)
        << text;
    // The heading's columns stand over the entries'.
    EXPECT_EQ(text.find("Board"), 7 + c.name_shown) << text;
  }
}

TEST(LeagueTop, PlacesPastNineHundredNinetyNineTakeTheirRoomFromTheName) {
  // A league of many boards: the place column widens with the count, the
  // name column gives way, the board column (30 here) stays whole.
  const std::string board(30, 'B');
  struct Case {
    int viruses;
    size_t name_shown;
  };
  // The place column is 3 digits wide up to 999 and grows with the count; each further digit costs
  // the name one column: 17, 16, 15. The line stays at 79 at most.
  const Case cases[] = {{999, 17}, {1000, 16}, {10000, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viruses);
    std::vector<LeagueVirus> ranking(c.viruses, {std::string(50, 'N'), board, 2147483647, 12, true});
    std::string text = LeagueTopText(ranking);
    std::istringstream lines(text);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    ASSERT_EQ(all.size(), static_cast<size_t>(c.viruses) + 1);
    for (const std::string& line : all) ASSERT_LE(line.size(), 79u) << line;
    // The last place has as many digits as the column is wide, so this line starts without
    // padding.
    const std::string last = std::to_string(c.viruses) + ".  " + std::string(c.name_shown, 'N') +
                             " " + board + "  2147483647    12  dead";
    EXPECT_EQ(all.back(), last);
    const size_t place_column = std::max<size_t>(3, std::to_string(c.viruses).size());
    // The first place is right-aligned under the widest one: with 1000 viruses the line starts
    // with three spaces and then "1.  N".
    EXPECT_EQ(all[1].substr(0, place_column + 4), std::string(place_column - 1, ' ') + "1.  N");
    EXPECT_EQ(all[0].find("Virus"), all.back().find('N'));
    EXPECT_EQ(all[0].find("Board"), all.back().find('B'));
  }
}

}  // namespace
