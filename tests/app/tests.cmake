# The command-line program on the bundled sample: it must write the file and say so.
if(TARGET xls2vcard)
  add_test(NAME cli_sample_conversion
    COMMAND xls2vcard ${CMAKE_SOURCE_DIR}/samples/contacts.tsv -o ${CMAKE_BINARY_DIR}/cli-sample.vcf --version 2.1
      --map Nom=Nom --map Prénom=Prénom --map Civilité=Préfixe\ du\ nom --map Société=Société
      --map Fonction=Catégorie --map Portable=N°\ de\ Téléphone --map Fixe=Autre\ numéro
      --map Courriel=Email --map Adresse=Adresse --map CP=Code\ Postal --map Ville=Ville)
  set_tests_properties(cli_sample_conversion PROPERTIES PASS_REGULAR_EXPRESSION "Fichier enregistré\\.\n3 contact")
  add_test(NAME cli_sample_reads_back
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/vobject_check.py ${CMAKE_BINARY_DIR}/cli-sample.vcf
      ${CMAKE_SOURCE_DIR}/samples/contacts.expected.json)
  set_tests_properties(cli_sample_reads_back PROPERTIES DEPENDS cli_sample_conversion)
endif()
# The bundled sample workbook through the command line in every version, read back by
# python3-vobject: the same contacts as the text sample.
if(TARGET xls2vcard)
  foreach(v 2.1 3.0 4.0)
    add_test(NAME cli_sample_xls_${v}
      COMMAND bash -c "$<TARGET_FILE:xls2vcard> ${CMAKE_SOURCE_DIR}/samples/contacts.xls -o ${CMAKE_BINARY_DIR}/cli-sample-xls-${v}.vcf --version ${v} --map Nom=Nom --map Prénom=Prénom --map 'Civilité=Préfixe du nom' --map Société=Société --map Fonction=Catégorie --map 'Portable=N° de Téléphone' --map 'Fixe=Autre numéro' --map Courriel=Email --map Adresse=Adresse --map 'CP=Code Postal' --map Ville=Ville && /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/vobject_check.py ${CMAKE_BINARY_DIR}/cli-sample-xls-${v}.vcf ${CMAKE_SOURCE_DIR}/samples/contacts.expected.json")
  endforeach()
  # Input that is neither a workbook nor UTF-8 text is refused: status 1, a message
  # saying what the file looks like, no file written.
  add_test(NAME cli_refuses_non_text_input
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/refusal_check.sh $<TARGET_FILE:xls2vcard> ${CMAKE_BINARY_DIR}/refusal ${X2V_CORPUS_DIR})
endif()
# The French contact list as .xls, .xlsx and semicolon / Windows-1252 CSV through
# --auto-map: the same cards, read back right by python3-vobject.
if(TARGET xls2vcard)
  add_test(NAME cli_formats_auto_map
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/formats_e2e.sh $<TARGET_FILE:xls2vcard> ${CMAKE_SOURCE_DIR}/samples
      ${CMAKE_BINARY_DIR}/formats-e2e ${CMAKE_CURRENT_LIST_DIR}/vobject_check.py)
endif()
