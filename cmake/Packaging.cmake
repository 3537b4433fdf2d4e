# What the build ships besides the programs (the manual, the man page, the desktop icons) and
# the Debian package that installs them: programs in /usr/bin, their data in
# /usr/share/ordal, the desktop entry, the icons and the MIME types in their XDG places.
include(GNUInstallDirs)

# Debian's own python3 carries the modules installed by scripts/setup-deps.sh.
if(EXISTS /usr/bin/python3)
  set(ORDAL_PYTHON /usr/bin/python3)
else()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(ORDAL_PYTHON ${Python3_EXECUTABLE})
endif()
set(ORDAL_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/ordal)

# The manual: docs/manual/*.md to HTML beside the programs, where the help window finds it.
file(GLOB ORDAL_MANUAL_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/docs/manual/*.md ${PROJECT_SOURCE_DIR}/docs/manual/images/*)
set(ORDAL_MANUAL_DIR ${PROJECT_BINARY_DIR}/bin/manual)
add_custom_command(
  OUTPUT ${ORDAL_MANUAL_DIR}/contents.json
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ORDAL_MANUAL_DIR}
  COMMAND ${ORDAL_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/build-manual.py
          ${PROJECT_SOURCE_DIR}/docs/manual ${ORDAL_MANUAL_DIR}
  DEPENDS ${ORDAL_MANUAL_SOURCES} ${PROJECT_SOURCE_DIR}/scripts/build-manual.py
  COMMENT "Manual in HTML"
  VERBATIM)
add_custom_target(ordal-manual ALL DEPENDS ${ORDAL_MANUAL_DIR}/contents.json)
add_dependencies(ordal ordal-manual)

# The man page of ordal-cli, made from its own --help texts.
set(ORDAL_MAN_PAGE ${PROJECT_BINARY_DIR}/man/ordal-cli.1.gz)
add_custom_command(
  OUTPUT ${ORDAL_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
  COMMAND ${ORDAL_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/make-manpage.py
          $<TARGET_FILE:ordal-cli> ${PROJECT_VERSION} ${ORDAL_MAN_PAGE}
  DEPENDS ordal-cli ${PROJECT_SOURCE_DIR}/scripts/make-manpage.py
  COMMENT "Man page of ordal-cli"
  VERBATIM)
add_custom_target(ordal-man-page ALL DEPENDS ${ORDAL_MAN_PAGE})

# The program's icon and the five document icons as PNGs of the usual sizes and as SVGs.
add_subdirectory(${PROJECT_SOURCE_DIR}/src/tools ${PROJECT_BINARY_DIR}/tools)
set(ORDAL_ICON_STAMP ${PROJECT_BINARY_DIR}/icons/stamp)
add_custom_command(
  OUTPUT ${ORDAL_ICON_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT_BINARY_DIR}/icons
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:ordal-icon-export> ${PROJECT_BINARY_DIR}/icons
  COMMAND ${CMAKE_COMMAND} -E touch ${ORDAL_ICON_STAMP}
  DEPENDS ordal-icon-export
  COMMENT "Desktop icons"
  VERBATIM)
add_custom_target(ordal-icons ALL DEPENDS ${ORDAL_ICON_STAMP})

# Installed beside the system's libraries: no library path of their own.
set_target_properties(ordal ordal-cli PROPERTIES INSTALL_RPATH "")
# The import templates, written by the program's own workbook writer beside the programs.
set(ORDAL_TEMPLATES
  ${PROJECT_BINARY_DIR}/bin/批量开户导入模板.xlsx ${PROJECT_BINARY_DIR}/bin/代发代扣导入模板.xlsx)
add_custom_command(
  OUTPUT ${ORDAL_TEMPLATES}
  COMMAND $<TARGET_FILE:ordal-template-export> ${PROJECT_BINARY_DIR}/bin
  DEPENDS ordal-template-export
  COMMENT "Import templates"
  VERBATIM)
add_custom_target(ordal-templates ALL DEPENDS ${ORDAL_TEMPLATES})
add_dependencies(ordal ordal-templates)
add_dependencies(ordal-cli ordal-templates)

install(TARGETS ordal ordal-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
  ${PROJECT_SOURCE_DIR}/data/Param.ini ${PROJECT_SOURCE_DIR}/data/ordal.ini ${ORDAL_TEMPLATES}
  DESTINATION ${ORDAL_SHARE_DIR})
install(DIRECTORY ${ORDAL_MANUAL_DIR} DESTINATION ${ORDAL_SHARE_DIR})
install(FILES ${ORDAL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ordal.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ordal-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ordal.xml)
install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ordal)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "ordal <ordal@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "代发代扣: payroll, direct debit and batch account-opening files for the bank")
set(CPACK_PACKAGE_DESCRIPTION
  "Prepares the batch files a company hands to its bank (payroll, direct debit, batch account\nopening), reads the bank's return files and converts them to and from Excel, text, DBF\nand the Shenzhen formats. Includes the desktop program ordal and the command-line tool\nordal-cli.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries come from dpkg-shlibdeps; what no binary links but the programs load
# (the SQLite driver of the payee history) or need (a font with the Chinese characters) is
# named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, shared-mime-info, desktop-file-utils")
include(CPack)
