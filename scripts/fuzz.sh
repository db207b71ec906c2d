#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ (clang, ASan + UBSan) and runs them.
#   scripts/fuzz.sh --bounded [target...]   each target at most 20 s, all in parallel, fixed seed;
#                                          exit 1 on any crash, leak, timeout or memory blow-up
#   scripts/fuzz.sh [--jobs N] [--runs N] [target...]
#                                          each target in turn until N inputs (default 10^6) ran,
#                                          on N parallel workers (default 12), going on past
#                                          crashes; reproducers in build-fuzz/findings/<target>/
# Targets are tests/fuzz/<name>_fuzz.cpp, built as fuzz_<name>; seeds in tests/fuzz/corpus/<name>/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
skydrop_install_deps

bounded=0
jobs=12
runs=1000000
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --bounded) bounded=1 ;;
    --jobs) jobs="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1") ;;
  esac
  shift
done

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DSKYDROP_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"${SKYDROP_BUILD_JOBS:-$(nproc)}" >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  for f in build-fuzz/fuzz/fuzz_*; do targets+=("${f##*/fuzz_}"); done
fi

# A hang and a memory blow-up are findings too.
common=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# A worker that crashed leaves its scratch folder behind; remove those whose process is gone.
remove_stale_scratch() {
  local d
  for d in /dev/shm/skydrop-*-fuzz-* /tmp/skydrop-*-fuzz-*; do
    [ -e "$d" ] || continue
    kill -0 "${d##*-}" 2>/dev/null || rm -rf "$d"
  done
}
trap remove_stale_scratch EXIT

options_for() {  # the dictionary of a target, when there is one
  local t="$1"
  [ -f "tests/fuzz/$t.dict" ] && echo "-dict=tests/fuzz/$t.dict"
  return 0
}

if [ "$bounded" -eq 1 ]; then
  start=$SECONDS
  pids=()
  for t in "${targets[@]}"; do
    out="build-fuzz/bounded/$t"
    rm -rf "$out" && mkdir -p "$out/corpus"
    # New inputs go to a scratch corpus; the committed seeds are only read.
    build-fuzz/fuzz/fuzz_"$t" "${common[@]}" $(options_for "$t") -seed=1 -max_total_time=20 \
      -artifact_prefix="$out/" "$out/corpus" "tests/fuzz/corpus/$t" >"$out/log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for i in "${!targets[@]}"; do
    t="${targets[$i]}"
    out="build-fuzz/bounded/$t"
    if wait "${pids[$i]}"; then
      echo "fuzz $t: ok, $(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/log" | grep -o '[0-9]*$') inputs"
    else
      failed=1
      echo "fuzz $t: FAILED; reproducer: $(ls "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-* 2>/dev/null | tr '\n' ' ')"
      echo "  rerun: build-fuzz/fuzz/fuzz_$t <reproducer>"
      # The sanitizer's or libFuzzer's report, with the stack.
      sed -n '/^==[0-9]*==\|^SUMMARY\|runtime error\|what()\|terminate called\|^ *#[0-9]* 0x/p' "$out/log" | head -60
    fi
  done
  echo "fuzz: bounded run took $((SECONDS - start)) s"
  exit "$failed"
fi

# One line per kind of fault: the first sanitizer, libFuzzer or exception line (numbers and quoted
# text left out) and the first frame in our code.
signature() {
  local out what frame
  out=$(timeout 60 build-fuzz/fuzz/fuzz_"$1" "${common[@]}" "$2" 2>&1 || true)
  what=$(echo "$out" | grep -m1 -oE "what\(\):.*|runtime error:.*|ERROR: AddressSanitizer: [a-z-]+|ERROR: libFuzzer: [a-z-]+|ERROR: LeakSanitizer.*|passed the check.*|^[a-z].*: Assertion .*" |
    sed -E "s/'[^']*'?//g; s/\"[^\"]*\"?//g; s/[0-9]+/N/g" | cut -c1-100)
  frame=$(echo "$out" | grep -m1 -E "^ +#[0-9]+ 0x.* in sky::" | sed -E 's/.* in (sky::[^(]*).*/\1/' | cut -c1-80)
  echo "${what:-no report} | ${frame:-?}"
}

status=0
for t in "${targets[@]}"; do
  work="build-fuzz/corpus/$t"
  findings="build-fuzz/findings/$t"
  mkdir -p "$work" "$findings"
  log="build-fuzz/findings/$t.log"
  start=$SECONDS
  # Each worker is a child process: a crash is saved and the run goes on.
  build-fuzz/fuzz/fuzz_"$t" "${common[@]}" $(options_for "$t") -fork="$jobs" -ignore_crashes=1 \
    -ignore_timeouts=1 -ignore_ooms=1 -runs="$runs" -artifact_prefix="$findings/" \
    "$work" "tests/fuzz/corpus/$t" >"$log" 2>&1 || true
  count=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  found=$(ls "$findings" | wc -l)
  echo "fuzz $t: ${count:-0} inputs in $((SECONDS - start)) s, $found reproducers in $findings/ (log $log)"
  if [ "$found" -gt 0 ]; then
    status=1
    # Kinds of fault with how many reproducers each and one of them.
    for f in "$findings"/*; do echo "$(signature "$t" "$f")	$f"; done | sort |
      awk -F'\t' '{n[$1]++; if (!($1 in ex)) ex[$1]=$2} END {for (k in n) printf "  %5d  %s\n         e.g. %s\n", n[k], k, ex[k]}'
  fi
done
exit "$status"
