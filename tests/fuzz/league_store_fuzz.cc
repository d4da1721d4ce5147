// The league's own files: the first byte picks league.dat (even) or
// leagueq.dat (odd), the rest is the file. A file either reads or is
// damaged; one of this version that reads encodes back to the very bytes it
// was read from (the decoder is strict, so nothing it accepts can change on
// the next save). A file of version 1 is read and saved as this version:
// what it holds then reads back the same, and saves to the same bytes.
#include <string>

#include "league/league_store.h"
#include "records/le_fields.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool OfThisVersion(std::string_view bytes) {
  return bytes.size() >= 6 && GetU16(bytes, 4) == kLeagueStoreVersion;
}

// The file saved again: the same bytes for this version, and for an older
// one a file of this version that reads to what the old one held.
template <typename T>
void CheckSavedAgain(std::string_view bytes, const T& read, std::string (*encode)(const T&),
                     bool (*decode)(std::string_view, T*), const char* what) {
  const std::string again = encode(read);
  if (OfThisVersion(bytes)) {
    FuzzCheck(again == bytes, what);
    return;
  }
  FuzzCheck(OfThisVersion(again), "an older file is saved as this version");
  T reread;
  FuzzCheck(decode(again, &reread), "an older file saved again reads");
  FuzzCheck(encode(reread) == again, "an older file saved again holds what it held");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes = FuzzBytes(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    LeagueState state;
    if (!DecodeLeagueState(bytes, &state)) return 0;
    CheckSavedAgain<LeagueState>(bytes, state, EncodeLeagueState, DecodeLeagueState,
                                 "league.dat: encode(decode(x)) == x");
  } else {
    std::vector<QueuedMail> queue;
    if (!DecodeLeagueQueue(bytes, &queue)) return 0;
    FuzzCheck(queue.size() <= kMaxQueuedMails, "the queue keeps its bound");
    for (const QueuedMail& queued : queue)
      FuzzCheck(!queued.mail.lines.empty() && queued.mail.lines.size() <= kMaxMailLines,
                "a queued mail has 1 to 15 lines");
    CheckSavedAgain<std::vector<QueuedMail>>(bytes, queue, EncodeLeagueQueue, DecodeLeagueQueue,
                                             "leagueq.dat: encode(decode(x)) == x");
  }
  return 0;
}
