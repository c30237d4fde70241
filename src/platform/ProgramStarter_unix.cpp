#include "platform/ProgramStarter.h"

namespace site {

void prepareStart(QProcess &, const StartPlan &, int)
{
    // No window styles or consoles here: the plan's program and arguments are all.
}

} // namespace site
