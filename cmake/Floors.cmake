# The floors of the code, bottom up (docs/floors.md). Each is a static library whose sources see only
# their own folder and the folders of the floors below:
#
#   shapefall_base     src/base/     maths, random, log, files, JSON text        sees: nothing else
#   shapefall_rules    src/rules/    the rules, the match value, the tables       sees: base
#   shapefall_persist  src/persist/  record, settings, match file, replays, writer sees: rules, base
#   shapefall_core     the rest of src/ (engine, game, views, tools)              sees: all of src/
#
# A floor is compiled with an include root of its own that holds links to the folders it may see and
# nothing else, so an include that crosses a floor upwards (rules/ including platform/, persist/
# including game/) is "file not found": a build error, not a review comment.

# `target` compiles its sources with an include root that sees the folders `folders` of src/ only.
function(shapefall_sees target)
    set(root ${CMAKE_BINARY_DIR}/floors/${target})
    file(MAKE_DIRECTORY ${root})
    foreach(folder ${ARGN})
        if(NOT EXISTS ${root}/${folder})
            file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} PRIVATE ${root})
endfunction()

# A floor's library: the sources of src/<folder>/, seeing <folder> and SEES, linking LINKS. Its users
# name the headers from src/ themselves (a floor hands no include path up, or the floor above it would
# see everything).
function(shapefall_floor target folder)
    cmake_parse_arguments(FLOOR "" "" "SEES;LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    add_library(${target} STATIC ${sources})
    shapefall_sees(${target} ${folder} ${FLOOR_SEES})
    target_link_libraries(${target} PUBLIC shapefall_flags ${FLOOR_LINKS})
endfunction()

# A test that floor `target` sees `header` (SEEN) or is refused it (REFUSED): the probe file is compiled
# with the floor's include root alone.
function(shapefall_floor_test target header expect)
    string(MAKE_C_IDENTIFIER "${header}" id)
    set(name floors.${target}.${expect}.${id})
    add_test(NAME ${name}
             COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${CMAKE_BINARY_DIR}/floors/${target}
                     "-DPROBE_HEADER=\"${header}\"" ${CMAKE_SOURCE_DIR}/tests/floors/Include_Probe.cpp)
    if(expect STREQUAL "REFUSED")
        set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${header}: No such file")
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT 60)
endfunction()
