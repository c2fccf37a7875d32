# Helpers for the layered libraries: each folder becomes one static library of all its .cpp files.

# lyr_library(NAME FOLDER DEPS...): a static library of FOLDER/*.cpp linked to those of DEPS that
# exist. A folder without sources yet makes no target.
function(lyr_library name folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY LYR_ENGINE_LIBS ${name})
endfunction()

# lyr_link_existing(TARGET LIBS...): links TARGET to those of LIBS that exist.
function(lyr_link_existing target)
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      target_link_libraries(${target} PRIVATE ${dep})
    endif()
  endforeach()
endfunction()
