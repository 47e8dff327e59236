# A program that hosts one component: it links the component's module and is
# told the module's initialiser and the component's type name.
function(add_component_runner program module init_function type_name)
  add_executable(${program} ${PROJECT_SOURCE_DIR}/runner/ComponentRunner.cpp)
  target_link_libraries(${program} PRIVATE ${module})
  target_compile_definitions(${program} PRIVATE
    COMPONENT_MODULE_INIT=${init_function}
    COMPONENT_TYPE_NAME="${type_name}")
  target_warnings(${program})
endfunction()
