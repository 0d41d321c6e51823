# cpack -G DEB: a Debian package whose dependencies come from the libraries the program links,
# plus what it loads at run time: Qt's platform plugins and the comic face.
set(CPACK_PACKAGE_NAME tileroots)
set(CPACK_PACKAGE_VENDOR "${TILEROOTS_DEVELOPER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "jeu pour s'entraîner aux carrés")
set(CPACK_PACKAGE_DESCRIPTION "A brick showing a formula such as 7² falls down the play area; steer it onto the\npanel that shows its value. A game in French for practising square numbers.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TILEROOTS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TILEROOTS_HOMEPAGE}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-comic-neue")
set(CPACK_STRIP_FILES ON)
include(CPack)
