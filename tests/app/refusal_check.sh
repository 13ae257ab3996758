#!/usr/bin/env bash
# usage: refusal_check.sh XLS2VCARD WORKDIR CORPUS_DIR
# Each input below must be refused with status 1, a message naming the file and saying
# what is wrong with it, and no output file.
set -u
tool=$1 work=$2 corpus=$3
rm -rf "$work" && mkdir -p "$work"
head -c 5000 /dev/urandom > "$work/random.bin"
printf 'Nom\tPrénom\nA\0B\tC\n' > "$work/nul.tsv"
printf 'PK\003\004rest of a zip archive' > "$work/book.xlsx"
printf 'PK\003\004rest of a zip archive' > "$work/book.ods"
printf '%%PDF-1.4\n%%\342\343\317\323\n' > "$work/doc.pdf"
fail=0
check() {  # file expected-substring
  local out rc
  out=$("$tool" "$1" -o "$work/out.vcf" --map 1=Nom 2>&1 >/dev/null); rc=$?
  if [ $rc != 1 ] || [[ "$out" != *"$1"* ]] || [[ "$out" != *"$2"* ]] || [ -e "$work/out.vcf" ]; then
    echo "FAIL $1: status $rc, message: $out"; fail=1
  fi
  rm -f "$work/out.vcf"
}
# Text may be in any encoding, so what tells binary data apart is the bytes that text
# never holds.
{ printf 'x'; head -c 5000 /dev/urandom | tr -d '\000' | tr '\n' '\001'; } > "$work/random-no-nul.bin"
check "$work/random.bin" "text file"
check "$work/random-no-nul.bin" "The file is not a text file"
check "$work/nul.tsv" "The text file holds a NUL byte at offset 13"
check "$work/book.xlsx" "File is not a valid .xlsx workbook"
check "$work/book.ods" "File is not a valid .xlsx workbook"
check "$work/doc.pdf" "PDF document"
# A password-protected .xlsx (an encrypted package in a compound document).
check "$corpus-xlsx/malformed/tafia__calamine__pass_protected.xlsx" "File is password protected"
check "$corpus-xlsx/malformed/apache__poi__poc-xmlbomb.xlsx" "a document type declaration is not allowed"
# A compound document that the workbook engine refuses: the engine's message.
check "$corpus/files/poi__password.xls" "File is password protected"
[ $fail = 0 ] && echo "all refused"
exit $fail
