# The desktop program run as a user would, under Xvfb with xdotool (label gui).
if(TARGET lyrshell)
  add_test(NAME ui.smoke
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke.sh $<TARGET_FILE:lyrshell>
            ${PROJECT_BINARY_DIR}/Testing/ui-smoke.png)
  set_tests_properties(ui.smoke PROPERTIES LABELS gui TIMEOUT 120)
  # Without a display: one line that says how to run it under Xvfb, a non-zero exit, no crash.
  add_test(NAME ui.no_display
    COMMAND bash -c "out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"$0\" 2>&1); \
code=$?; echo \"$out\"; [ $code -eq 2 ] && [ $(echo \"$out\" | wc -l) -eq 1 ] && \
echo \"$out\" | grep -q 'xvfb-run build/lyrshell'" $<TARGET_FILE:lyrshell>)
  set_tests_properties(ui.no_display PROPERTIES LABELS gui)
endif()
# The build installed into a temporary prefix, each installed program run (label gui).
if(TARGET lyrshell)
  add_test(NAME ui.install COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(ui.install PROPERTIES LABELS gui TIMEOUT 120)
endif()
# What users expect of the windows: typed paths kept, the link shown is the link searched, the
# keyboard after a dialog, an edited editor window asks before it closes (label gui); once more
# under openbox where it is installed (title bars, focus and cascade as a window manager does them).
if(TARGET lyrshell)
  add_test(NAME ui.manners COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/manners_scenario.sh
                                   $<TARGET_FILE:lyrshell>)
  set_tests_properties(ui.manners PROPERTIES LABELS gui TIMEOUT 120)
  find_program(LYR_OPENBOX openbox)
  if(LYR_OPENBOX)
    add_test(NAME ui.manners_openbox COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/manners_scenario.sh
                                             $<TARGET_FILE:lyrshell>)
    set_tests_properties(ui.manners_openbox PROPERTIES LABELS gui TIMEOUT 120
                         ENVIRONMENT "LYR_SCENARIO_WM=openbox")
  endif()
endif()
# With no settings file and a dark palette: the editor opens highlighted at the found line with the
# caret there, keywords readable on the dark background; General Options keeps the editor
# arguments (label gui); once more under openbox where it is installed.
if(TARGET lyrshell)
  add_test(NAME ui.expectations COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/expectations_scenario.sh
                                        $<TARGET_FILE:lyrshell>)
  set_tests_properties(ui.expectations PROPERTIES LABELS gui TIMEOUT 120)
  if(LYR_OPENBOX)
    add_test(NAME ui.expectations_openbox
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/expectations_scenario.sh $<TARGET_FILE:lyrshell>)
    set_tests_properties(ui.expectations_openbox PROPERTIES LABELS gui TIMEOUT 120
                         ENVIRONMENT "LYR_SCENARIO_WM=openbox")
  endif()
endif()
# A desktop replace run, then Control > Undo last run: the tree is as before the run (label gui).
if(TARGET lyrshell)
  add_test(NAME ui.undo COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/undo_scenario.sh
                                $<TARGET_FILE:lyrshell>)
  set_tests_properties(ui.undo PROPERTIES LABELS gui TIMEOUT 120)
endif()
# The results window: Skip all and Cancel in the question about unreadable files, the found words
# marked, the context menu, closing with a corrected line (label gui); once more under openbox.
if(TARGET lyrshell)
  add_test(NAME ui.results COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/results_scenario.sh
                                   $<TARGET_FILE:lyrshell>)
  set_tests_properties(ui.results PROPERTIES LABELS gui TIMEOUT 120)
  if(LYR_OPENBOX)
    add_test(NAME ui.results_openbox COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/results_scenario.sh
                                             $<TARGET_FILE:lyrshell>)
    set_tests_properties(ui.results_openbox PROPERTIES LABELS gui TIMEOUT 120
                         ENVIRONMENT "LYR_SCENARIO_WM=openbox")
  endif()
endif()
