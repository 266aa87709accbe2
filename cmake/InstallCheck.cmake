# Run first by `cmake --install`: refuses to start when any destination directory cannot be
# written, so that a prefix writable only in part is not left with half an installation.
# Expects VELM_INSTALL_DIRS, the destinations relative to the prefix.
set(velm_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
foreach(relative IN LISTS VELM_INSTALL_DIRS)
  # The directory itself may not exist yet: whoever creates it needs to write its parent.
  set(velm_dir "${velm_root}/${relative}")
  while(NOT IS_DIRECTORY "${velm_dir}")
    get_filename_component(velm_parent "${velm_dir}" DIRECTORY)
    if(velm_parent STREQUAL velm_dir)
      break()
    endif()
    set(velm_dir "${velm_parent}")
  endwhile()
  set(velm_probe "${velm_dir}/.velm-install-probe")
  execute_process(COMMAND ${CMAKE_COMMAND} -E touch "${velm_probe}"
                  RESULT_VARIABLE velm_failed OUTPUT_QUIET ERROR_QUIET)
  if(velm_failed)
    message(FATAL_ERROR "cannot install into ${velm_root}: ${velm_dir} is not writable")
  endif()
  file(REMOVE "${velm_probe}")
endforeach()
