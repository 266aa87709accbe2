# `cpack` (or the `package` target) makes velm_<version>_<arch>.deb from the installation above.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velm)
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "velm maintainers <velm@velmora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line client of the Velmora software-delivery service")
# Debian wants the lines of the long description kept short.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "velm manages the resources of the Velmora service from a terminal:\n"
  "workspaces, organizations and teams, access control, projects with their\n"
  "repositories and registries, pipelines and pull requests, variable and\n"
  "secret groups, deployment agents and targets, and pipeline runs with their\n"
  "logs and test reports.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmora.example/velm")
# dpkg-shlibdeps computes the library dependencies from the program itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libsecret is loaded only when a token is kept in the system keyring (--keyring), which
# dpkg-shlibdeps cannot see; velm works without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsecret-1-0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debian wants manual pages and the changelog compressed; the plain install keeps them as they are.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStage.cmake)
set(CPACK_VELM_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_VELM_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_VELM_VERSION ${PROJECT_VERSION})

include(CPack)
