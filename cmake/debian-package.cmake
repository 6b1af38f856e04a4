# `cpack -G DEB` in a build folder: a Debian package of what `cmake --install`
# installs (the programs under bin/, the notes under share/doc/). Its
# dependencies are read off the shared libraries the executables link
# (dpkg-shlibdeps, Debian's dpkg-dev), and nothing is added by hand.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "artificial ground-motion records (groundsim), velocity pulses (faultwave) and their companion tool (gmtool)")
set(CPACK_PACKAGE_CONTACT "groundmotion developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
