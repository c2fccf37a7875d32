# Packaging: the converter of the manual pages, the built pages against each tool's usage text,
# README and completion, the bash completion, and the Debian package (built, checked, extracted).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME packaging.md2roff
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/md2roff_test.py ${PROJECT_SOURCE_DIR})
add_test(NAME packaging.man
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/man_check.py ${PROJECT_BINARY_DIR}
          ${PROJECT_SOURCE_DIR})
add_test(NAME packaging.completion
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/completion_test.sh ${PROJECT_SOURCE_DIR})
# The package holds the desktop program: only a build with it makes one.
if(LYR_BUILD_GUI)
  add_test(NAME packaging.deb COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/deb.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(packaging.deb PROPERTIES TIMEOUT 600 LABELS "packaging;gui")
endif()
