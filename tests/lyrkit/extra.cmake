# liblyrkit.so exports its seven functions and nothing else.
add_test(NAME lyrkit.exports_only_its_functions
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/exports_test.sh $<TARGET_FILE:lyrkit>)
# Masks select the files find -iname selects (through lyrgrep, on a generated tree).
add_test(NAME lyrkit.masks_vs_find
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/masks_vs_find.sh $<TARGET_FILE:lyrgrep>)
