// The limit recurrence built for avx512 (see bare_recurrence.h).
#include "bare_recurrence.h"

namespace bench {
namespace {
struct Avx512Tag {};
}  // namespace

extern const BareKernel kBareAvx512 = &bareRecurrence<Avx512Tag, 8>;

}  // namespace bench
