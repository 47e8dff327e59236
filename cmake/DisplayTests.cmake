# Registers the named tests (gtest filters) of a test program with CTest,
# each filter run in a process of its own under a virtual X server of its
# own. Nothing else registers them: without a display they skip themselves.
# The CTest names start with NAME (the program's name by default), which
# keeps them when the program is renamed.
function(add_display_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME" "")
  if(NOT arg_NAME)
    set(arg_NAME ${target})
  endif()
  foreach(filter ${arg_UNPARSED_ARGUMENTS})
    string(REPLACE "*" "all" name "${arg_NAME}.under_xvfb.${filter}")
    without_child_helpers(run_filter "${filter}")
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run-under-xvfb
                     $<TARGET_FILE:${target}> --gtest_filter=${run_filter})
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS display)
  endforeach()
endfunction()
