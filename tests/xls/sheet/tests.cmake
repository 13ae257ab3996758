# Cell values, merged ranges and number formats of every corpus workbook against the
# reference reads, through `xlsdump cells`; and the tool's contract on a refused file.
if(TARGET xlsdump)
  add_test(NAME sheet_corpus_cells
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/corpus_cells.py $<TARGET_FILE:xlsdump> ${X2V_CORPUS_DIR})
  set_tests_properties(sheet_corpus_cells PROPERTIES TIMEOUT 300)
  add_test(NAME xlsdump_cells_refused_file
    COMMAND bash -c "out=$($<TARGET_FILE:xlsdump> cells ${X2V_CORPUS_DIR}/files/poi__password.xls 2>&1 >/dev/null); rc=$?; test $rc = 1 && test \"$out\" = 'File is password protected' || { echo \"status $rc: $out\"; exit 1; }")
endif()
if(TARGET xlsdump)
  # Exact lines: a formula with a cached error, a custom format with quotes, the merged line.
  add_test(NAME xlsdump_cells_lines
    COMMAND bash -c "out=$($<TARGET_FILE:xlsdump> cells ${X2V_CORPUS_DIR}/files/poi__31749.xls 0) || exit 1; grep -qxF '[2, 7, \"error\", \"#VALUE!\", \"\", 1]' <<<\"$out\" && grep -qxF '[0, 2, \"number\", 40, \"\\\"Years: \\\"0\", 0]' <<<\"$out\" && tail -n1 <<<\"$out\" | grep -q '^{\"merged\": \\[\\[0, 1, 2, 2\\], \\[0, 1, 0, 1\\], ' || { echo \"$out\" | head -5; exit 1; }")
endif()
# Comments, pictures and hyperlinks of the first sheet of every corpus workbook against
# POI's and xlrd's reads, committed under oracle/ with the programs that made them.
if(TARGET xlsdump)
  add_test(NAME sheet_corpus_drawings
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/corpus_drawings.py $<TARGET_FILE:xlsdump> ${X2V_CORPUS_DIR})
  set_tests_properties(sheet_corpus_drawings PROPERTIES TIMEOUT 300)
endif()
