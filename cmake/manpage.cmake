# The manual page morvane(1): docs/morvane.1.in with the version and the
# date filled in, compressed as Debian wants it (gzip -9n: no name, no time,
# so the same page gives the same bytes), installed under man1. Not on
# Windows, which has no man.
if(WIN32)
    return()
endif()
find_program(MORVANE_GZIP gzip REQUIRED)

set(manpage_dir ${PROJECT_BINARY_DIR}/docs)
configure_file(${PROJECT_SOURCE_DIR}/docs/morvane.1.in ${manpage_dir}/morvane.1 @ONLY)
add_custom_command(
    OUTPUT ${manpage_dir}/man1/morvane.1.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${manpage_dir}/morvane.1 ${manpage_dir}/man1/morvane.1
    COMMAND ${MORVANE_GZIP} -9nf ${manpage_dir}/man1/morvane.1
    DEPENDS ${manpage_dir}/morvane.1
    COMMENT "Compressing the manual page"
    VERBATIM)
add_custom_target(morvane_manpage ALL DEPENDS ${manpage_dir}/man1/morvane.1.gz)
install(FILES ${manpage_dir}/man1/morvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
