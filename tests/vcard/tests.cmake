# The reader on real vCard files, compared with an independent parser's reading.
if(TARGET vcfdump)
  get_filename_component(X2V_VCARDS_DIR "${CMAKE_SOURCE_DIR}/../shared/vcards" ABSOLUTE)
  add_test(NAME vcard_corpus_reading
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/corpus_vcards.py $<TARGET_FILE:vcfdump> ${X2V_VCARDS_DIR})
endif()
