# Helpers for the layered libraries: each folder becomes one static library of all its .cpp files.

# lyr_library(NAME FOLDER [ONLY files...] [EXCEPT files...] [DEPS libs...]): a static library of
# FOLDER/*.cpp (or of the ONLY files, less the EXCEPT files; names without the folder) linked to
# those of DEPS that exist. A folder without sources yet makes no target.
function(lyr_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ONLY;EXCEPT;DEPS")
  if(arg_ONLY)
    list(TRANSFORM arg_ONLY PREPEND ${PROJECT_SOURCE_DIR}/${folder}/ OUTPUT_VARIABLE srcs)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  endif()
  foreach(f ${arg_EXCEPT})
    list(REMOVE_ITEM srcs ${PROJECT_SOURCE_DIR}/${folder}/${f})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(dep ${arg_DEPS} ${arg_UNPARSED_ARGUMENTS})
    if(TARGET ${dep})
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# lyr_link_existing(TARGET LIBS...): links TARGET to those of LIBS that exist.
function(lyr_link_existing target)
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      target_link_libraries(${target} PRIVATE ${dep})
    endif()
  endforeach()
endfunction()
