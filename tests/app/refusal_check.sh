#!/usr/bin/env bash
# usage: refusal_check.sh XLS2VCARD WORKDIR CORPUS_DIR
# Each input below must be refused with status 1, a message naming the file and what
# it looks like, and no output file.
set -u
tool=$1 work=$2 corpus=$3
rm -rf "$work" && mkdir -p "$work"
head -c 5000 /dev/urandom > "$work/random.bin"
printf 'Nom\tPrénom\nA\0B\tC\n' > "$work/nul.tsv"
printf 'PK\003\004rest of a zip archive' > "$work/book.xlsx"
printf 'PK\003\004rest of a zip archive' > "$work/book.ods"
printf '%%PDF-1.4\n%%\342\343\317\323\n' > "$work/doc.pdf"
printf 'Nom\n\377\376broken\n' > "$work/latin1.txt"
fail=0
check() {  # file expected-substring
  local out rc
  out=$("$tool" "$1" -o "$work/out.vcf" --map 1=Nom 2>&1 >/dev/null); rc=$?
  if [ $rc != 1 ] || [[ "$out" != *"$1"* ]] || [[ "$out" != *"$2"* ]] || [ -e "$work/out.vcf" ]; then
    echo "FAIL $1: status $rc, message: $out"; fail=1
  fi
  rm -f "$work/out.vcf"
}
check "$work/random.bin" "binary data"
check "$work/nul.tsv" "binary data"
check "$work/latin1.txt" "binary data"
check "$work/book.xlsx" "ZIP archive"
check "$work/book.ods" "ZIP archive"
check "$work/doc.pdf" "PDF document"
# A real .xlsx renamed .xls is still a ZIP archive.
check "$corpus/files/poi__SampleSS.xlsx-renamed.xls" "ZIP archive"
# A compound document that the workbook engine refuses: the engine's message.
check "$corpus/files/poi__password.xls" "File is password protected"
[ $fail = 0 ] && echo "all refused"
exit $fail
