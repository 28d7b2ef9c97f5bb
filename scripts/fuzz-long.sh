#!/usr/bin/env bash
# The long fuzzing run: every target of the fuzz build (build-fuzz/, as scripts/test.sh makes it)
# until it has run FUZZ_RUNS inputs (default 10 million) or FUZZ_MAX_SECONDS (default 4 hours)
# have passed, one after the other, with its seed corpus and flags (fuzz/NAME.options). Prints a
# line per target: inputs run, seconds, inputs a second, and whether it found anything; a finding
# is left as build-fuzz/NAME-findings/crash-* (make it a seed: see README, Reliability). What the
# targets print themselves is dropped (-close_fd_mask=1): the log keeps libFuzzer's lines.
#
# A timeout is checked before it counts as a finding: the input is run again alone, and when it
# then finishes within the limit the stop was the machine's (a virtual machine paused, a host
# swapping), not the input's. The run then goes on from the corpus it had grown, for the inputs
# still to run, and the line says how many such stops there were.
#
# A run stopped before its inputs were done (FUZZ_MAX_SECONDS, a killed session) can be taken up
# again: the corpus a target grows is kept in build-fuzz/NAME-grown/ and its inputs, seconds and
# stalls so far in build-fuzz/NAME-grown.runs, written after each libFuzzer process ends, so the
# count left is that of the processes that finished. FUZZ_CONTINUE=1 goes on from there and the
# line gives the totals (FUZZ_MAX_SECONDS bounds this invocation); without it a target starts
# again from its seeds.
# FUZZ_JOBS (default 1) runs that many libFuzzer processes of a target side by side, on one
# corpus (each picks up what the others add), the inputs left shared among them; the count is their
# sum. When one stops on a finding the others are interrupted, and theirs count up to their last
# status line. Each process takes a core: at most the machine's cores, less what else runs.
#   FUZZ_TIMEOUT (default 10 s): the time one input may take.
#   bash scripts/fuzz-long.sh                 every target
#   bash scripts/fuzz-long.sh oplog markup    these targets
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${FUZZ_RUNS:-10000000}
max_seconds=${FUZZ_MAX_SECONDS:-14400}
timeout=${FUZZ_TIMEOUT:-10}
jobs=${FUZZ_JOBS:-1}
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz-long.sh: FUZZ_JOBS must be a whole number above 0" >&2; exit 2; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_odr_violation=1}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for target in build-fuzz/fuzz/*_fuzz; do [ -x "$target" ] && targets+=("$(basename "$target" _fuzz)"); done
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz-long.sh: no fuzz build (run scripts/test.sh first)" >&2; exit 2; }
failed=0
for name in "${targets[@]}"; do
  options=()
  if [ -f "fuzz/$name.options" ]; then mapfile -t options < <(grep -v '^#' "fuzz/$name.options" | sed '/^$/d'); fi
  work="build-fuzz/$name-grown"
  progress="$work.runs"
  # The target's own scratch files, in memory where there is /dev/shm; removed with the target.
  scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
  findings="build-fuzz/$name-findings"
  log="build-fuzz/$name-long.log"
  mkdir -p "$findings"
  : > "$log"
  done_runs=0
  earlier_seconds=0
  stalls=0
  if [ "${FUZZ_CONTINUE:-0}" = 1 ] && [ -f "$progress" ]; then
    read -r done_runs earlier_seconds stalls < "$progress" || true
    # A count file that is not three numbers (cut short by a full disk, say) starts the count again.
    [[ "$done_runs $earlier_seconds $stalls" =~ ^[0-9]+\ [0-9]+\ [0-9]+$ ]] || { done_runs=0; earlier_seconds=0; stalls=0; }
  else
    rm -rf "$work" "$progress"
  fi
  mkdir -p "$work"
  session_start=$(date +%s)
  start=$(( session_start - earlier_seconds ))
  result="clean"
  while [ "$done_runs" -lt "$runs" ]; do
    left_seconds=$(( max_seconds - ($(date +%s) - session_start) ))
    [ "$left_seconds" -gt 0 ] || break
    left_runs=$(( runs - done_runs ))
    share=$(( (left_runs + jobs - 1) / jobs ))
    declare -A job_of=()
    for (( j = 1; j <= jobs; j++ )); do
      FUZZ_SCRATCH="$scratch" "build-fuzz/fuzz/${name}_fuzz" -runs=$share -max_total_time="$left_seconds" \
          -timeout=$timeout -rss_limit_mb=2048 -close_fd_mask=1 -artifact_prefix="$findings/" "${options[@]}" \
          "$work" "fuzz/corpus/$name" > "build-fuzz/$name-part.$j.log" 2>&1 &
      job_of[$!]=$j
    done
    # Wait for each; the first to stop with an error interrupts the rest, whose own stop is then
    # not a finding.
    failed_jobs=()
    interrupted=""
    while [ ${#job_of[@]} -gt 0 ]; do
      rc=0
      ended=""
      wait -n -p ended "${!job_of[@]}" || rc=$?
      [ -n "$ended" ] || break
      j=${job_of[$ended]}
      unset "job_of[$ended]"
      [ "$rc" -ne 0 ] || continue
      if [ -n "$interrupted" ] && grep -q 'run interrupted' "build-fuzz/$name-part.$j.log"; then continue; fi
      failed_jobs+=("$j")
      if [ -z "$interrupted" ]; then
        interrupted=yes
        for pid in "${!job_of[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
      fi
    done
    unset job_of
    for (( j = 1; j <= jobs; j++ )); do
      part="build-fuzz/$name-part.$j.log"
      cat "$part" >> "$log"
      # Inputs of this part: libFuzzer's closing line, else its last status line.
      part_runs=$(grep -oE '^Done [0-9]+ runs' "$part" | grep -oE '[0-9]+' || true)
      [ -n "$part_runs" ] || part_runs=$(grep -oE '^#[0-9]+' "$part" | tail -1 | tr -d '#' || true)
      done_runs=$(( done_runs + ${part_runs:-0} ))
    done
    echo "$done_runs $(( $(date +%s) - start )) $stalls" > "$progress"
    [ ${#failed_jobs[@]} -gt 0 ] || break
    finding=""
    for j in "${failed_jobs[@]}"; do
      part="build-fuzz/$name-part.$j.log"
      unit=$(grep -oE 'Test unit written to [^ ]+' "$part" | tail -1 | sed 's/^Test unit written to //' || true)
      if grep -q 'ERROR: libFuzzer: timeout' "$part" && [ -f "$unit" ] &&
          FUZZ_SCRATCH="$scratch" "build-fuzz/fuzz/${name}_fuzz" -timeout=$timeout "$unit" >> "$log" 2>&1; then
        stalls=$((stalls + 1))
        rm -f "$unit"
      else
        finding=yes
      fi
    done
    if [ -n "$finding" ]; then result="FINDING (see $log)"; failed=1; break; fi
    echo "$done_runs $(( $(date +%s) - start )) $stalls" > "$progress"
  done
  rm -f "build-fuzz/$name-part".*.log
  seconds=$(( $(date +%s) - start ))
  [ "$seconds" -gt 0 ] || seconds=1
  [ "$stalls" -eq 0 ] || result="$result ($stalls timeouts not reproduced: machine stalls)"
  printf '%-20s %12s inputs %7ss %9s/s  %s\n' "$name" "$done_runs" "$seconds" "$((done_runs / seconds))" "$result"
  rm -rf "$scratch"
done
exit $failed
