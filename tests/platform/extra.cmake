# lyrsettings: the settings file's lookup order and the text it prints.
add_test(NAME platform.lyrsettings
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lyrsettings_test.sh $<TARGET_FILE:lyrsettings>)
