# Run at install time: the system's configuration file, written into data_dir
# (relative to the prefix, or absolute) with its scene/ paths made absolute,
# so that the installed system runs from any working folder. The prefix is
# the one given to `cmake --install --prefix`; DESTDIR only stages the files.

# Where data_dir lies once installed, as an absolute path.
function(installed_data_dir data_dir result)
  if(IS_ABSOLUTE "${data_dir}")
    set(path "${data_dir}")
  else()
    set(path "${CMAKE_INSTALL_PREFIX}/${data_dir}")
  endif()
  # CMake installs under a relative prefix in the install's working folder,
  # which is the current source folder of an install script.
  cmake_path(ABSOLUTE_PATH path)
  set(${result} "${path}" PARENT_SCOPE)
endfunction()

# Run before anything is installed: the configuration holds one value a
# line, and lists of paths split at commas, so a comma or a line break in
# the data folder would cut the paths that name the scene.
function(check_installed_data_dir data_dir)
  installed_data_dir("${data_dir}" path)
  if(path MATCHES "[,\n\r]")
    message(FATAL_ERROR "cannot install the people finder into \"${path}\": the installed "
                        "configuration names the scene by paths in comma-separated lists, which "
                        "a comma or a line break in the path would cut. Choose a prefix without "
                        "either.")
  endif()
endfunction()

# Run after the scene is installed.
function(install_configuration configuration data_dir)
  installed_data_dir("${data_dir}" data_path)
  file(READ "${configuration}" text)
  # Values only: a path begins a value or follows a comma of a list.
  string(REGEX REPLACE "([:,][ \t]*)scene/" "\\1${data_path}/scene/" text "${text}")

  get_filename_component(name "${configuration}" NAME)
  set(destination "$ENV{DESTDIR}${data_path}/${name}")
  message(STATUS "Installing: ${destination}")
  file(WRITE "${destination}" "${text}")
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${destination}" PARENT_SCOPE)
endfunction()
