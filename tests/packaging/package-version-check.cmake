# cmake -DSOURCE=checkout -P package-version-check.cmake
# The package version made from each kind of git description: Debian's upstream version rules
# (a digit first, no hyphen, only [0-9A-Za-z.+~]) and the order dpkg gives them.
include(${SOURCE}/cmake/VersionText.cmake)
set(cases
    "v1.2.0=1.2.0"
    "1.2.0=1.2.0"
    "v1.2.0-5-gabc1234=1.2.0+5.gabc1234"
    "v1.2.0-5-gabc1234-dirty=1.2.0+5.gabc1234.dirty"
    "1.2.0-dirty=1.2.0+dirty"
    "abc1234=1.0.0+gabc1234"
    "4f5857e-dirty=1.0.0+g4f5857e.dirty"
    "1234567=1.0.0+g1234567")
set(failed 0)
foreach(case ${cases})
    string(REPLACE "=" ";" pair "${case}")
    list(GET pair 0 description)
    list(GET pair 1 expected)
    tavrel_package_version(${description} 1.0.0 got)
    if(NOT got STREQUAL expected)
        message(SEND_ERROR "${description}: package version ${got}, expected ${expected}")
        set(failed 1)
    endif()
    if(NOT got MATCHES "^[0-9][0-9A-Za-z.+~]*$")
        message(SEND_ERROR "${description}: ${got} is not a Debian upstream version")
    endif()
endforeach()
find_program(DPKG dpkg)
if(DPKG)
    # Later commits after a tag sort after the tag, and a new tag after both.
    foreach(pair "1.2.0;1.2.0+5.gabc1234" "1.2.0+5.gabc1234;1.2.0+12.gdef5678" "1.2.0+12.gdef5678;1.3.0")
        list(GET pair 0 low)
        list(GET pair 1 high)
        execute_process(COMMAND ${DPKG} --compare-versions ${low} lt ${high} RESULT_VARIABLE order)
        if(order)
            message(SEND_ERROR "dpkg does not sort ${low} before ${high}")
        endif()
    endforeach()
endif()
