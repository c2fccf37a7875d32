# lyrgrep against GNU grep on a generated tree, its exit codes, and one thread against eight.
if(TARGET lyrgrep)
  add_test(NAME lyrgrep_vs_grep
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lyrgrep_vs_grep.sh $<TARGET_FILE:lyrgrep>)
  add_test(NAME lyrgrep_exit_codes
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lyrgrep_exit_codes.sh $<TARGET_FILE:lyrgrep>)
  add_test(NAME lyrgrep_threads
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lyrgrep_threads.sh $<TARGET_FILE:lyrgrep>)
endif()
