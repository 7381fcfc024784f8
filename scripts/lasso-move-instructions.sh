#!/bin/sh
# The instructions of each lasso tracer call in bench_anno_general's lasso rows, counted under
# callgrind (the benchmark dumps the counters after every call of a row's first run), as the
# mean and the worst move of each row, and the steps of its release: their count, the worst and
# their sum.
#   scripts/lasso-move-instructions.sh <bench_anno_general> [benchmark filter]
set -eu
bench=$1
filter=${2:-'Lasso(Move|RoundABoneInABurst)'}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/cg" --dump-line=no --compress-strings=no \
    "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.000001 >/dev/null 2>"$out/log" \
    || { cat "$out/log" >&2; exit 1; }
for f in "$out"/cg.*; do
    awk '/^desc: Trigger: Client Request: /{sub(/^desc: Trigger: Client Request: /, ""); name=$0}
         /^(totals|summary): /{n=$2} END{if (name != "") print name "\t" n}' "$f"
done | awk -F'\t' '
    { row = $1; call = row; sub(/ (move [0-9]+|press|release|release step [0-9]+)$/, "", row); sub(/^.* /, "", call)
      if ($1 ~ / move [0-9]+$/) { sum[row] += $2; moves[row]++; if ($2 > worst[row]) worst[row] = $2 }
      else if ($1 ~ / release step [0-9]+$/) { rsum[row] += $2; steps[row]++; if ($2 > rworst[row]) rworst[row] = $2 }
      else other[row] = other[row] sprintf(" %s %.2fM", call, $2 / 1e6) }
    END { for (row in moves) {
              if (steps[row]) other[row] = other[row] sprintf("  release steps %d worst %.2fM sum %.2fM", steps[row],
                                                              rworst[row] / 1e6, rsum[row] / 1e6)
              printf "%-60s moves %3d  mean %8.2fM  worst %8.2fM%s\n", row, moves[row],
                     sum[row] / moves[row] / 1e6, worst[row] / 1e6, other[row] } }' | sort
