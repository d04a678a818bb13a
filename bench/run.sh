#!/usr/bin/env bash
# Builds the benchmarks in Release and runs one:
#   bench/run.sh [scan] [TABLE] [RECORDS]     the year-table scan against a plain read
#   bench/run.sh import [FOLDER] [RECORDS]    the monthly import against copying the month
#   bench/run.sh report [FOLDER] [RECORDS] [MODULE ...]  the general, follow-up and programme reports and the nominal vaccination registers through talvero-batch against a plain read
#   bench/run.sh rules [FOLDER] [RECORDS]     a counting pass of 2,000 rules against a plain read
#   bench/run.sh quilmaro [FOLDER] [RECORDS]  quilmaro's evaluation of a month through quilmaro-batch against copying the month
#   bench/run.sh bucal [FOLDER] [RECORDS]     the oral-health results report of each era through talvero-batch against a plain read
#   bench/run.sh write_back [FOLDER] [RECORDS]  Guardar cambios of 1,000 corrected rows against copying the month's record table
#   bench/run.sh export [FOLDER] [RECORDS]  Exportar Todos at the whole DISA against copying the report folder
#   bench/run.sh communicable [FOLDER] [RECORDS] [RECORDS_2016]  the tuberculosis, zoonosis, dengue, malaria and Chagas reports through talvero-batch against a plain read
#   bench/run.sh formb [FOLDER] [RECORDS] [MODULE ...]  the consolidated Form B report at one DISA for periods of 2019, 2015 and 2013, its extramural editions for 2018, and over 2015 the superseded Form B2, HPV Form B3 and first-generation Form B at one DISA and Form B1 by usual residence, the revised first-generation Form A and the Form A1 register at national scope, through talvero-batch against a plain read
#   bench/run.sh life_stages [FOLDER] [RECORDS] [RECORDS_2016]  the non-communicable diseases (2016 and 2019), mental-health and disability reports the same way
#   bench/run.sh dose_extract [FOLDER] [RECORDS]  the monthly vaccination-dose extract of 2019 at national and DISA scope through talvero-batch against a plain read
#   bench/run.sh hiv [FOLDER] [RECORDS] [YEAR ...]  the HIV report for periods of 2014, 2015 and 2019 (or the years given) through talvero-batch against a plain read
#   bench/run.sh health_promotion [FOLDER] [RECORDS]  the health-promotion report over 2019 the same way, with its share of records
# VOK_BENCH_BUILD chooses the build folder (default build-release/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VOK_BENCH_BUILD:-$root/build-release}"
which=scan
if [ $# -gt 0 ] && { [ "$1" = scan ] || [ "$1" = import ] || [ "$1" = report ] || [ "$1" = rules ] || [ "$1" = quilmaro ] || [ "$1" = write_back ] || [ "$1" = export ] || [ "$1" = communicable ] || [ "$1" = formb ] || [ "$1" = bucal ] || [ "$1" = life_stages ] || [ "$1" = dose_extract ] || [ "$1" = hiv ] || [ "$1" = health_promotion ]; }; then which=$1; shift; fi
if [ "$which" = life_stages ] || [ "$which" = health_promotion ]; then export VOK_BENCH_REPORTS=$which; which=communicable; fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOK_BENCH=ON >/dev/null
cmake --build "$build" --target "bench_$which" vok_program_folder
"$build/bench/bench_$which" "$@"
