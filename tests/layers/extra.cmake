# Every include of the program, its tools, tests and benchmarks against the links of its target
# and the layer order; and the check itself on a small tree with one fault of each kind.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME layers.includes_linked_and_down
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/include_check.py
          ${PROJECT_BINARY_DIR}/layers/targets.txt ${PROJECT_SOURCE_DIR})
add_test(NAME layers.check_finds_each_fault
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/include_check_test.py)
