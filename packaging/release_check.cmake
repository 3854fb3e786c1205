# Run by cpack before it packages: a release names the one who packaged it, not the placeholder
# (nor an address of the reserved example and invalid domains).
if(CPACK_GLASSFALL_RELEASE AND
   (CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL CPACK_GLASSFALL_MAINTAINER_PLACEHOLDER OR
    CPACK_DEBIAN_PACKAGE_MAINTAINER MATCHES "@([^>]*\\.)?(example\\.(org|com|net)|invalid)>"))
    message(FATAL_ERROR
            "glassfall: a Release package needs its maintainer: configure with "
            "-DGF_PACKAGE_MAINTAINER=\"Your Name <you@your.domain>\" (or give cpack "
            "-D \"CPACK_DEBIAN_PACKAGE_MAINTAINER=Your Name <you@your.domain>\").")
endif()
