# The browser build's program and page: build-web/site/ holds everything a static host serves
# (the page and its loader from browser/, game.js, game.wasm, game.data with the data folder and
# the two fonts the game draws with).
add_executable(skyfang main_web.cpp page_web.cpp)
target_link_libraries(skyfang PRIVATE sf_app)
set(site "${PROJECT_BINARY_DIR}/site")
set(fonts /usr/share/fonts/truetype/dejavu)
set_target_properties(skyfang PROPERTIES OUTPUT_NAME game SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${site}")
target_link_options(skyfang PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=4MB
  -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString -lidbfs.js
  "SHELL:--preload-file ${SKYFANG_DATA_DIR}@/data"
  "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
# Relink when a data file changes: the package is made by the link.
file(GLOB_RECURSE data_files CONFIGURE_DEPENDS "${SKYFANG_DATA_DIR}/*")
set_property(TARGET skyfang APPEND PROPERTY LINK_DEPENDS ${data_files})

file(GLOB page_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/browser/*")
list(FILTER page_files EXCLUDE REGEX "\\.in$")
foreach(f ${page_files})
  get_filename_component(name "${f}" NAME)
  configure_file("${f}" "${site}/${name}" COPYONLY)
endforeach()
configure_file("${PROJECT_SOURCE_DIR}/desktop/skyfang.svg" "${site}/icon.svg" COPYONLY)
# The icons a phone asks for when the game is added to its home screen, drawn from the same SVG.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)  # librsvg2-bin (scripts/web-deps.txt)
set(icons "")
foreach(px 180 192 512)
  add_custom_command(OUTPUT "${site}/icon-${px}.png"
    COMMAND ${RSVG_CONVERT} -w ${px} -h ${px} -o "${site}/icon-${px}.png" "${PROJECT_SOURCE_DIR}/desktop/skyfang.svg"
    DEPENDS "${PROJECT_SOURCE_DIR}/desktop/skyfang.svg" VERBATIM)
  list(APPEND icons "${site}/icon-${px}.png")
endforeach()
add_custom_target(skyfang_icons DEPENDS ${icons})
add_dependencies(skyfang skyfang_icons)
# The worker and files.json are written after the link: relink when a page file changes, so they
# follow it (the page files are copied at configure time, which a change to one of them reruns).
set_property(TARGET skyfang APPEND PROPERTY LINK_DEPENDS ${page_files} "${PROJECT_SOURCE_DIR}/browser/sw.js.in")

# files.json: the byte sizes the loading bar counts against (a server may send them compressed,
# and then its Content-Length is not what arrives).
add_custom_command(TARGET skyfang POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DSW_TEMPLATE=${PROJECT_SOURCE_DIR}/browser/sw.js.in -P "${PROJECT_SOURCE_DIR}/cmake/WebManifest.cmake" VERBATIM)
