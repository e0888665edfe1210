#include "config/diagnostics.h"

namespace orv::setup {

SetupPlan diagnostic(const cmd::Button& button)
{
    SetupPlan plan;
    // send_command makes the address and port checks itself, before each step.
    plan.linkChecks = false;
    plan.steps = button.steps;
    return plan;
}

}  // namespace orv::setup
