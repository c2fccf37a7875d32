# Helpers for the layered libraries: each folder becomes one library of all its .cpp files, and
# every target names exactly the targets whose headers it includes (tests/layers checks it).

# lyr_link(TARGET [PUBLIC|PRIVATE] LIBS...): links TARGET to LIBS (PRIVATE when not said). A
# library that is not a target (yet) is a configure error: it was misspelt, or its folder comes
# later in the layer order, or it is an optional part that was left out.
function(lyr_link target)
  set(scope PRIVATE)
  set(libs ${ARGN})
  list(GET libs 0 first)
  if(first MATCHES "^(PUBLIC|PRIVATE|INTERFACE)$")
    set(scope ${first})
    list(REMOVE_AT libs 0)
  endif()
  foreach(lib ${libs})
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "${target} links ${lib}, which is no target (declared later, left out "
                          "of this configuration, or misspelt)")
    endif()
  endforeach()
  target_link_libraries(${target} ${scope} ${libs})
endfunction()

# lyr_library(NAME FOLDER [SHARED] [ONLY files...] [EXCEPT files...] [DEPS libs...]
#             [PRIVATE_DEPS libs...]): a library (static unless SHARED) of FOLDER/*.cpp (or of the
# ONLY files, less the EXCEPT files; names without the folder), whose headers are included as
# "FOLDER/name.h" from the project's root. DEPS are linked PUBLIC, PRIVATE_DEPS privately (what a
# shared library keeps inside); every one must be a target already. A folder without sources is a
# configure error. tests/FOLDER links this library unless tests/CMakeLists.txt names its links.
function(lyr_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "SHARED" "" "ONLY;EXCEPT;DEPS;PRIVATE_DEPS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "lyr_library(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(arg_ONLY)
    list(TRANSFORM arg_ONLY PREPEND ${PROJECT_SOURCE_DIR}/${folder}/ OUTPUT_VARIABLE srcs)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  endif()
  foreach(f ${arg_EXCEPT})
    list(REMOVE_ITEM srcs ${PROJECT_SOURCE_DIR}/${folder}/${f})
  endforeach()
  if(NOT srcs)
    message(FATAL_ERROR "lyr_library(${name}): ${folder}/ has no .cpp file")
  endif()
  if(arg_SHARED)
    add_library(${name} SHARED ${srcs})
  else()
    add_library(${name} STATIC ${srcs})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(arg_DEPS)
    lyr_link(${name} PUBLIC ${arg_DEPS})
  endif()
  if(arg_PRIVATE_DEPS)
    lyr_link(${name} PRIVATE ${arg_PRIVATE_DEPS})
  endif()
  set_property(GLOBAL PROPERTY LYR_FOLDER_LIBRARY_${folder} ${name})
endfunction()

# lyr_folder_library(VAR FOLDER): sets VAR to the library lyr_library made of FOLDER, or to
# nothing when FOLDER is none.
function(lyr_folder_library var folder)
  get_property(lib GLOBAL PROPERTY LYR_FOLDER_LIBRARY_${folder})
  set(${var} ${lib} PARENT_SCOPE)
endfunction()

# lyr_describe_targets(FILE): writes every target of the project into FILE, for the check of
# includes against links (tests/layers). One line per target, fields split by '|':
#   target|TYPE|SOURCE_DIR|sources;...|include directories;...|linked libraries;...
# and one line "layers|" followed by LYR_LAYERS (groups of folders from the bottom, each group
# a space-separated list). Paths of sources are as the target holds them (relative to SOURCE_DIR
# or absolute).
function(lyr_describe_targets file)
  set(text "layers|${LYR_LAYERS}\n")
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      get_target_property(source_dir ${t} SOURCE_DIR)
      get_target_property(sources ${t} SOURCES)
      get_target_property(includes ${t} INCLUDE_DIRECTORIES)
      get_target_property(links ${t} LINK_LIBRARIES)
      foreach(v includes links)
        if(NOT ${v})
          set(${v} "")
        endif()
      endforeach()
      string(APPEND text "${t}|${type}|${source_dir}|${sources}|${includes}|${links}\n")
    endforeach()
  endwhile()
  file(WRITE ${file} "${text}")
endfunction()
