# Read by cpack: Debian packages need a build configured with -DCMAKE_INSTALL_PREFIX=/usr.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_TAVREL_CONFIGURED_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "the build was configured for ${CPACK_TAVREL_CONFIGURED_PREFIX}; "
        "Debian packages need -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh sets it)")
endif()
