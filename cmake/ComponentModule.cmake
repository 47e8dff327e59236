# A component module: a shared library named after its type, without the lib
# prefix, loadable by name.
function(add_component_module name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_link_libraries(${name} PUBLIC rtm)
  target_warnings(${name})
endfunction()
