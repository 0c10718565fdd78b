# cmake -DSITE=<folder> [-DSW_TEMPLATE=<sw.js.in>] -P WebManifest.cmake: writes <folder>/files.json,
# the sizes of what the page loads, the program's hash (the build key of the content cache kept in
# the browser) and the site's version (a hash over every file the site serves); and sw.js, the
# offline copy's worker, with that version and the list of files in it (a changed worker is how
# the browser learns of a new build).
get_filename_component(SITE "${SITE}" ABSOLUTE)
set(parts "")
foreach(name game.js game.wasm game.data)
  file(SIZE "${SITE}/${name}" size)
  list(APPEND parts "\"${name}\": ${size}")
endforeach()
file(SHA256 "${SITE}/game.wasm" build)
string(SUBSTRING "${build}" 0 32 build)
list(APPEND parts "\"build\": \"${build}\"")

file(GLOB site_files RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM site_files sw.js files.json)
list(SORT site_files)
set(names "\"files.json\"")
set(sums "")
foreach(f ${site_files})
  if(NOT IS_DIRECTORY "${SITE}/${f}")
    list(APPEND names "\"${f}\"")
    if(f STREQUAL "index.html")  # without the version it is given below
      file(READ "${SITE}/${f}" page)
      string(REGEX REPLACE "\\?b=[0-9a-f]*\"" "\"" page "${page}")
      string(SHA256 sum "${page}")
    else()
      file(SHA256 "${SITE}/${f}" sum)
    endif()
    string(APPEND sums "${f}:${sum};")
  endif()
endforeach()
string(SHA256 version "${sums}")
string(SUBSTRING "${version}" 0 32 version)
list(APPEND parts "\"version\": \"${version}\"")
list(JOIN parts ", " body)
file(WRITE "${SITE}/files.json" "{${body}}\n")

# The page's scripts by the site's version, so a browser's memory of an older loader.js is never run
# with a newer build (and the offline copy answers for them only when it is that version).
file(READ "${SITE}/index.html" page)
string(REGEX REPLACE "src=\"(loader|device)\\.js[^\"]*\"" "src=\"\\1.js?b=${version}\"" page "${page}")
file(WRITE "${SITE}/index.html" "${page}")

if(SW_TEMPLATE)
  list(JOIN names ", " files)
  file(READ "${SW_TEMPLATE}" sw)
  string(REPLACE "@BUILD@" "${version}" sw "${sw}")
  string(REPLACE "@FILES@" "[${files}]" sw "${sw}")
  file(WRITE "${SITE}/sw.js" "${sw}")
endif()
