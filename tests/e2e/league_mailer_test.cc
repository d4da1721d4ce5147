// The league over the real mailer: two boards' binkd on loopback carry
// what each board leaves in its outbound to the other board's inbound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/e2e/harness_mailer.h"

namespace e2e {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

class LeagueMailer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BinkdBinary().empty()) {
      GTEST_SKIP() << "binkd is not installed (scripts/deps.sh installs the Debian package)";
    }
    std::string error;
    ASSERT_TRUE(mailers.StartServer(&error)) << error;
  }
  void TearDown() override {
    if (HasFailure()) std::cout << mailers.Logs();
  }
  void Poll() {
    std::string error;
    ASSERT_TRUE(mailers.PollOnce(&error)) << error;
  }
  LoopbackMailers mailers;
};

// The configurations themselves: a file named in a flow file with '^' goes
// across in a password session, lands in the protected inbound, and leaves
// the sender's outbound with its flow file; one session carries both ways.
TEST_F(LeagueMailer, FlowFilesCrossBothWaysInOneProtectedSession) {
  const Mailer& a = mailers.a();
  const Mailer& b = mailers.b();
  WriteAll(a.root + "/from-a.bin", std::string("A to B\0\x01\xFF", 9));
  WriteAll(a.FlowFile(b), "^" + a.root + "/from-a.bin\n");
  WriteAll(b.root + "/from-b.bin", "B to A");
  WriteAll(b.FlowFile(a), "^" + b.root + "/from-b.bin\n");

  Poll();

  EXPECT_EQ(ReadAll(b.Inbound() + "/from-a.bin"), std::string("A to B\0\x01\xFF", 9));
  EXPECT_EQ(ReadAll(a.Inbound() + "/from-b.bin"), "B to A");
  for (const std::string& gone : {a.root + "/from-a.bin", a.FlowFile(b),
                                  b.root + "/from-b.bin", b.FlowFile(a)}) {
    EXPECT_FALSE(Exists(gone)) << gone;
  }
  EXPECT_TRUE(std::filesystem::is_empty(a.UnprotectedInbound()));
  EXPECT_TRUE(std::filesystem::is_empty(b.UnprotectedInbound()));
}

}  // namespace
}  // namespace e2e
