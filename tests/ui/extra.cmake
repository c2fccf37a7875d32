# The desktop program run as a user would, under Xvfb with xdotool (label gui).
if(LYR_BUILD_GUI)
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
if(LYR_BUILD_GUI)
  add_test(NAME ui.install COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(ui.install PROPERTIES LABELS gui TIMEOUT 120)
endif()
# lyr_scenario(NAME SCRIPT OPENBOX ARG...): the desktop scenario SCRIPT with ARGs as the test
# ui.NAME (label gui); with OPENBOX on, once more as ui.NAME_openbox under openbox where it is
# installed (title bars, focus and cascade as a window manager does them).
find_program(LYR_OPENBOX openbox)
function(lyr_scenario name script openbox)
  add_test(NAME ui.${name} COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${script} ${ARGN})
  set_tests_properties(ui.${name} PROPERTIES LABELS gui TIMEOUT 120)
  if(openbox AND LYR_OPENBOX)
    add_test(NAME ui.${name}_openbox
             COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${script} ${ARGN})
    set_tests_properties(ui.${name}_openbox PROPERTIES LABELS gui TIMEOUT 120
                         ENVIRONMENT "LYR_SCENARIO_WM=openbox")
  endif()
endfunction()
if(LYR_BUILD_GUI)
  # What users expect of the windows: typed paths kept, the link shown is the link searched, the
  # keyboard after a dialog, an edited editor window asks before it closes.
  lyr_scenario(manners manners_scenario.sh ON $<TARGET_FILE:lyrshell>)
  # With no settings file and a dark palette: the editor opens highlighted at the found line with
  # the caret there, keywords readable on the dark background; General Options keeps the editor
  # arguments.
  lyr_scenario(expectations expectations_scenario.sh ON $<TARGET_FILE:lyrshell>)
  # A desktop replace run, then Control > Undo last run: the tree is as before the run.
  lyr_scenario(undo undo_scenario.sh OFF $<TARGET_FILE:lyrshell>)
  # The results window: Skip all and Cancel in the question about unreadable files, the found
  # words marked, the context menu, closing with a corrected line.
  lyr_scenario(results results_scenario.sh ON $<TARGET_FILE:lyrshell>)
endif()
if(LYR_BUILD_GUI)
  # Preview from the replace dialog: the files and the coloured diff, nothing written, then Apply
  # makes the run.
  lyr_scenario(preview preview_scenario.sh ON $<TARGET_FILE:lyrshell> $<TARGET_FILE:lyrreplace_cli>)
endif()
