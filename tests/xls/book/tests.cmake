# Formula texts of every corpus workbook against Apache POI's (reference data made once
# by oracle/FormulaOracle.java), and the xlsdump formulas contract.
if(TARGET xlsdump)
  add_test(NAME book_corpus_formulas
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/corpus_formulas.py $<TARGET_FILE:xlsdump> ${X2V_CORPUS_DIR})
  set_tests_properties(book_corpus_formulas PROPERTIES TIMEOUT 300)
  # One line per formula cell; a cell that cannot be rendered gives null and the message.
  add_test(NAME xlsdump_formulas_lines
    COMMAND bash -c "out=$($<TARGET_FILE:xlsdump> formulas ${X2V_CORPUS_DIR}/files/readxl__types.xls) || exit 1; grep -qxF '[5, 3, \"=SUM(D2:D5)\"]' <<<\"$out\" && grep -qxF '[4, 1, \"=TRUE()\"]' <<<\"$out\" || { echo \"$out\" | head -5; exit 1; }")
  add_test(NAME xlsdump_formulas_refused_file
    COMMAND bash -c "out=$($<TARGET_FILE:xlsdump> formulas ${X2V_CORPUS_DIR}/files/poi__password.xls 2>&1 >/dev/null); rc=$?; test $rc = 1 && test \"$out\" = 'File is password protected' || { echo \"status $rc: $out\"; exit 1; }")
endif()
if(TARGET xlsdump)
  # A cell whose tokens cannot be rendered gives null and the message; the others go on.
  add_test(NAME xlsdump_formulas_unrenderable_cell
    COMMAND bash -c "out=$($<TARGET_FILE:xlsdump> formulas ${X2V_FIXTURES_DIR}/formula/unrenderable.xls) || exit 1; grep -qxF '[4, 2, null, \"Error reading formula, Token Id: 0x18 is not supported\"]' <<<\"$out\" && grep -qxF '[4, 3, \"=D2+D3\"]' <<<\"$out\" && test $(wc -l <<<\"$out\") = 8 || { echo \"$out\"; exit 1; }")
endif()
