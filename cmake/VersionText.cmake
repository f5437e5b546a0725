# tavrel_describe_source(SOURCE FALLBACK OUT): the git description of SOURCE, or FALLBACK when it is
# no git checkout (a source archive) or git is missing.
function(tavrel_describe_source source fallback out)
    set(text ${fallback})
    if(EXISTS ${source}/.git)
        find_program(TAVREL_GIT git)
        if(TAVREL_GIT)
            execute_process(COMMAND ${TAVREL_GIT} -C ${source} describe --tags --always --dirty
                OUTPUT_VARIABLE described RESULT_VARIABLE failed ERROR_QUIET
                OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(NOT failed AND described)
                set(text ${described})
            endif()
        endif()
    endif()
    set(${out} ${text} PARENT_SCOPE)
endfunction()

# tavrel_package_version(DESCRIPTION PROJECT_VERSION OUT): a Debian upstream version.
#   v1.2.0                 -> 1.2.0
#   v1.2.0-5-gabc1234      -> 1.2.0+5.gabc1234      (five commits after the tag)
#   1.2.0-dirty            -> 1.2.0+dirty
#   abc1234[-dirty]        -> PROJECT_VERSION+gabc1234[.dirty]   (no tag yet)
# The result begins with a digit and holds only [0-9A-Za-z.+~].
function(tavrel_package_version description project_version out)
    set(text ${description})
    string(REGEX REPLACE "^[vV]" "" text "${text}")
    # A tag is a dotted number; an abbreviated commit name never holds a dot.
    if(NOT text MATCHES "^[0-9]+\\.[0-9]")
        set(text "${project_version}+g${text}")
    else()
        # The first hyphen starts the local part; the rest are dots within it.
        string(REGEX REPLACE "-" "+" text "${text}")
        string(REGEX MATCH "^[^+]*\\+?" head "${text}")
        string(LENGTH "${head}" head_length)
        string(SUBSTRING "${text}" ${head_length} -1 tail)
        string(REPLACE "+" "." tail "${tail}")
        set(text "${head}${tail}")
    endif()
    string(REGEX REPLACE "-" "." text "${text}")
    string(REGEX REPLACE "[^0-9A-Za-z.+~]" "." text "${text}")
    set(${out} ${text} PARENT_SCOPE)
endfunction()
