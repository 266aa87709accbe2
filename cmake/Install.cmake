# Installation: the program, the manual page and completion files generated from the command
# catalogue while building, and the copyright notice.
include(GNUInstallDirs)

set(velm_install_dirs ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DOCDIR})
if(NOT CMAKE_CROSSCOMPILING)
  list(APPEND velm_install_dirs ${CMAKE_INSTALL_MANDIR}/man1
       ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
       ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
       ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
endif()
install(CODE "set(VELM_INSTALL_DIRS \"${velm_install_dirs}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallCheck.cmake)

install(TARGETS velm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The documents are made by a build-time tool, which cannot run when cross-compiling.
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(velm_docs ${PROJECT_SOURCE_DIR}/tools/velm_docs.cpp)
  target_link_libraries(velm_docs PRIVATE velm_cli)
  velm_warnings(velm_docs)

  set(VELM_DOCS_DIR ${PROJECT_BINARY_DIR}/docs)
  set(velm_documents
      ${VELM_DOCS_DIR}/velm.1 ${VELM_DOCS_DIR}/velm.bash ${VELM_DOCS_DIR}/_velm
      ${VELM_DOCS_DIR}/velm.fish)
  add_custom_command(
    OUTPUT ${velm_documents}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELM_DOCS_DIR}
    COMMAND velm_docs manual ${PROJECT_VERSION} ${VELM_DOCS_DIR}/velm.1
    COMMAND velm_docs completion bash ${VELM_DOCS_DIR}/velm.bash
    COMMAND velm_docs completion zsh ${VELM_DOCS_DIR}/_velm
    COMMAND velm_docs completion fish ${VELM_DOCS_DIR}/velm.fish
    DEPENDS velm_docs
    COMMENT "Generating the manual page and the completion files")
  add_custom_target(velm_documents ALL DEPENDS ${velm_documents})

  install(FILES ${VELM_DOCS_DIR}/velm.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${VELM_DOCS_DIR}/velm.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME velm)
  install(FILES ${VELM_DOCS_DIR}/_velm DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
  install(FILES ${VELM_DOCS_DIR}/velm.fish
          DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
endif()

# The licence, as a machine-readable Debian copyright file so that the package can use it too:
# velm's own terms and those of the JSON library, which is compiled into the program. Both are
# the MIT licence, which Debian calls Expat; its text is LICENSE's, without the copyright line.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE velm_licence)
string(REGEX REPLACE "^MIT License\n\nCopyright[^\n]*\n\n" "" velm_licence "${velm_licence}")
string(STRIP "${velm_licence}" velm_licence)
string(REPLACE "\n" "\n " velm_licence "${velm_licence}")
string(REPLACE "\n \n" "\n .\n" velm_licence "${velm_licence}")
string(CONCAT velm_copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: velm\n"
  "Upstream-Contact: velm maintainers <velm@velmora.example>\n\n"
  "Files: *\n"
  "Copyright: 2026 The velm authors\n"
  "License: Expat\n\n"
  "Files: nlohmann/*\n"
  "Copyright: 2013-2022 Niels Lohmann\n"
  "License: Expat\n"
  "Comment: JSON for Modern C++, a header-only library compiled into the program.\n\n"
  "License: Expat\n"
  " ${velm_licence}\n")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/copyright CONTENT "${velm_copyright}" @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(VELM_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME install
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/test_install.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(install PROPERTIES LABELS install TIMEOUT 300)
endif()
