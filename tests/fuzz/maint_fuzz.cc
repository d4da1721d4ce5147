// maint.dat, the daily pass's stamp: a parsed stamp is two numbers, and what
// it asks for follows from them alone; a stamp of a day and month is the
// stamp WriteMaintStamp writes, and reads back as written.
#include <string>

#include "shell/maintenance.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(FuzzBytes(data, size));
  long day = -1, month = -1;
  if (ParseMaintStamp(text, day, month)) {
    for (int today_month = 1; today_month <= 12; ++today_month) {
      MaintenanceDue due = DueFromStamp(day, month, 15, today_month);
      if (month != today_month) FuzzCheck(due == MaintenanceDue::kNewMonth, "a new month");
      else if (day != 15) FuzzCheck(due == MaintenanceDue::kNewDay, "a new day");
      else FuzzCheck(due == MaintenanceDue::kNone, "the same day");
    }
    std::string written = std::to_string(day) + "\r\n" + std::to_string(month) + "\r\n";
    long day_again = -1, month_again = -1;
    FuzzCheck(ParseMaintStamp(written, day_again, month_again) && day_again == day &&
                  month_again == month,
              "a stamp reads back as written");
  }
  return 0;
}
