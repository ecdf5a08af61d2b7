# cmake -DLIST=file -DSTAMP=file -P TamsoraIncludeCheck.cmake: fails when a
# source or header named in LIST (one path a line) includes, in quotes, a
# header by a path relative to its own folder that leaves the folder ("../")
# or enters a folder below it. Such an include is found by the compiler in
# the file's directory before any include directory, so it would get past
# the layers' include directories; a header of the same folder by its bare
# name, or any header by its layer's path ("core/sample.h"), is fine.
file(STRINGS ${LIST} files)
set(problems)
foreach(file IN LISTS files)
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" name "${line}")
    if(name MATCHES "(^|/)\\.\\.(/|$)" OR (name MATCHES "/" AND EXISTS ${dir}/${name}))
      string(APPEND problems "\n  ${file} includes \"${name}\" relative to its folder")
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "Layering: an include that bypasses the layers' include directories; "
                      "name the header by its layer's path (\"folder/header.h\"):${problems}")
endif()
file(TOUCH ${STAMP})
