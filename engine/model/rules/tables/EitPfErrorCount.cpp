#include "engine/model/rules/tables/EitPfErrorCount.h"

namespace orv {

// PROVISIONAL: the repetition monitor is not on the branch yet.
void countEitPfError(TableRepetitionMonitor*) {}

}  // namespace orv
