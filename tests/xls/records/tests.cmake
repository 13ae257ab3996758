# Every corpus workbook: sheet names and kinds, or the exact refusal, through xlsdump.
if(TARGET xlsdump)
  add_test(NAME records_corpus_sheets
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/corpus_sheets.py $<TARGET_FILE:xlsdump> ${X2V_CORPUS_DIR})
  set_tests_properties(records_corpus_sheets PROPERTIES TIMEOUT 300)
endif()
# xlsdump records against the raw stream read by an independent reader.
if(TARGET xlsdump)
  add_test(NAME records_dump
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/records_dump.py $<TARGET_FILE:xlsdump> ${X2V_CORPUS_DIR})
  set_tests_properties(records_dump PROPERTIES TIMEOUT 300)
endif()
