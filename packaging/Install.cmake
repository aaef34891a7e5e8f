# The install rules and the Debian package. `cmake --install build --prefix /usr` (or with
# DESTDIR) lays out exactly what the package holds:
#   bin/                       tarvik, tarvik-report, tarvik-run (once tools/run builds it),
#                              tarvik-stand-sim
#   share/applications/        the desktop entry
#   share/icons/hicolor/       the icon, scalable and as PNG in six sizes
#   share/metainfo/            the AppStream metadata
#   share/man/man1/            a man page for each command
#   share/tarvik/              the shipped data: everything in the repository's share/ folder
#                              (limits profiles, plans, DUT profiles) except its README
# Installed like this the program keeps its files in the user's folders (src/core/AppPaths.h).
include(GNUInstallDirs)

# `cmake --install` and cpack take what is built and build nothing themselves (the tests and
# benchmarks are not installed): build first, or build the target tarvik-programs, which is
# every installed program (scripts/package does).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TARVIK_APP_ID example.tarvik.Tarvik)
set(TARVIK_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

# The program and the command-line tools, each with its man page, as far as this tree builds
# them (tarvik-run once tools/run exists).
set(TARVIK_PROGRAMS tarvik)
foreach(tool tarvik-report tarvik-run tarvik-stand-sim)
  if(TARGET ${tool})
    list(APPEND TARVIK_PROGRAMS ${tool})
  endif()
endforeach()
foreach(program ${TARVIK_PROGRAMS})
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${TARVIK_PACKAGING_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(tarvik-programs DEPENDS ${TARVIK_PROGRAMS})

install(FILES ${TARVIK_PACKAGING_DIR}/${TARVIK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TARVIK_PACKAGING_DIR}/${TARVIK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${TARVIK_PACKAGING_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/share/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvik
        PATTERN README.md EXCLUDE)

# The Debian package: `cpack --config build/CPackConfig.cmake`, or scripts/package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarvik Test Systems")
set(CPACK_PACKAGE_CONTACT "Tarvik Test Systems <support@tarvik.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Control program for an automatic test stand for computer power supplies")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
 Tarvik ATE Control drives a test stand for computer power supplies over a
 serial port: live readings of twelve rails with pass/fail marks, power on and
 off, manual loading, the four tests the stand runs by itself (cross-load map,
 efficiency and fan run, noise map, +5V standby run) with their maps and
 curves, result files, calibration upload and PDF/CSV reports.
 .
 Also tarvik-report (verdicts and reports of a result file from the command
 line) and tarvik-stand-sim (a simulated stand on a pseudo-terminal).")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tarvik.example")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tarvik_VERSION_amd64.deb
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The dependencies are the packages of the shared libraries the programs link
# (dpkg-shlibdeps). The "Tahoma" look comes from Wine's fonts when they are there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)  # the .deb lands here
include(CPack)
