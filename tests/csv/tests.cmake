# The contact exports of the CSV corpus read like Python's csv module read them (known
# differences listed with their reasons in the script).
if(TARGET xlsdump)
  get_filename_component(X2V_XLSX_CORPUS_DIR "${CMAKE_SOURCE_DIR}/../shared/corpus-xlsx" ABSOLUTE)
  add_test(NAME csv_corpus_compare
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/corpus_compare.py $<TARGET_FILE:xlsdump>
                   ${X2V_XLSX_CORPUS_DIR} -v)
endif()
