# Compiles through ccache when it is installed, unless the caller chose another launcher.
# Included before the first target is made: targets copy the launcher when they are created.
option(VELM_USE_CCACHE "Compile through ccache when it is installed" ON)

if(VELM_USE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(VELM_CCACHE_PROGRAM ccache)
  if(VELM_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${VELM_CCACHE_PROGRAM})
  endif()
endif()

if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "(^|/)ccache$")
  # ccache does not cache a compilation that uses a precompiled header unless it may trust the
  # header's macros and time stamps, and the header is always fresher than the sources using it.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CMAKE_CXX_COMPILER_LAUNCHER})
  message(STATUS "Compiler cache: ${CMAKE_CXX_COMPILER_LAUNCHER}")
endif()
