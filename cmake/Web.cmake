# The browser build (emcmake cmake): libraries from build-web/deps (made by scripts/web-deps.sh),
# OpenAL from Emscripten itself, and one thread. Targets that the desktop finds with find_package
# or pkg-config are defined here under the same names, so the folders' CMakeLists stay as they are.
set(SKYFANG_WEB_DEPS "${CMAKE_BINARY_DIR}/deps" CACHE PATH "the browser build's libraries (scripts/web-deps.sh)")
if(NOT EXISTS "${SKYFANG_WEB_DEPS}/prefix/lib/libSDL2.a")
  message(FATAL_ERROR "no SDL2 for the browser in ${SKYFANG_WEB_DEPS}: run scripts/web-deps.sh ${SKYFANG_WEB_DEPS}")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${SKYFANG_WEB_DEPS}/prefix")
set(SKYFANG_TESTS OFF)
set(SKYFANG_BENCH OFF)
set(SKYFANG_FUZZ OFF)
add_compile_definitions(SKYFANG_SINGLE_THREAD)

# Header-only libraries, staged from the Debian packages' headers (never all of /usr/include).
set(staged "${SKYFANG_WEB_DEPS}/include")
include_directories(SYSTEM "${staged}" "${CMAKE_CURRENT_LIST_DIR}/web-include")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
add_library(sf_web_stb STATIC "${CMAKE_CURRENT_LIST_DIR}/web_stb.c")
target_include_directories(sf_web_stb PUBLIC "${staged}/stb")
add_library(PkgConfig::STB INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_LINK_LIBRARIES sf_web_stb)

add_library(OpenAL::OpenAL INTERFACE IMPORTED GLOBAL)
set_target_properties(OpenAL::OpenAL PROPERTIES INTERFACE_LINK_OPTIONS "-lopenal")

# Ours, not the stub in Emscripten's sysroot (which asks for its SDL2 port, a download).
find_package(SDL2 REQUIRED CONFIG PATHS "${SKYFANG_WEB_DEPS}/prefix/lib/cmake/SDL2" NO_DEFAULT_PATH)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED GLOBAL)
  set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
endif()

# The game throws and catches (load errors, script errors); Emscripten turns catching off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Routines hand over from one coroutine to the next with tail calls (WebAssembly's tail-call
# feature: Chrome 112, Firefox 121, Safari 18.2 and later).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
