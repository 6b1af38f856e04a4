#include "runtime/work_limit.h"

namespace runtime {
namespace {
uint64_t limit = 0;
uint64_t spent = 0;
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
