# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the installed tree before the Debian package is made:
# adds what Debian asks of every package and a plain install does not need. The manual pages
# are compressed, the licence becomes the package's copyright file (machine-readable form) and a
# changelog names the release. Reads CPACK_LYR_SOURCE_DIR, CPACK_LYR_VERSION, CPACK_LYR_MAINTAINER (from CPack).
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${root}/usr/share")
  message(FATAL_ERROR "DebianFiles: no installed tree under ${root}")
endif()
find_program(LYR_GZIP gzip REQUIRED)
set(doc "${root}/usr/share/doc/lyrshell")

file(GLOB pages "${root}/usr/share/man/man*/*.[1-9]")
foreach(page ${pages})
  execute_process(COMMAND ${LYR_GZIP} -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# copyright: the licence text as a DEP-5 file (each line indented, an empty one as " .").
file(STRINGS "${CPACK_LYR_SOURCE_DIR}/LICENSE" licence)
list(FILTER licence EXCLUDE REGEX "^MIT License$")
list(GET licence 0 holder)
list(REMOVE_AT licence 0)
string(REGEX REPLACE "^Copyright \\(c\\) " "" holder "${holder}")
set(text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
string(APPEND text "Upstream-Name: Lyrshell\n\nFiles: *\nCopyright: ${holder}\nLicense: Expat\n")
set(started OFF)
foreach(line IN LISTS licence)
  if(line STREQUAL "" AND NOT started)
    continue()
  endif()
  set(started ON)
  if(line STREQUAL "")
    string(APPEND text " .\n")
  else()
    string(APPEND text " ${line}\n")
  endif()
endforeach()
file(WRITE "${doc}/copyright" "${text}")
file(REMOVE "${doc}/LICENSE")  # the copyright file holds it

# changelog.gz of a native package.
string(TIMESTAMP when "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${doc}/changelog"
  "lyrshell (${CPACK_LYR_VERSION}) unstable; urgency=medium\n\n"
  "  * Lyrshell ${CPACK_LYR_VERSION}.\n\n"
  " -- ${CPACK_LYR_MAINTAINER}  ${when}\n")
execute_process(COMMAND ${LYR_GZIP} -9nf "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
