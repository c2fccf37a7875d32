# The command-line tools from the outside: the option table of each, lyrgrep's grep format
# against GNU grep, and the exit statuses (unreadable files, interrupts).
add_test(NAME cli.options_table
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/options_table.sh ${PROJECT_BINARY_DIR})
add_test(NAME cli.grep_format
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/grep_format.sh $<TARGET_FILE:lyrgrep>)
add_test(NAME cli.interrupt
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/interrupt.sh $<TARGET_FILE:lyrgrep>
          $<TARGET_FILE:lyrreplace_cli>)
