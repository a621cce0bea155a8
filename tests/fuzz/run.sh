#!/bin/sh
# One run of a fuzz target, as ctest starts it:
#   run.sh <folder> <seconds> <target> <libFuzzer options...> corpus <seed folders...>
# Every run starts from an empty corpus in <folder>/corpus and the seeds, so what it tries
# depends only on them and on its time. An input that crashes, leaks or hangs is left in
# <folder> (crash-..., leak-..., timeout-...); the target run on that file alone replays it.
# ZZ_FUZZ_SECONDS replaces the time of every run, for a longer session by hand:
#   ZZ_FUZZ_SECONDS=600 ctest --test-dir build/dev -L fuzz -R fuzz_ini --timeout 900
set -eu
folder=$1
seconds=${ZZ_FUZZ_SECONDS:-$2}
target=$3
shift 3
rm -rf "$folder/corpus"
mkdir -p "$folder/corpus"
cd "$folder"
exec "$target" -max_total_time="$seconds" "$@"
