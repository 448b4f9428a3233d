# Runs a test program as an unprivileged user when ctest runs as root.
#
#   cmake -DTEST_PROGRAM=<program> [-DGTEST_FILTER=<filter>] -P RunUnprivileged.cmake
#
# Root reads and writes files whatever their permissions, so the tests of an unreadable or
# read-only file skip themselves as root, and CI runs as root. Here the program runs again as user
# and group 65534 (nobody), with a test folder of that user's own, and every test it selects must
# run: a test that reports SKIPPED fails this run. Run by anyone but root it prints that it skips,
# since the suite's own run already covers those tests.
#
# The build tree may lie where that user cannot go (a clone under /root), so the program and the
# leak suppressions named in LSAN_OPTIONS are copied into a fresh folder under /tmp first. The
# sanitizers' other options come through the environment unchanged.

if(NOT TEST_PROGRAM)
  message(FATAL_ERROR "RunUnprivileged.cmake: TEST_PROGRAM is not set")
endif()
set(user 65534)

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  message("not root: the unprivileged run is for root only; the suite's own run covers its tests")
  return()
endif()

find_program(SETPRIV setpriv)
if(NOT SETPRIV)
  message(FATAL_ERROR "setpriv (util-linux) is missing, so the tests cannot run unprivileged")
endif()

execute_process(COMMAND mktemp -d /tmp/passo-unprivileged.XXXXXX
  OUTPUT_VARIABLE place OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made)
if(NOT made EQUAL 0 OR NOT IS_DIRECTORY "${place}")
  message(FATAL_ERROR "could not make a folder under /tmp")
endif()

get_filename_component(program_name "${TEST_PROGRAM}" NAME)
file(COPY "${TEST_PROGRAM}" DESTINATION "${place}")
file(MAKE_DIRECTORY "${place}/tmp" "${place}/home")
if(DEFINED ENV{LSAN_OPTIONS} AND "$ENV{LSAN_OPTIONS}" MATCHES "suppressions=([^:]+)")
  set(suppressions "${CMAKE_MATCH_1}")
  file(COPY "${suppressions}" DESTINATION "${place}")
  get_filename_component(suppressions_name "${suppressions}" NAME)
  string(REPLACE "suppressions=${suppressions}" "suppressions=${place}/${suppressions_name}"
    lsan_options "$ENV{LSAN_OPTIONS}")
  set(ENV{LSAN_OPTIONS} "${lsan_options}")
endif()
execute_process(COMMAND chown -R ${user}:${user} "${place}" RESULT_VARIABLE owned)
if(NOT owned EQUAL 0)
  file(REMOVE_RECURSE "${place}")
  message(FATAL_ERROR "could not give ${place} to user ${user}")
endif()

set(ENV{PASSO_TEST_TMP} "${place}/tmp")
set(ENV{HOME} "${place}/home")
set(args)
if(GTEST_FILTER)
  list(APPEND args "--gtest_filter=${GTEST_FILTER}")
endif()
execute_process(
  COMMAND "${SETPRIV}" --reuid=${user} --regid=${user} --clear-groups "${place}/${program_name}" ${args}
  WORKING_DIRECTORY "${place}"
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
file(REMOVE_RECURSE "${place}")
message("${output}")

if(NOT result EQUAL 0)
  message(FATAL_ERROR "${program_name} as user ${user} failed: ${result}")
endif()
if(output MATCHES "\\[  SKIPPED \\]")
  message(FATAL_ERROR "${program_name} as user ${user} skipped tests; unprivileged, every one must run")
endif()
if(NOT output MATCHES "\\[  PASSED  \\] [1-9][0-9]* test")
  message(FATAL_ERROR "${program_name} as user ${user} ran no test")
endif()
