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
