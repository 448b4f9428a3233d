# Runs one fuzz target for SECONDS on its seeds (SEEDS, read only) and the inputs kept by earlier
# runs (WORK, where this run adds what it finds); fails on any crash, leak, sanitizer report or
# broken invariant, which libFuzzer writes to WORK/../crash-* with the input that caused it.
foreach(var FUZZER SEEDS WORK SECONDS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunFuzz.cmake needs -D${var}=...")
  endif()
endforeach()
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(artifacts "${WORK}/.." ABSOLUTE)
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -print_final_stats=1 -timeout=20 -rss_limit_mb=2048
    -artifact_prefix=${artifacts}/ "${WORK}" "${SEEDS}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
# The figures of the run: executions, inputs kept, coverage.
string(REGEX MATCHALL "stat::[a-z_]+: *[0-9]+" stats "${out}")
string(REPLACE ";" "\n  " stats "${stats}")
file(GLOB kept "${WORK}/*")
list(LENGTH kept kept_count)
message("${FUZZER}: ${kept_count} inputs kept in ${WORK}\n  ${stats}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the fuzz target failed (status ${status}):\n${out}")
endif()
