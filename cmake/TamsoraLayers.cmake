# The program's layers, each one CMake library that may link only layers
# below it. From the ground up:
#   0 core                          takes, store, files, edits, undo, services
#   0 effect_host/link              what the program and its effect host share
#   1 audio effects spectral playlist formats   the feature libraries, over the core
#   2 view                          window-free models of the windows
#   3 widgets                       shared Qt pieces
#   4 ui/effects ui/spectral ui/playlist   the feature windows and dialogs
#   5 app (the shell) and cli       the two front ends
#
# tamsora_layer(TARGET FOLDER LEVEL [OBJECT] SOURCES ... [LINKS ...] [PRIVATE_LINKS ...])
# makes the library TARGET from SOURCES of src/FOLDER. Its headers are seen
# by what links it, and by nothing else, as "FOLDER/name.h": each library
# gets an include directory of its own that holds only its folder's headers,
# so an include of a higher layer's header does not compile. LINKS are
# public, PRIVATE_LINKS private; tamsora_check_layers() then refuses any
# link from a library to one of the same or a higher level. Building a layer
# first checks its sources and headers for quoted includes relative to their
# own folder (tamsora_check_includes), which would get around its include
# directory.

# TAMSORA_SOURCE_DIR: the repository (the top level's source directory).
if(NOT TAMSORA_SOURCE_DIR)
  set(TAMSORA_SOURCE_DIR ${CMAKE_SOURCE_DIR})
endif()
set_property(GLOBAL PROPERTY TAMSORA_LAYERS "")

function(tamsora_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 L "OBJECT" "FOLDER;LEVEL" "SOURCES;LINKS;PRIVATE_LINKS")
  if(L_OBJECT)
    add_library(${target} OBJECT ${L_SOURCES})
  else()
    add_library(${target} STATIC ${L_SOURCES})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${L_FOLDER})
  file(GLOB headers CONFIGURE_DEPENDS ${TAMSORA_SOURCE_DIR}/src/${L_FOLDER}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${L_FOLDER}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
  tamsora_check_includes(${target} ${headers})
  target_link_libraries(${target} PUBLIC ${L_LINKS} PRIVATE ${L_PRIVATE_LINKS})
  set_target_properties(${target} PROPERTIES TAMSORA_LEVEL ${L_LEVEL})
  set_property(GLOBAL APPEND PROPERTY TAMSORA_LAYERS ${target})
endfunction()

# Makes building target depend on the include check
# (TamsoraIncludeCheck.cmake) of its C and C++ sources and of the further
# files given, rerun whenever one of them changes.
function(tamsora_check_includes target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(base ${target} SOURCE_DIR)
  set(files)
  foreach(file IN LISTS sources ARGN)
    if(file MATCHES "\\.(h|c|cpp)$")
      get_filename_component(file ${file} ABSOLUTE BASE_DIR ${base})
      list(APPEND files ${file})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}.include-files)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes-checked)
  string(REPLACE ";" "\n" lines "${files}")
  file(CONFIGURE OUTPUT ${list} CONTENT "${lines}\n" @ONLY)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list} -DSTAMP=${stamp} -P ${TAMSORA_SOURCE_DIR}/cmake/TamsoraIncludeCheck.cmake
    DEPENDS ${files} ${list} ${TAMSORA_SOURCE_DIR}/cmake/TamsoraIncludeCheck.cmake
    COMMENT "Checking the includes of ${target}" VERBATIM)
  target_sources(${target} PRIVATE ${stamp})
endfunction()

# Fails the configuration when a layer links a layer that is not below it.
function(tamsora_check_layers)
  get_property(layers GLOBAL PROPERTY TAMSORA_LAYERS)
  foreach(target IN LISTS layers)
    get_target_property(level ${target} TAMSORA_LEVEL)
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT link IN_LIST layers)
        continue()
      endif()
      get_target_property(other ${link} TAMSORA_LEVEL)
      if(NOT other LESS level)
        message(FATAL_ERROR "Layering: ${target} (level ${level}) links ${link} (level ${other}); "
                            "a layer may link only the layers below it.")
      endif()
    endforeach()
  endforeach()
endfunction()
