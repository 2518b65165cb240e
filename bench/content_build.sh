#!/bin/sh
# The sample content's build, timed as the build runs it: g6_make_content writes the tree (its
# narrations spoken into an empty cache for "cold", into the cache of the cold run for "warm"),
# then every module is checked. Pinned to the cores given (default 0,1,2), the median of RUNS.
#   [SOURCE=FOLDER] [LESSONS=FOLDER] bench/content_build.sh BUILD_DIR [CORES] [RUNS]
# Then, where the source has --jobs, compares the tree with a serial build from scratch.
# BUILD_DIR is a build of the tree whose source is this checkout, or a build of an older source
# with SOURCE=that source's folder; where the source has no tools/make-content/check-modules,
# the modules are checked as that source's build did, by one checker for all.
set -eu
build=$(cd "$1" && pwd) cores=${2:-0,1,2} runs=${3:-3}
source=${SOURCE:-$(cd "$(dirname "$0")/.." && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The lesson files built: the source's own, or LESSONS=FOLDER's.
lessons=""
if grep -q -- --lessons "$source/tools/make-content/main.cpp"; then
  lessons="--lessons ${LESSONS:-$source/tools/make-content/lessons}"
fi
one() {  # one build: $1 the narration cache
  rm -rf "$work/tree" "$work/copies"
  start=$(date +%s.%N)
  taskset -c "$cores" "$build/tools/make-content/g6_make_content" "$work/tree" \
    --narration-cache "$1" --module-copies "$work/copies" $lessons >&2
  if [ -x "$source/tools/make-content/check-modules" ]; then
    taskset -c "$cores" "$source/tools/make-content/check-modules" \
      "$build/tools/module-check/grade6-module" "$work/copies" >&2
  else
    (cd "$work/copies" && taskset -c "$cores" "$build/tools/module-check/grade6-module" check \
      --exercise exercise/*.movie && taskset -c "$cores" "$build/tools/module-check/grade6-module" \
      check other/*.movie) >&2
  fi
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
cold=$(for r in $(seq "$runs"); do rm -rf "$work/cache"; one "$work/cache"; done | median)
warm=$(for r in $(seq "$runs"); do one "$work/cache"; done | median)
echo "content build on cores $cores: cold ${cold} s, warm ${warm} s (median of $runs)"
# The modules of the parallel build against those of one that speaks a text at a time into a
# cache of its own: every module, as its archive holds it, byte for byte (the archives' own
# bytes differ by the time they were written).
if grep -q -- --jobs "$source/tools/make-content/main.cpp"; then
  mv "$work/copies" "$work/parallel"
  "$build/tools/make-content/g6_make_content" "$work/serial" --narration-cache "$work/serial-cache" \
    --module-copies "$work/copies" --jobs 1 $lessons >&2
  if diff -r "$work/parallel" "$work/copies" >/dev/null; then
    echo "every module is byte for byte the one of a serial build"
  else
    echo "the modules differ from a serial build's" && exit 1
  fi
fi
