#!/bin/sh
# The example lesson of docs/LESSONS.md, as a teacher would use it: copied out of the page, built
# with grade6-lesson, put where a download leaves a lesson, and opened in the app's player through
# the headless driver: the explanation with its picture and narration, its next page, and an
# exercise's first question with its listen-again button.
#   example_in_player.sh GRADE6_LESSON GRADE6 LESSONS_MD WORK
set -eu
lesson=$1 app=$2 docs=$3 work=$4
rm -rf "$work"
mkdir -p "$work/Riazi" "$work/storage/orvin/grd06/Riazi"
sed -n '/<!-- example lesson begin -->/,/<!-- example lesson end -->/p' "$docs" | sed '1,2d' |
  head -n -2 > "$work/Riazi/f7.lesson"
"$lesson" build "$work/Riazi/f7.lesson" "$work/out" > "$work/summary.txt"
grep -q '^r_f7_i13: exercise, 3 questions: ' "$work/summary.txt"
cp -r "$work/out/f7" "$work/storage/orvin/grd06/Riazi/"
printf '%s\n' settle 'goto p6_7' 'tap r_f7_a1' settle 'advance 500' 'print title' \
  'print picture_1' 'print listen' 'print next_page' 'print sounds' 'tap next_page' 'advance 100' \
  'print title' 'print previous_page' 'key back' settle 'tap r_f7_i1' 'advance 500' 'print listen' \
  'print sounds' > "$work/tour.g6"
"$app" --headless --storage "$work/storage" --script "$work/tour.g6" > "$work/out.txt" 2> "$work/log.txt"
cat "$work/out.txt"
expect() {
  if ! grep -q -- "$1" "$work/out.txt"; then
    echo "example_in_player: no line with: $1" >&2
    exit 1
  fi
}
expect '^title visible text="گرد کردن به نزدیک‌ترین ده"'
expect '^picture_1 visible'
expect '^listen visible'
expect '^next_page visible'
expect '^sound voice_1$'
expect '^title visible text="گرد کردن عددهای اعشاری"'
expect '^previous_page visible'
expect '^sound voice_q[0-9]*$'
