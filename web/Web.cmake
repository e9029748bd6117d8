# The browser build with emscripten (make web): the same core library, the web backend, and the page.
#
#   shapefall.js / .wasm / .data   the game for the page (the data package holds the assets, the settings
#                                  and the two fonts, under /game as the install tree has them; the fonts
#                                  cut down to the characters the game can show, web/subset_fonts.py);
#                                  the code instrumented (-sSPLIT_MODULE), shapefall.wasm.orig as it is,
#                                  for web/split_code.mjs to cut in two
#   shapefall-sound.js / .wasm     the synthesiser for the page's sound worker (web/sound-worker.js)
#   shapefall-node.js / .wasm      the command-line tools under node, on the real file system (the
#                                  scenario runner's output is compared with the native build's)
#
# Exceptions stay on: a table or a save file that cannot be read throws with a sentence for the player, as
# on the desktop. They are WebAssembly's own (-fwasm-exceptions, in every browser since 2021/22: Chrome 95,
# Firefox 100, Safari 15.2) rather than emscripten's JavaScript ones, which route every call that may throw
# through JavaScript: the wasm is a fifth smaller (0.80 MB, not 1.0) and its calls stay inside it. The
# header-only libraries come from the system through a directory of
# links, so that the rest of /usr/include never shadows emscripten's own C library.

set(WEB_INCLUDE ${CMAKE_CURRENT_BINARY_DIR}/system-include)
file(MAKE_DIRECTORY ${WEB_INCLUDE})
find_path(NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(STB_DIR stb_truetype.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(CREATE_LINK ${NLOHMANN_DIR}/nlohmann ${WEB_INCLUDE}/nlohmann SYMBOLIC)
foreach(h stb_truetype.h stb_image_write.h stb_rect_pack.h)
    if(EXISTS ${STB_DIR}/${h})
        file(CREATE_LINK ${STB_DIR}/${h} ${WEB_INCLUDE}/${h} SYMBOLIC)
    endif()
endforeach()
find_file(FONT_REGULAR DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(FONT_BOLD DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)

add_library(shapefall_flags INTERFACE)
# clang 14 finds coroutines only in <experimental/coroutine> and warns that it is deprecated.
target_compile_options(shapefall_flags INTERFACE -Wall -Wextra -fwasm-exceptions -Wno-deprecated-experimental-coroutine)
target_link_options(shapefall_flags INTERFACE -fwasm-exceptions)
# A release is optimised for size (-Os -flto): the wasm is 0.99 MB (339 KB gzipped, 268 KB brotli) where
# -O3 makes it 1.47 MB (459 KB, 342 KB), which on a slow phone's network (1.6 Mbit/s) is 0.6 s less before
# the first frame. The game's work per frame in the browser is a little slower (stage 40, three monsters:
# median 0.6 ms against 0.5, 90th percentile 2.3 against 1.3), far inside a frame either way.
set(SHAPEFALL_WEB_OPT "-Os;-flto" CACHE STRING "Optimisation flags of a browser build's release")
target_compile_options(shapefall_flags INTERFACE $<$<CONFIG:Release>:${SHAPEFALL_WEB_OPT}>)
target_link_options(shapefall_flags INTERFACE $<$<CONFIG:Release>:${SHAPEFALL_WEB_OPT}>)
if(SHAPEFALL_WERROR)
    target_compile_options(shapefall_flags INTERFACE -Werror)
endif()

include(cmake/Floors.cmake)
shapefall_floor(shapefall_base base)
target_include_directories(shapefall_base SYSTEM PUBLIC ${WEB_INCLUDE})
shapefall_floor(shapefall_rules rules SEES base LINKS shapefall_base)
shapefall_floor(shapefall_persist persist SEES rules base LINKS shapefall_rules)

file(GLOB_RECURSE CORE_SOURCES CONFIGURE_DEPENDS src/*.cpp)
list(FILTER CORE_SOURCES EXCLUDE REGEX "/src/(base|rules|persist)/")
list(FILTER CORE_SOURCES EXCLUDE REGEX "/src/app/(main|Web_Main|Tool_Main|Sound_Worker_Main)\\.cpp$")
list(FILTER CORE_SOURCES EXCLUDE REGEX "/src/server/")
list(FILTER CORE_SOURCES EXCLUDE REGEX "/src/platform/backend/(sdl|web)/")
list(FILTER CORE_SOURCES EXCLUDE REGEX "/src/platform/net/Http_Native\\.cpp$")
add_library(shapefall_core STATIC ${CORE_SOURCES})
target_include_directories(shapefall_core PUBLIC src)
target_include_directories(shapefall_core SYSTEM PUBLIC ${WEB_INCLUDE})
# The asset root of a build: the data package's /game tree.
target_compile_definitions(shapefall_core PUBLIC SHAPEFALL_SOURCE_DIR="/game"
                                                 SHAPEFALL_VERSION="${PROJECT_VERSION}")
target_link_libraries(shapefall_core PUBLIC shapefall_flags shapefall_persist)

# ---- The page's game -------------------------------------------------------------------------------
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS src/platform/backend/web/*.cpp)
add_executable(shapefall_web src/app/Web_Main.cpp ${WEB_SOURCES})
set_target_properties(shapefall_web PROPERTIES OUTPUT_NAME shapefall SUFFIX ".js")
target_link_libraries(shapefall_web PRIVATE shapefall_core)
file(GLOB_RECURSE WEB_DATA CONFIGURE_DEPENDS assets/* config/*)
# The fonts of the data package: every character of the game's text files, its letters and punctuation.
file(GLOB_RECURSE WEB_TEXT CONFIGURE_DEPENDS src/* assets/* config/*)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(WEB_FONTS ${CMAKE_CURRENT_BINARY_DIR}/fonts)
add_custom_command(
    OUTPUT ${WEB_FONTS}/DejaVuSans.ttf ${WEB_FONTS}/DejaVuSans-Bold.ttf
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/subset_fonts.py ${WEB_FONTS} ${FONT_REGULAR} ${FONT_BOLD}
            --scan ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/assets ${CMAKE_SOURCE_DIR}/config
    DEPENDS ${CMAKE_SOURCE_DIR}/web/subset_fonts.py ${FONT_REGULAR} ${FONT_BOLD} ${WEB_TEXT}
    COMMENT "Cutting the fonts down to the game's characters")
add_custom_target(web_fonts DEPENDS ${WEB_FONTS}/DejaVuSans.ttf ${WEB_FONTS}/DejaVuSans-Bold.ttf)
add_dependencies(shapefall_web web_fonts)
set(WEB_LINK
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=33554432
    -sMIN_WEBGL_VERSION=1
    -sMAX_WEBGL_VERSION=1
    -sGL_PREINITIALIZED_CONTEXT=1
    -sEXIT_RUNTIME=0
    -sFORCE_FILESYSTEM=1
    -sEXPORTED_RUNTIME_METHODS=UTF8ToString,allocateUTF8
    -sEXPORTED_FUNCTIONS=_main,_free,_malloc
    -sMINIFY_HTML=0
    -sSPLIT_MODULE=1
    -Wno-experimental
    -lidbfs.js
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/server_probe.js"
    -lopenal
    -lhtml5
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/game/assets"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/config@/game/config"
    "SHELL:--preload-file ${WEB_FONTS}/DejaVuSans.ttf@/game/assets/fonts/DejaVuSans.ttf"
    "SHELL:--preload-file ${WEB_FONTS}/DejaVuSans-Bold.ttf@/game/assets/fonts/DejaVuSans-Bold.ttf")
target_link_options(shapefall_web PRIVATE ${WEB_LINK})
set_property(TARGET shapefall_web APPEND PROPERTY LINK_DEPENDS ${WEB_DATA} ${CMAKE_SOURCE_DIR}/web/pre.js
             ${CMAKE_SOURCE_DIR}/web/server_probe.js
             ${WEB_FONTS}/DejaVuSans.ttf ${WEB_FONTS}/DejaVuSans-Bold.ttf)

# ---- The page's sound worker -----------------------------------------------------------------------
# The synthesiser alone, for web/sound-worker.js: the scores are rendered away from the page's thread
# (src/platform/backend/web/Web_Sounds.h). Only what rendering a clip calls is linked.
add_executable(shapefall_sound src/app/Sound_Worker_Main.cpp)
set_target_properties(shapefall_sound PROPERTIES OUTPUT_NAME shapefall-sound SUFFIX ".js")
target_link_libraries(shapefall_sound PRIVATE shapefall_core)
target_link_options(shapefall_sound PRIVATE -sENVIRONMENT=worker -sMODULARIZE=1 -sEXPORT_NAME=Shapefall_Sound
                    -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_FUNCTIONS=_malloc,_free
                    -sEXPORTED_RUNTIME_METHODS=allocateUTF8,UTF8ToString --no-entry)
add_dependencies(shapefall_web shapefall_sound)

# ---- The tools under node --------------------------------------------------------------------------
add_executable(shapefall_node src/app/Tool_Main.cpp)
set_target_properties(shapefall_node PROPERTIES OUTPUT_NAME shapefall-node SUFFIX ".js")
target_link_libraries(shapefall_node PRIVATE shapefall_core)
target_link_options(shapefall_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
                    -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1)
