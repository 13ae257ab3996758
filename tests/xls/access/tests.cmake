# The grid import of every corpus workbook against LibreOffice's text of the first
# sheet (committed CSV made by oracle/make_lo_csv.sh; LibreOffice is not needed here).
if(TARGET xlsdump)
  add_test(NAME access_corpus_grid_vs_libreoffice
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/corpus_grid.py $<TARGET_FILE:xlsdump> ${X2V_CORPUS_DIR})
  set_tests_properties(access_corpus_grid_vs_libreoffice PROPERTIES TIMEOUT 600)
  # The exact output form of `xlsdump grid`.
  add_test(NAME xlsdump_grid_lines
    COMMAND bash -c "out=$($<TARGET_FILE:xlsdump> grid ${X2V_FIXTURES_DIR}/access/contacts.xls) || exit 1; grep -qxF '[3, 2, \"0612345678\"]' <<<\"$out\" && grep -qxF '[3, 5, \"ligne 1\\r\\nligne 2\"]' <<<\"$out\" && tail -n1 <<<\"$out\" | grep -qxF '{\"rows\": 6, \"cols\": 6, \"merged\": [[1, 1, 3, 1]], \"pictures\": [], \"orientation\": \"landscape\"}' || { echo \"$out\"; exit 1; }")
endif()
