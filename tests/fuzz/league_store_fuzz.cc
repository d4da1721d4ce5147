// The league's own files: the first byte picks league.dat (even) or
// leagueq.dat (odd), the rest is the file. A file either reads or is
// damaged; one that reads encodes back to the very bytes it was read from
// (the decoder is strict, so nothing it accepts can change on the next save)
// and keeps the queue's bound.
#include <string>

#include "league/league_store.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes = FuzzBytes(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    LeagueState state;
    if (!DecodeLeagueState(bytes, &state)) return 0;
    FuzzCheck(EncodeLeagueState(state) == bytes, "league.dat: encode(decode(x)) == x");
  } else {
    std::vector<QueuedMail> queue;
    if (!DecodeLeagueQueue(bytes, &queue)) return 0;
    FuzzCheck(queue.size() <= kMaxQueuedMails, "the queue keeps its bound");
    for (const QueuedMail& queued : queue)
      FuzzCheck(!queued.mail.lines.empty() && queued.mail.lines.size() <= kMaxMailLines,
                "a queued mail has 1 to 15 lines");
    FuzzCheck(EncodeLeagueQueue(queue) == bytes, "leagueq.dat: encode(decode(x)) == x");
  }
  return 0;
}
