# Packages made by CPack from the install rules: a .deb on Debian-like
# systems (cpack -G DEB in the build folder), a .zip of the installed tree
# elsewhere.

set(MORVANE_PACKAGE_MAINTAINER "Tovrik" CACHE STRING
    "Maintainer field of the packages, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VENDOR Tovrik)
set(CPACK_PACKAGE_CONTACT "${MORVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "morning report from news, weather and a daily saying")
set(CPACK_PACKAGE_DESCRIPTION
"Morvane prepares a team's morning report. One window shows the ten
current headlines of a news channel, the weather of a city with five
lifestyle indices, and a daily saying. Two buttons write the report as
a short text file, plain or with HTML links. The --report option writes
the same report without a window, for schedulers.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Morvane)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Qt, libmdb and the C++ runtime from the programs' own links (dpkg-shlibdeps)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ...and what the programs start or load by name rather than link:
# xdg-open opens reports and articles.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
# Chinese captions need a CJK font; the window prefers these two. Beside
# WenQuanYi Micro Hei (whose ℃ draws nothing) DejaVu Sans draws the digits
# and symbols. Qt's own texts (message box buttons, the file dialog) come in
# the user's language with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, fonts-dejavu-core, qt6-translations-l10n")
# mdb-export and friends read the installed copies of the databases.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mdbtools")

# The licence goes with the programs: on Debian-like systems as the package's
# copyright file in Debian's machine-readable format (the licence's text taken
# from LICENSE, each line indented, blank lines as " ."), elsewhere as it is.
if(WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE MORVANE_LICENSE_TEXT)
    string(STRIP "${MORVANE_LICENSE_TEXT}" MORVANE_LICENSE_TEXT)
    string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" MORVANE_LICENSE_TEXT "${MORVANE_LICENSE_TEXT}")
    string(REPLACE "\n" "\n " MORVANE_LICENSE_TEXT " ${MORVANE_LICENSE_TEXT}")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
    install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

include(CPack)
