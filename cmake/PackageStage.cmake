# Run by CPack on the staged installation before the .deb is made: compresses the manual page as
# Debian requires and adds the Debian changelog. Reproducible: gzip -n stores no name or time.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9nf "${root}/${CPACK_VELM_MANDIR}/man1/velm.1"
                COMMAND_ERROR_IS_FATAL ANY)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(stamp_epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  string(TIMESTAMP stamp_epoch "%s" UTC)
endif()
execute_process(COMMAND date -u -R -d "@${stamp_epoch}" OUTPUT_VARIABLE stamp
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${root}/${CPACK_VELM_DOCDIR}/changelog"
     "velm (${CPACK_VELM_VERSION}) stable; urgency=medium\n\n"
     "  * Release ${CPACK_VELM_VERSION}.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${stamp}\n")
execute_process(COMMAND ${GZIP} -9nf "${root}/${CPACK_VELM_DOCDIR}/changelog"
                COMMAND_ERROR_IS_FATAL ANY)
