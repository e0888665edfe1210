# Sourced by scripts/sanitize.sh and scripts/fuzz.sh: every sanitizer report
# ends the program with a failing status and a symbolized stack. Leaks are
# looked for too: the suite runs leak-free against Debian's Qt, so no leak
# needs suppressing.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_odr_violation=2"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
