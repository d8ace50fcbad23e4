# The Debian package: everything the install rules put under /usr, its version the project's, its
# dependencies worked out from the binaries by dpkg-shlibdeps. scripts/package.sh builds it:
#   cpack --config build/dev/CPackConfig.cmake    ->  build/dev/package/orvane_<version>_amd64.deb
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "orvane")
set(CPACK_PACKAGE_VENDOR "Halvex")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo mastering effect: standalone app, VST3 and LV2 plug-ins")
# One string: its lines become the control file's long description as they are.
set(CPACK_PACKAGE_DESCRIPTION "\
Orvane masters a stereo mix: input gain, de-hiss and revive restoration, a
four-times oversampled tube stage, six master targets (CD, Instagram, Radio,
Vinyl, Club, Streaming) that each set an equaliser, a glue compressor, mono bass
and a make-up gain, a lookahead limiter, and a dry/wet mix with output gain.
Orv AI listens to the material and sets the controls from what it hears.

This package holds the standalone application (orvane), the VST3 and LV2
plug-ins, and orvane-render, which masters WAV, AIFF and FLAC files offline with
the same processor.")
set(CPACK_PACKAGE_CONTACT "Halvex <https://halvex.audio>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # orvane_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVANE_UPDATE_ORIGIN}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# orvane-render opens libavcodec's libraries for its codec check instead of linking them, where
# dpkg-shlibdeps would see them.
get_property(orvane_libav_packages GLOBAL PROPERTY ORVANE_LIBAV_PACKAGES)
list(JOIN orvane_libav_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# xz makes a third of gzip's size (4.1 MB against 11.5 MB) for a longer build; on every core.
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
set(CPACK_THREADS 0)

include(CPack)
