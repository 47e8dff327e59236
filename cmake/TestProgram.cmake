include(GoogleTest)

# A GoogleTest program from the given sources; add_labelled_tests registers
# its tests with CTest.
function(add_test_program name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE rtm GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE SCENE_DIR="${PROJECT_SOURCE_DIR}/scene"
                                             BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  target_warnings(${name})
endfunction()

# The gtest filter that leaves out, of those that filter picks, the tests
# whose names end in Child: helpers that their parent test runs in a process
# of its own, skipping when run by anyone else.
function(without_child_helpers out filter)
  if(filter MATCHES "-")
    set(${out} "${filter}:*Child" PARENT_SCOPE)
  else()
    set(${out} "${filter}-*Child" PARENT_SCOPE)
  endif()
endfunction()

# Registers the tests of a test program with CTest under one label, so that a
# quick loop can pick the fast ones:
#   unit     in the test's process alone
#   process  starts processes: managers, tools, a naming service, itself
#   soak     minutes long
#   display  needs an X display: add_display_tests registers these alone
# FILTER (a gtest filter) picks some of the program's tests; PROPERTIES are
# further CTest properties of each. A CTest name is the test's gtest name,
# which for a parameterised test ends in the name its INSTANTIATE_TEST_SUITE_P
# gives the case, never in a print of the parameter.
function(add_labelled_tests target label)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "FILTER" "PROPERTIES")
  without_child_helpers(filter "${arg_FILTER}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER ${filter} NO_PRETTY_VALUES
                       PROPERTIES LABELS ${label} ${arg_PROPERTIES})
endfunction()

# A test program whose tests run in its own process only.
function(add_unit_test name)
  add_test_program(${name} ${ARGN})
  add_labelled_tests(${name} unit)
endfunction()

# A test program whose tests start processes.
function(add_process_test name)
  add_test_program(${name} ${ARGN})
  add_labelled_tests(${name} process)
endfunction()
