# Checked builds, each in a build folder of its own (scripts/sanitize.sh,
# scripts/fuzz.sh):
#
#   ORV_SANITIZE=address,undefined  every target built and linked with these
#       sanitizers; the first report ends the program (no recovery), so a test
#       that provokes one fails. Meant for clang; Qt itself stays uninstrumented.
#   ORV_FUZZ=ON  the libFuzzer targets of fuzz/ (clang only). Everything else is
#       instrumented for coverage as well, and ORV_SANITIZE defaults to
#       address,undefined so a broken rule and a memory fault both stop the run.
set(ORV_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined")
option(ORV_FUZZ "Build the fuzz targets (clang and libFuzzer)" OFF)

if(ORV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORV_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  if(NOT ORV_SANITIZE)
    set(ORV_SANITIZE address,undefined)
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(ORV_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "ORV_SANITIZE needs clang or GCC")
  endif()
  add_compile_options(-fsanitize=${ORV_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ORV_SANITIZE})
endif()
