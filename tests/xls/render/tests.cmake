# The render subcommand of xlsdump, as scripts use it: one text per value.
if(TARGET xlsdump)
  add_test(NAME xlsdump_render_cli
    COMMAND bash -c "out=$($<TARGET_FILE:xlsdump> render --locale fr '[<=9999999]###-####;(###) ###-####' 1234567890 text:Bob true 45000 | tr '\\n' '|') && test \"$out\" = '(123) 456-7890|Bob|TRUE|4-5000|' || { echo \"got: $out\"; exit 1; }")
  add_test(NAME xlsdump_render_cli_dates
    COMMAND bash -c "out=$($<TARGET_FILE:xlsdump> render --locale en --1904 'd mmmm yyyy' 45000 | tr '\\n' '|') && test \"$out\" = '16 March 2027|' || { echo \"got: $out\"; exit 1; }")
endif()
