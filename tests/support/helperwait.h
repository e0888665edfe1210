#pragma once

namespace orv::test {

/// How long a test waits for a helper program (orv-sim, ser2net) to start,
/// to report what it was asked for, or to end. Each wait returns as soon as
/// it is met, so the limit is generous: a busy two-core machine running the
/// sanitizer build is slow to start a program, and a limit it misses would
/// fail a test that is not at fault.
constexpr int HelperWaitMs = 30'000;

}  // namespace orv::test
