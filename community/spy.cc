#include "community/spy.h"

#include <string>

#include "community/mail.h"
#include "door/door.h"
#include "records/player.h"
#include "records/score_file.h"
#include "records/score_store.h"

namespace {

// Reads the other player's name; false (after the pause) when it is too
// short to look for.
bool ReadOtherName(std::string& typed) {
  typed = LineInput(0, 40, TextCharacters(), "");
  if (typed.size() < 2) {
    PressAnyKey();
    return false;
  }
  return true;
}

// Looks the name up. Slot 0 (after the message and the pause) when nobody
// has that name.
FoundRecord LookUp(const std::string& typed, ScoreSnapshot* snapshot = nullptr) {
  FoundRecord found = LookUpVirus(typed, snapshot);
  if (found.slot == 0) {
    WritePipedLine("|15Sorry, I couldn't Find that person");
    PressAnyKey();
  }
  return found;
}

// The receiver in the store's file. Another node's save sorts scores.dat,
// so while the caller typed the amount the record found may have moved:
// the slot found is tried first, then the last slot with that name, as the
// search picks. 0 when nobody has the name any more.
int LocateReceiver(const ScoreFile& file, int found, const std::string& typed) {
  const std::string expected_name = UpperCase(typed);
  auto holds = [&](int slot) {
    if (!SlotOnFile(file, slot)) return false;
    const Player& stored = file.image[slot];
    // The caller's own stored record is never the receiver.
    return stored.slot_free == 0 && stored.handle.Get() != CallerHandle() &&
           PlainVirusName(stored) == expected_name;
  };
  if (holds(found)) return found;
  for (int slot = kPlayerSlots; slot >= 1; --slot)
    if (holds(slot)) return slot;
  return 0;
}

}  // namespace

TransferResult SettleTransfer(uint16_t giver_pods, uint16_t receiver_pods,
                              int amount) {
  int room = 65535 - receiver_pods;
  int given = amount < room ? amount : room;
  return {static_cast<uint16_t>(giver_pods - kTransferFee - given),
          static_cast<uint16_t>(receiver_pods + given), given};
}

void SpyOnPlayer() {
  ClearScreen();
  if (player.pods < kSpyFee) {
    WritePipedLine(
        "|12This option cost's 5 protoplasm pods and you don't have that "
        "much!");
    PressAnyKey();
    return;
  }
  WritePipedLine(
      "|13Ok, I'll give you someone elses stats for 5 protoplasm pods.");
  WritePiped("|15Who would you like to spy on: ");
  std::string typed;
  if (!ReadOtherName(typed)) return;
  FoundRecord found = LookUp(typed);
  if (found.slot == 0) return;
  const Player& other = found.record;
  WritePipedLine("|13" + CapitaliseWords(typed) + "  |15#" +
                 IntToStr(found.slot));
  player.pods -= kSpyFee;
  WritePipedLine("|15RealName|05: |07" + CallerText(other.handle.Get()));
  WritePipedLine("|15Size|05: |07" + IntToStr(other.size));
  WritePipedLine("|15Last On|05: |07" + IntToStr(other.last_month) +
                 "/" + IntToStr(other.last_day) + "/" +
                 IntToStr(other.last_year));
  WritePipedLine("|15Protoplasm Pods|05: |07" + IntToStr(other.pods));
  PressAnyKey();
}

void TransferPods() {
  ClearScreen();
  if (player.pods < 2) {
    WritePipedLine("|12This option cost's 1 protoplasm pod and you either don't have that");
    WritePipedLine("|12much or you only have 1, hence, none to give out.");
    PressAnyKey();
    return;
  }
  WritePipedLine("|13Ok, I'll transfer your pods for 1 protoplasm pod.");
  WritePiped("|15Who would you like to transfer to: ");
  std::string typed;
  if (!ReadOtherName(typed)) return;
  // The player's own stored record is no receiver either, even under a
  // name given up in the exchange this visit: the next save frees it.
  bool to_self = UpperCase(typed) == PlainVirusName(player);
  FoundRecord found;
  ScoreSnapshot looked_up;
  if (!to_self) {
    found = LookUp(typed, &looked_up);
    if (found.slot == 0) return;
    // Compared by handle: another node's save may have moved the records,
    // so a slot remembered from the login may now hold someone else.
    to_self = found.record.handle.Get() == CallerHandle();
  }
  if (to_self) {
    WritePipedLine("|07Why are you transfering them to yourself? Fool.");
    PressAnyKey();
    return;
  }
  int most = player.pods - kTransferFee;
  WritePiped("|13Ok, How many can they have |15[|05MAX. " + IntToStr(most) +
             "|15]|08: ");
  std::string amount_text = LineInput(0, 10, "1234567890-", "");
  // The amount is judged whole: cut to 16 bits, 70000 would pass as 4464,
  // and a negative amount would take pods from the receiver. A number too
  // long for StrToInt (which gives 0) is no amount either.
  int32_t amount = StrToInt(amount_text);
  bool not_a_number =
      amount == 0 && amount_text.find_first_of("123456789") != std::string::npos;
  if (not_a_number || amount > most || amount < 0) {
    WritePipedLine("|04You don't have that many.");
    PressAnyKey();
    return;
  }
  // The receiver's pods and the giver's record in one store: a visit that
  // ended before its next save (a crash, a power cut) would otherwise keep
  // the pods the receiver already has.
  TransferResult result{};
  bool given = false;
  ChangeScores([&](ScoreFile& file) {
    FoundRecord receiver{LocateReceiver(file, found.slot, typed), {}};
    if (receiver.slot == 0) return;
    receiver.record = file.image[receiver.slot];
    result = SettleTransfer(player.pods, receiver.record.pods, amount);
    receiver.record.pods = result.receiver_pods;
    PutRecord(file, receiver.slot, receiver.record);
    player.pods = result.giver_pods;
    StoreInPlayIn(file);
    given = true;
  }, &looked_up);
  if (!given) {
    WritePipedLine("|15Sorry, I couldn't Find that person");
    PressAnyKey();
    return;
  }
  SendMail(typed, player.virus_name.Get(), "Protoplasm!",
           "My Friend! I just transfered " + IntToStr(result.given) +
               " protoplams pods to you. ENJOY!");
  WritePipedLine("|15Success!");
  PressAnyKey();
}
