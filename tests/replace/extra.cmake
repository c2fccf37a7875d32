# lyrreplace from the outside: output, exit codes and files.
if(TARGET lyrreplace_cli)
  add_test(NAME replace.lyrreplace_command
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lyrreplace_test.sh $<TARGET_FILE:lyrreplace_cli>)
endif()
