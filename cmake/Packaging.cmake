# Manual pages, shell completion and the Debian package (cpack -G DEB from the build directory).

# The manual pages: doc/man/NAME.1.md, plain Markdown beside the README, turned into roff at
# build time by doc/man/md2roff.py (into BUILD/doc/man/NAME.1) and installed into share/man/man1.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
string(TIMESTAMP LYR_MAN_DATE "%Y-%m-%d" UTC)  # honours SOURCE_DATE_EPOCH
set(LYR_MAN_PAGES lyrshell lyrgrep lyrreplace lyrsettings)
set(LYR_MAN_DIR ${PROJECT_BINARY_DIR}/doc/man)
set(man_outputs "")
foreach(page ${LYR_MAN_PAGES})
  set(src ${PROJECT_SOURCE_DIR}/doc/man/${page}.1.md)
  set(out ${LYR_MAN_DIR}/${page}.1)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LYR_MAN_DIR}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/doc/man/md2roff.py ${src} ${out}
            --version ${PROJECT_VERSION} --date ${LYR_MAN_DATE}
    DEPENDS ${src} ${PROJECT_SOURCE_DIR}/doc/man/md2roff.py
    COMMENT "Manual page ${page}(1)" VERBATIM)
  list(APPEND man_outputs ${out})
endforeach()
add_custom_target(man ALL DEPENDS ${man_outputs})
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Bash completion: one file that defines the completion of the three tools, installed under each
# tool's name where bash-completion loads it on demand.
foreach(tool lyrgrep lyrreplace lyrsettings)
  install(FILES ${PROJECT_SOURCE_DIR}/completions/lyrtools.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${tool})
endforeach()

# The Debian package: everything the install rules install, under /usr. Its dependencies are
# those dpkg-shlibdeps finds for the programs (Qt 6 Widgets, the C++ runtime) and the Qt
# platform plugins (only recommended by Qt's GUI library, yet lyrshell cannot show a window
# without them) and xdg-utils (the default editor and the help viewer are started through
# xdg-open).
set(CPACK_PACKAGE_NAME lyrshell)
set(CPACK_PACKAGE_VENDOR "Lyrshell developers")
set(LYR_PACKAGE_MAINTAINER "The Lyrshell developers <lyrshell-devel@example.org>"
    CACHE STRING "The Maintainer field of the Debian package (whoever builds it for others)")
set(CPACK_PACKAGE_CONTACT "${LYR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "search a directory tree for words and rewrite files by scripts")
set(CPACK_PACKAGE_DESCRIPTION
  "Lyrshell searches the files of a directory tree for one or two words (and,\n\
or, xor; ignore case, whole word, wildcards, binary offsets) and rewrites\n\
files by a script of replacement rules. It is a desktop program with results\n\
trees, replace logs and an editor, and the command-line tools lyrgrep,\n\
lyrreplace and lyrsettings over the same engines.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, xdg-utils")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# liblyrkit.so.1 is in /usr/lib: the dynamic linker's cache is refreshed by dpkg's trigger.
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianFiles.cmake)
set(CPACK_LYR_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_LYR_VERSION ${PROJECT_VERSION})
set(CPACK_LYR_MAINTAINER "${LYR_PACKAGE_MAINTAINER}")
include(CPack)
