# liblyrkit.so exports its seven functions and nothing else.
add_test(NAME lyrkit.exports_only_its_functions
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/exports_test.sh $<TARGET_FILE:lyrkit>)
