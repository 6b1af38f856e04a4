// The limit recurrence built for avx2 (see bare_recurrence.h).
#include "bare_recurrence.h"

namespace bench {
namespace {
struct Avx2Tag {};
}  // namespace

extern const BareKernel kBareAvx2 = &bareRecurrence<Avx2Tag, 4>;

}  // namespace bench
