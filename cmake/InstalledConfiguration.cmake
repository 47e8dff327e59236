# Run at install time, after the scene is installed: writes the system's
# configuration file into data_dir (relative to the prefix, or absolute) with
# its scene/ paths made absolute, so that the installed system runs from any
# working folder. The prefix is the one given to `cmake --install --prefix`;
# DESTDIR only stages the files.
function(install_configuration configuration data_dir)
  if(IS_ABSOLUTE "${data_dir}")
    set(installed_data_dir "${data_dir}")
  else()
    set(installed_data_dir "${CMAKE_INSTALL_PREFIX}/${data_dir}")
  endif()
  # CMake installs under a relative prefix in the install's working folder,
  # which is the current source folder of an install script.
  cmake_path(ABSOLUTE_PATH installed_data_dir)

  file(READ "${configuration}" text)
  # Values only: a path begins a value or follows a comma of a list.
  string(REGEX REPLACE "([:,][ \t]*)scene/" "\\1${installed_data_dir}/scene/" text "${text}")

  get_filename_component(name "${configuration}" NAME)
  set(destination "$ENV{DESTDIR}${installed_data_dir}/${name}")
  message(STATUS "Installing: ${destination}")
  file(WRITE "${destination}" "${text}")
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${destination}" PARENT_SCOPE)
endfunction()
