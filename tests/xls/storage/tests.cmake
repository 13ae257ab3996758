# Compound file reader and writer checked against an independent reader (python3-olefile)
# over the whole corpus.
add_executable(ole2_rewrite ${CMAKE_CURRENT_LIST_DIR}/oracle/ole2_rewrite.cpp)
target_link_libraries(ole2_rewrite PRIVATE x2v_storage x2v_testsupport)
add_test(NAME storage.olefile_oracle
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/oracle/olefile_oracle.py
                 $<TARGET_FILE:ole2_rewrite> $<TARGET_FILE:xlsdump> ${X2V_CORPUS_DIR}/files
                 ${CMAKE_BINARY_DIR}/storage_oracle)
set_tests_properties(storage.olefile_oracle PROPERTIES TIMEOUT 300)
