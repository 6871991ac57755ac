# Shared by bench/run and the case scripts (bench/*.sh): the generated source, measuring one
# command, and the line each case prints. Source it; it defines functions only.

# The benchmark source: 720 x 480, 30 fps, 20 s of a moving pattern with noise (so the encoders
# work as on real footage) and a 44.1 kHz stereo tone, as WMV (wmv2 + wmav2).
bench_make_source() {
  local out=$1
  ffmpeg -nostdin -v error -y \
    -f lavfi -i "testsrc2=size=720x480:rate=30:duration=20,noise=alls=12:allf=t" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=20" -ac 2 \
    -c:v wmv2 -b:v 4000k -c:a wmav2 -b:a 128k "$out"
}

# bench_measure LOG COMMAND...: runs COMMAND under /usr/bin/time -v; prints "WALL RSS_KB".
# Fails (returns 1) when the command fails.
bench_measure() {
  local log=$1; shift
  if ! /usr/bin/time -v "$@" >"$log.out" 2>"$log"; then
    echo "bench: failed: $*" >&2
    tail -5 "$log.out" "$log" >&2
    return 1
  fi
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$log" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
  echo "$wall $rss"
}

# bench_median VALUE...
bench_median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# bench_max VALUE...
bench_max() {
  printf '%s\n' "$@" | sort -g | tail -1
}

# bench_case NAME OURS THEIRS [CHECK]: runs the exported shell functions OURS and THEIRS (one
# conversion each) BENCH_RUNS times, taken in turn, each measured on its own; CHECK (if given)
# runs after the first pair, unmeasured, and must succeed; bench_cleanup (if defined) runs
# after each pair. Prints "NAME: ratio R, peak MB OURS vs FFMPEG" (R: median wall time, ours /
# ffmpeg's; peak: the largest resident set of the runs).
bench_case() {
  local name=$1 ours=$2 theirs=$3 check=${4:-} runs=${BENCH_RUNS:-3}
  local ow=() orss=() fw=() frss=() i wall rss
  for ((i = 1; i <= runs; i++)); do
    read -r wall rss < <(bench_measure "$BENCH_WORK/$name.ours.$i" bash -c "$ours") || return 1
    ow+=("$wall"); orss+=("$rss")
    read -r wall rss < <(bench_measure "$BENCH_WORK/$name.ffmpeg.$i" bash -c "$theirs") || return 1
    fw+=("$wall"); frss+=("$rss")
    if [ "$i" = 1 ] && [ -n "$check" ]; then "$check" || return 1; fi
    if declare -F bench_cleanup >/dev/null; then bench_cleanup; fi
  done
  local om fm
  om=$(bench_median "${ow[@]}")
  fm=$(bench_median "${fw[@]}")
  awk -v n="$name" -v o="$om" -v f="$fm" -v orss="$(bench_max "${orss[@]}")" -v frss="$(bench_max "${frss[@]}")" \
    'BEGIN { printf "%s: ratio %.2f, peak MB %.1f vs %.1f\n", n, (f > 0 ? o / f : 0), orss / 1024, frss / 1024 }'
}

# bench_cpu LOG: the user + system seconds that bench_measure logged in LOG.
bench_cpu() {
  awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.2f\n", s + 0 }' "$1"
}
