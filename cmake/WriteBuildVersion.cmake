# cmake -DSOURCE=dir -DFALLBACK=version -DOUTPUT=file -P WriteBuildVersion.cmake
# Writes the source of TavrelBuildVersion(); an unchanged text leaves the file (and its object) be.
include(${CMAKE_CURRENT_LIST_DIR}/VersionText.cmake)
tavrel_describe_source(${SOURCE} ${FALLBACK} version)
string(REGEX REPLACE "[^0-9A-Za-z.+~_-]" "_" version "${version}")
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "// Written at build time from the source's git description.
#include \"version/BuildVersion.h\"

const char* TavrelBuildVersion() {
    return \"${version}\";
}
")
