#!/usr/bin/env bash
# Converts the bundled sample workbook (samples/contacts.xls) with the command-line front end into
# build/sample.vcf (vCard 3.0, every column paired) and prints the result.
set -euo pipefail
cd "$(dirname "$0")/.."
build/src/app/cli/xls2vcard samples/contacts.xls -o build/sample.vcf --version 3.0 \
  --map Nom=Nom --map Prénom=Prénom --map "Civilité=Préfixe du nom" --map Société=Société \
  --map Fonction=Catégorie --map "Portable=N° de Téléphone" --map "Fixe=Autre numéro" \
  --map Courriel=Email --map Adresse=Adresse --map "CP=Code Postal" --map Ville=Ville
echo "Written: build/sample.vcf"
