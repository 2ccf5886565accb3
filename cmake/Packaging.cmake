# The Debian package of everything the build installs: the programs and
# orvex-space-info, the textures and sample spaces, the desktop entries, the
# file types, the icons and the AppStream metadata.  Its runtime
# dependencies are read from the binaries by dpkg-shlibdeps (Debian's
# dpkg-dev), not listed by hand.  In a build tree:
#   cpack -G DEB        writes orvex_VERSION_ARCH.deb
# The package installs into /usr; the programs find their data from their
# own folder (../share/orvex), wherever the build was configured to install.
set(CPACK_PACKAGE_NAME orvex)
set(CPACK_PACKAGE_VENDOR "The Orvex developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fly through curved three-dimensional spaces")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvex lets you fly through a spherical, flat or hyperbolic space, and through
multiconnected spaces given by a group of isometries, where you see the
repeated images of the scenery that the topology produces: a spinning Earth
in every copy of the fundamental domain and the edges of the Dirichlet
domain drawn as beams.  It opens generator files (*.gen) and matrix files
(*.mat); sample spaces come with it.")
set(ORVEX_PACKAGE_CONTACT "The Orvex developers <maintainers@users.noreply.c-seed-15423386.example>"
    CACHE STRING "Maintainer of the Debian package, \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT "${ORVEX_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVEX_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tests and benchmarks install nothing; everything installed ships.
include(CPack)
