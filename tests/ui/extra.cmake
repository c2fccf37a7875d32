# The desktop program run as a user would, under Xvfb with xdotool (label gui).
if(TARGET lyrshell)
  add_test(NAME ui.smoke
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke.sh $<TARGET_FILE:lyrshell>
            ${PROJECT_BINARY_DIR}/Testing/ui-smoke.png)
  set_tests_properties(ui.smoke PROPERTIES LABELS gui TIMEOUT 120)
endif()
