#!/usr/bin/env bash
# usage: formats_e2e.sh XLS2VCARD SAMPLES_DIR WORKDIR CHECKER
# The French contact list as .xls, as .xlsx and as semicolon / Windows-1252 CSV,
# converted with --auto-map in each vCard version: the three files are the same
# (apart from the REV time stamp) and python3-vobject reads the expected contacts back.
set -u
tool=$1 samples=$2 work=$3 checker=$4
rm -rf "$work" && mkdir -p "$work"
fail=0
for v in 2.1 3.0 4.0; do
  for f in contacts.xls contacts.xlsx contacts-1252.csv; do
    if ! "$tool" "$samples/$f" -o "$work/$f.$v.vcf" --version $v --auto-map > "$work/$f.$v.log" 2>&1; then
      echo "FAIL $f $v: $(cat "$work/$f.$v.log")"; fail=1; continue
    fi
    grep -v '^REV' "$work/$f.$v.vcf" > "$work/$f.$v.norev"
  done
  for f in contacts.xlsx contacts-1252.csv; do
    if ! cmp -s "$work/contacts.xls.$v.norev" "$work/$f.$v.norev"; then
      echo "FAIL $f $v differs from the .xls version:"; diff "$work/contacts.xls.$v.norev" "$work/$f.$v.norev" | head -20; fail=1
    fi
    if ! cmp -s "$work/contacts.xls.$v.log" "$work/$f.$v.log"; then
      echo "FAIL $f $v: the pairs made differ from the .xls version"; diff "$work/contacts.xls.$v.log" "$work/$f.$v.log"; fail=1
    fi
  done
  /usr/bin/python3 "$checker" "$work/contacts-1252.csv.$v.vcf" "$samples/contacts.expected.json" || fail=1
  /usr/bin/python3 "$checker" "$work/contacts.xlsx.$v.vcf" "$samples/contacts.expected.json" || fail=1
done
[ $fail = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
