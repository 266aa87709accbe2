# libjq and the oniguruma regular expression library it needs, as one imported target, Jq::Jq.
# On Debian they are the shared libraries of libjq-dev and libonig-dev; for Windows,
# scripts/build-windows.sh builds static ones from Debian's sources into prefixes on
# CMAKE_PREFIX_PATH. Static libjq does not carry its dependencies, so they are named here:
# oniguruma and, on Windows, shlwapi for its path functions.
# jq.h and jv.h are C headers without extern "C": include them inside an extern "C" block.
# Cross-compiling, the build machine's own jq.h in /usr/include must not stand in for the
# target's: only the given prefixes are searched.
set(jq_find_options)
if(CMAKE_CROSSCOMPILING)
  set(jq_find_options NO_CMAKE_SYSTEM_PATH NO_SYSTEM_ENVIRONMENT_PATH)
endif()
find_path(JQ_INCLUDE_DIR jq.h ${jq_find_options})
find_library(JQ_LIBRARY jq ${jq_find_options})
find_library(ONIG_LIBRARY onig ${jq_find_options})
if(NOT JQ_INCLUDE_DIR OR NOT JQ_LIBRARY OR NOT ONIG_LIBRARY)
  if(CMAKE_CROSSCOMPILING)
    set(jq_hint "run scripts/build-windows.sh --deps and pass its prefixes in CMAKE_PREFIX_PATH")
  else()
    set(jq_hint "install Debian's libjq-dev and libonig-dev (scripts/deps.sh)")
  endif()
  message(FATAL_ERROR "libjq not found (jq.h: ${JQ_INCLUDE_DIR}, libjq: ${JQ_LIBRARY}, "
                      "libonig: ${ONIG_LIBRARY}): ${jq_hint}")
endif()

add_library(Jq::Jq UNKNOWN IMPORTED)
set_target_properties(Jq::Jq PROPERTIES
  IMPORTED_LOCATION "${JQ_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${JQ_INCLUDE_DIR}")
target_link_libraries(Jq::Jq INTERFACE "${ONIG_LIBRARY}" $<$<BOOL:${WIN32}>:shlwapi>)
