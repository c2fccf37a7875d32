# The command-line tools from the outside: the option table of each, lyrgrep's grep format
# against GNU grep, and the exit statuses (unreadable files, interrupts).
target_link_libraries(test_cli PRIVATE lyrcli)
