option(PEOPLE_FINDER_WARNINGS_AS_ERRORS "Fail the build on a warning in the project's own code" OFF)

# The warnings of the project's own code; omniidl's output is compiled without
# them, as we do not write it. The middleware's callbacks take parameters that
# an implementation need not use.
function(target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wno-unused-parameter)
  if(PEOPLE_FINDER_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
