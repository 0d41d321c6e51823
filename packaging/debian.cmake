# SPDX-License-Identifier: GPL-3.0-or-later
# cpack -G DEB: a Debian package to the field's standard. Its dependencies come from the libraries
# the program links, plus what it loads at run time: Qt's platform plugins and the comic face; under
# Wayland, Qt's Wayland plugin, recommended. Who maintains it is settled when the package is made
# (packaging/cpack_project.cmake), and its Debian files are written then (debian_install.cmake.in).
set(CPACK_PACKAGE_NAME tileroots)
set(CPACK_PACKAGE_VENDOR "${TILEROOTS_DEVELOPER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "game in French for practising square numbers")
set(CPACK_PACKAGE_DESCRIPTION [[A brick showing a formula such as 7² falls down the play area; steer it
with the arrow keys onto the one of five panels that shows its value (49).
Hits score, misses darken the play area, and the tenth miss loses; the
numbers widen and the fall speeds up as the score grows. The game speaks
French, and can be played by ear with a screen reader and by keyboard alone.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(TILEROOTS_HOMEPAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TILEROOTS_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL and ALSA are loaded when the first sound plays, so no library link names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-comic-neue, libsdl2-2.0-0, libasound2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_STRIP_FILES ON)
set(CPACK_TILEROOTS_MAINTAINER "${TILEROOTS_MAINTAINER}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake)
# The same package of the same build, whoever packs it, wherever and whenever (see the script).
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/normalise_deb.cmake)

# The release tarball (cpack --config CPackSourceConfig.cmake): the files git tracks, and nothing
# else; from a tree without git, such as the tarball itself, everything but what building leaves.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "tileroots-${PROJECT_VERSION}")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "/obj-[^/]*/" "/debian/" "\\\\.swp$" "~$")
set(CPACK_TILEROOTS_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_TILEROOTS_STAGING_DIR "${PROJECT_BINARY_DIR}/tracked-sources")

# What only the Debian package holds: its changelog, and the program stripped as Debian strips it.
find_program(TILEROOTS_GZIP gzip REQUIRED)
set(TILEROOTS_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${TILEROOTS_CHANGELOG} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian_install.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/debian_install.cmake @ONLY)
install(SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/packaging/debian_install.cmake)
include(CPack)
