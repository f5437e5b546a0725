# The build's version: the git description of the source (`git describe --tags --always --dirty`)
# when it is a git checkout, else the project's version. Two things follow from it:
#   TAVREL_BUILD_VERSION    the description itself, as the programs print it (--version)
#   TAVREL_PACKAGE_VERSION  a Debian upstream version made from it (digits first; no hyphen)
# and the library tavrel_build_version, whose TavrelBuildVersion() returns the description as of
# the last build: the file is written again at every build and recompiled only when it changed.
set(TAVREL_VERSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/WriteBuildVersion.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/VersionText.cmake)
tavrel_describe_source(${CMAKE_SOURCE_DIR} ${PROJECT_VERSION} TAVREL_BUILD_VERSION)
tavrel_package_version(${TAVREL_BUILD_VERSION} ${PROJECT_VERSION} TAVREL_PACKAGE_VERSION)
message(STATUS "Tavrel version ${TAVREL_BUILD_VERSION} (package ${TAVREL_PACKAGE_VERSION})")

set(version_source ${CMAKE_BINARY_DIR}/generated/BuildVersion.cpp)
add_custom_target(tavrel_build_version_file
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DFALLBACK=${PROJECT_VERSION}
        -DOUTPUT=${version_source} -P ${TAVREL_VERSION_SCRIPT}
    BYPRODUCTS ${version_source}
    COMMENT "Reading the source's git description" VERBATIM)
# Written once now, so the library has its source before the first build.
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DFALLBACK=${PROJECT_VERSION}
    -DOUTPUT=${version_source} -P ${TAVREL_VERSION_SCRIPT})
add_library(tavrel_build_version STATIC ${version_source} ${CMAKE_SOURCE_DIR}/version/BuildVersion.h)
target_include_directories(tavrel_build_version PUBLIC ${CMAKE_SOURCE_DIR})
set_target_properties(tavrel_build_version PROPERTIES UNITY_BUILD OFF)
add_dependencies(tavrel_build_version tavrel_build_version_file)
