# lyrgrep against GNU grep on a generated tree, its exit codes, and one thread against eight.
if(TARGET lyrgrep)
  add_test(NAME lyrgrep_vs_grep
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lyrgrep_vs_grep.sh $<TARGET_FILE:lyrgrep>)
  add_test(NAME lyrgrep_exit_codes
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lyrgrep_exit_codes.sh $<TARGET_FILE:lyrgrep>)
  add_test(NAME lyrgrep_threads
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lyrgrep_threads.sh $<TARGET_FILE:lyrgrep>)
endif()
# The searches with one thread against several (the pool), labelled so that a ThreadSanitizer
# tree can run just them: ctest -L threads.
if(TARGET test_search)
  add_test(NAME search_threads COMMAND test_search --gtest_filter=SearchPool.*:TreeWalk.*
           WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  set_tests_properties(search_threads PROPERTIES LABELS threads)
endif()
if(TARGET lyrgrep)
  set_tests_properties(lyrgrep_threads PROPERTIES LABELS threads)
endif()
