# A Google Benchmark program from the given sources.
function(add_benchmark name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE rtm benchmark::benchmark)
  target_warnings(${name})
endfunction()
