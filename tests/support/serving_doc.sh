# Shell helpers of the tests that run docs/SERVING.md's examples as written. Sourced; the test
# sets $doc (the document) and defines fail() first.

# The block of the document between its marker comments, without the fence lines.
block() {
  awk -v name="$1" '
    $0 == "<!-- serving-test: " name " begin -->" { inside = 1; next }
    $0 == "<!-- serving-test: " name " end -->" { inside = 0 }
    inside && !/^```/ { print }' "$doc"
}
# Replaces a text the document must hold; a text it no longer holds fails the test, so the test
# and the document cannot drift apart.
swap() {
  local text="$1" from="$2" to="$3"
  [[ "$text" == *"$from"* ]] || fail "docs/SERVING.md no longer holds \"$from\""
  printf '%s\n' "${text//"$from"/"$to"}"
}
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
answers() { (exec 3<> "/dev/tcp/127.0.0.1/$1") 2> /dev/null; }
wait_for() {
  for _ in $(seq 200); do
    answers "$1" && return 0
    sleep 0.05
  done
  return 1
}
