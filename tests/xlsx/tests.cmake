# The .xlsx corpus: every workbook read like the independent reader read it (known
# differences listed with their reasons in the script), every malformed file refused.
if(TARGET xlsdump)
  get_filename_component(X2V_XLSX_CORPUS_DIR "${CMAKE_SOURCE_DIR}/../shared/corpus-xlsx" ABSOLUTE)
  add_test(NAME xlsx_corpus_compare
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/corpus_compare.py $<TARGET_FILE:xlsdump>
                   ${X2V_XLSX_CORPUS_DIR} -v)
endif()
# Cross-format check: the corpus .xls files saved as .xlsx by an office suite import into
# the same grid text as the .xls files (the conversion's own changes listed with reasons).
if(TARGET xlsdump)
  add_test(NAME xlsx_cross_format
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/cross_format.py $<TARGET_FILE:xlsdump>
                   ${X2V_CORPUS_DIR} ${X2V_FIXTURES_DIR}/xlsx-from-xls -v)
endif()
