#include "runtime/work_limit.h"

namespace runtime {
namespace {
// Per thread, like the runs it bounds; a quiet in-process run on the thread
// keeps the limit its caller set.
thread_local uint64_t limit = 0;
thread_local uint64_t spent = 0;
}  // namespace

void setWorkLimit(uint64_t units) {
  limit = units;
  spent = 0;
}

void chargeWork(uint64_t units) {
  if (limit == 0) return;
  if (units > limit - spent) throw WorkLimitReached{};
  spent += units;
}

}  // namespace runtime
