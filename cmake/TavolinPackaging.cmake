# Install rules and packages of the program for the people who use it.
#   Linux:   `cmake --install` puts tavolin, its menu entry and its icon under the prefix;
#            `cpack` in a Release tree makes tavolin_<version>_<arch>.deb.
#   Windows: `cpack` in the cross-compiled tree makes tavolin-<version>-win64.zip: tavolin.exe and a
#            read-me in Chinese, in one folder.
# tavolin-demo is installed by neither: it shows a fictional school's timetables, and a student who
# starts it from a menu could take them for real ones. It is run from the source tree
# (scripts/demo.sh).
set(TAVOLIN_PACKAGE_MAINTAINER "Tavolin developers <tavolin@localhost>" CACHE STRING
    "Maintainer named in the .deb package (\"Name <address>\")")

if(WIN32)
  # Notepad of Windows 7 needs CR LF line ends, and a byte-order mark to take the text as UTF-8.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in
                 ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS tavolin RUNTIME DESTINATION .)
  # An ASCII name: the ZIP folder of Windows 7 reads entry names in the OEM code page, so a Chinese
  # file name would arrive garbled.
  install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)
else()
  include(GNUInstallDirs)
  install(TARGETS tavolin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/tavolin.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/tavolin.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(CPACK_PACKAGE_NAME tavolin)
set(CPACK_PACKAGE_VENDOR "Tavolin")
set(CPACK_PACKAGE_CONTACT "${TAVOLIN_PACKAGE_MAINTAINER}")
# All four parts: CPack's default would drop the fourth.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "free-period table of a student group, saved as .xls")
# Lines of at most 80 characters, as dpkg and apt show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tavolin builds a weekly free-period table for a student group (a club, a"
  "class committee): 7 weekdays by 5 period blocks, listing in every slot the"
  "members who have no lesson then. It fetches each member's class timetable"
  "from the school's timetable site, fills the names in and saves the table"
  "as an Excel 97-2003 workbook (.xls)."
  ""
  "This build talks to ${TAVOLIN_SITE_BASE_ADDRESS}.")
set(CPACK_STRIP_FILES ON)
# Only binary packages: a source package of this tree would sweep up build/.
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tavolin-${PROJECT_VERSION}-win64)
  # One folder in the archive, so that unpacking it never scatters files.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVOLIN_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries the program links (Qt, libcurl, the C++ runtime) come from dpkg-shlibdeps. Qt's
  # X11 platform plugin, loaded at run time, ships in libqt6gui6 with the libraries it needs.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Chinese text needs a CJK font; Qt's own dialogs speak Chinese with Qt's translations.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
      "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei, qt6-translations-l10n")
endif()

include(CPack)
