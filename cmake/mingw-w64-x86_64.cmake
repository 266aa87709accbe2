# Cross compilation for Windows x86-64 with Debian's mingw-w64 compiler (POSIX thread model,
# so std::thread and std::mutex work). Libraries built for the target are found through
# CMAKE_PREFIX_PATH; see scripts/build-windows.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(VELM_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELM_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${VELM_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${VELM_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${VELM_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# Target libraries live in the mingw sysroot or in the prefixes given by CMAKE_PREFIX_PATH,
# which lie outside the root path, so both are searched.
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# One self-contained executable: the C++ runtime, libgcc and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test discovery and ctest run the Windows programs under wine.
find_program(VELM_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VELM_WINE64 NAMES wine64)
if(VELM_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELM_WINE64})
endif()
