# cmake -DSITE=<folder> -P WebManifest.cmake: writes <folder>/files.json, the sizes of what the page
# loads and the program's hash (the build key of the content cache kept in the browser).
set(parts "")
foreach(name game.js game.wasm game.data)
  file(SIZE "${SITE}/${name}" size)
  list(APPEND parts "\"${name}\": ${size}")
endforeach()
file(SHA256 "${SITE}/game.wasm" build)
string(SUBSTRING "${build}" 0 32 build)
list(APPEND parts "\"build\": \"${build}\"")
list(JOIN parts ", " body)
file(WRITE "${SITE}/files.json" "{${body}}\n")
