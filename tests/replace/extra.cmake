# lyrreplace from the outside: output, exit codes and files.
if(TARGET lyrreplace_cli)
  add_test(NAME replace.lyrreplace_command
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lyrreplace_test.sh $<TARGET_FILE:lyrreplace_cli>)
endif()
# lyrreplace killed at random moments: every file keeps its old or its new content.
if(TARGET lyrreplace_cli)
  add_test(NAME replace.crash
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/crash_test.sh $<TARGET_FILE:lyrreplace_cli>)
  set_tests_properties(replace.crash PROPERTIES TIMEOUT 600)
endif()
# lyrreplace -n: the diff -u of the run, nothing written, the exit status.
if(TARGET lyrreplace_cli)
  add_test(NAME replace.preview
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/preview_test.sh $<TARGET_FILE:lyrreplace_cli>)
endif()
# The same kills while eight threads rewrite the files and sync them together.
if(TARGET lyrreplace_cli)
  add_test(NAME replace.crash_threads
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/crash_test.sh $<TARGET_FILE:lyrreplace_cli> 30 8)
  set_tests_properties(replace.crash_threads PROPERTIES LABELS threads TIMEOUT 600)
endif()
# lyrreplace on one thread and on eight: the same output and the same files (label threads: CI
# runs these under ThreadSanitizer too).
if(TARGET lyrreplace_cli)
  add_test(NAME replace.threads
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/threads_test.sh $<TARGET_FILE:lyrreplace_cli>)
  set_tests_properties(replace.threads PROPERTIES LABELS threads TIMEOUT 300)
endif()
# lyrreplace and its undo killed midway: an undo afterwards gives the original tree back.
if(TARGET lyrreplace_cli)
  add_test(NAME replace.undo_crash
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/undo_crash_test.sh $<TARGET_FILE:lyrreplace_cli>)
  set_tests_properties(replace.undo_crash PROPERTIES TIMEOUT 120)
endif()
# The command-line tests keep the journals of their runs in the build tree.
foreach(test replace.lyrreplace_command replace.crash replace.crash_threads replace.threads replace.preview)
  if(TEST ${test})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
                 "XDG_STATE_HOME=${PROJECT_BINARY_DIR}/test-state")
  endif()
endforeach()
