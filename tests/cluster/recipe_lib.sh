# shellcheck shell=bash
# What the cluster recipe tests share: the blocks of docs/cluster.md, the
# packages, a folder of decks, gmtool and groundsim on PATH, and the checks.
# Sourced by slurm_recipe_test.sh and parallel_recipe_test.sh, which set
# GMTOOL_EXE, GROUNDSIM_EXE and SOURCE_DIR first.

# CTest reads this status as "skipped".
readonly SKIPPED=77

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "-- $*"; }

# Lines as one line of words, for messages.
words() { tr '\n' ' ' <<< "$1"; }

# The fenced block after the line <!-- cluster test: NAME --> of the document.
doc_block() {
  local block
  block=$(awk -v marker="<!-- cluster test: $1 -->" '
    $0 == marker { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$SOURCE_DIR/docs/cluster.md")
  [ -n "$block" ] || fail "docs/cluster.md has no block marked \"cluster test: $1\""
  printf '%s\n' "$block"
}

# Whether this user may act as root: is root, or has sudo without a password.
may_be_root() { [ "$(id -u)" -eq 0 ] || sudo -n true 2> /dev/null; }

# Installs the Debian packages that bring the missing commands, given as
# command:package pairs, when this user may (root, or sudo without a
# password); otherwise skips the test with the command that would.
need_commands() {
  local pair packages=()
  for pair; do
    command -v "${pair%%:*}" > /dev/null || [[ " ${packages[*]} " == *" ${pair#*:} "* ]] || packages+=("${pair#*:}")
  done
  [ ${#packages[@]} -eq 0 ] && return
  if ! may_be_root; then
    echo "SKIP: needs the Debian packages ${packages[*]} and may not install them" \
      "(not root, no sudo -n): sudo apt-get install ${packages[*]}"
    exit $SKIPPED
  fi
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
  note "installing ${packages[*]}"
  local apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq)
  "${apt[@]}" install "${packages[@]}" > /dev/null ||
    { "${apt[@]}" update > /dev/null && "${apt[@]}" install "${packages[@]}" > /dev/null; } ||
    fail "apt-get install ${packages[*]} failed"
  for pair; do command -v "${pair%%:*}" > /dev/null || fail "${pair%%:*} missing after installing ${pair#*:}"; done
}

# Ten small decks of the groundsim tests and examples, each ending with 0, and
# one that runs for some seconds (many motions of many cycles), so a run can be
# stopped half-way: DIR/decks/NAME/DATA.
readonly SLOW_DECK=slow-many-cycles
make_decks() {
  local dir=$1/decks name
  for name in abandoned-first case-seven density-points generated-grid listed-grid no-motions odd-fields \
    short-periods; do
    mkdir -p "$dir/$name" && cp "$SOURCE_DIR/tests/groundsim/decks/$name.DATA" "$dir/$name/DATA"
  done
  for name in design-spectrum eurocode-8; do
    mkdir -p "$dir/example-$name" && cp "$SOURCE_DIR/examples/groundsim/$name/DATA" "$dir/example-$name/DATA"
  done
  mkdir -p "$dir/$SLOW_DECK"
  awk 'NR == 3 { $0 = "    2              3.0000   30.0000    0.0000    0.0000    0.0000    0\r" }
       NR == 4 { $0 = "    0.0050    0.3000    0.1234    3  400   16  100    7    0\r" } 1' \
    "$SOURCE_DIR/tests/groundsim/decks/generated-grid.DATA" > "$dir/$SLOW_DECK/DATA"
}

# The decks' names in the order gmtool sorts them (byte order; one parent).
deck_names() { (cd "$1/decks" && printf '%s\n' */ | tr -d / | LC_ALL=C sort); }

# BIN/gmtool links to the built gmtool, as an install into ~/.local/bin and a
# link to it would; BIN/groundsim, found beside that link, is the built
# groundsim behind a wrapper that writes each run's start and end, with its
# exit status, to RUNLOG: "start DIR GMTOOL_PID" and "end DIR STATUS".
make_bin() {
  local bin=$1 runlog=$2
  mkdir -p "$bin"
  ln -s "$GMTOOL_EXE" "$bin/gmtool"
  cat > "$bin/groundsim" << EOF
#!/bin/bash
# A stop (TERM, INT) reaches groundsim too: wait for it, write the end, then
# end as groundsim did, by the same signal, which is how gmtool tells a run
# it stopped.
trap : TERM INT
dir=\$(pwd -P)
echo "start \$dir \$PPID" >> '$runlog'
'$GROUNDSIM_EXE' "\$@"
status=\$?
echo "end \$dir \$status" >> '$runlog'
if [ \$status -gt 128 ]; then
  trap - TERM INT
  kill -\$((status - 128)) \$\$
fi
exit \$status
EOF
  chmod +x "$bin/groundsim"
}

# One gmtool suite of the same decks, with the built groundsim: REF/decks/*/ACCRES.
make_reference() {
  local ref=$1
  make_decks "$ref"
  "$GMTOOL_EXE" suite --groundsim "$GROUNDSIM_EXE" "$ref"/decks/*/ > "$ref/table.txt" 2> "$ref/progress.txt" ||
    fail "the reference suite ended with $?: $(cat "$ref/progress.txt")"
}

# Every ACCRES of PROJECT is byte for byte the reference's.
check_results() {
  local project=$1 ref=$2 name
  for name in $(deck_names "$ref"); do
    cmp -s "$project/decks/$name/ACCRES" "$ref/decks/$name/ACCRES" ||
      fail "$project/decks/$name/ACCRES differs from one suite run's"
  done
}

# RUNLOG's account of each deck of PROJECT: every run ended before the next
# began (none ran twice at once), exactly one ended with 0, and the runs
# number as expected: 1, or 2 for the decks named after PROJECT (stopped once).
check_runs() {
  local project=$1 runlog=$2 name
  shift 2
  local twice=" $* "
  for name in $(deck_names "$project"); do
    local dir
    dir=$(cd "$project/decks/$name" && pwd -P)
    local expected=1
    [[ $twice == *" $name "* ]] && expected=2
    awk -v dir="$dir" -v expected="$expected" -v name="$name" '
      $2 != dir { next }
      $1 == "start" { if (running) { print name ": started again while running"; bad = 1 } running = 1; starts++ }
      $1 == "end" { if (!running) { print name ": ended without a start"; bad = 1 } running = 0; if ($3 == 0) done++ }
      END {
        if (running) { print name ": still running"; bad = 1 }
        if (done != 1) { print name ": " done + 0 " runs ended with 0, not 1"; bad = 1 }
        if (starts != expected) { print name ": " starts + 0 " runs, not " expected; bad = 1 }
        exit bad
      }' "$runlog" || fail "runs of $name: see above"
  done
}

# A gathered table: the header once, first; then one row per directory,
# sorted, with the status each should have (0 unless named STATUS=DIR).
check_table() {
  local table=$1 project=$2
  [ -s "$table" ] || fail "$table is empty"
  local header
  header=$(head -n 1 "$table")
  [[ $header =~ ^directory\ +status\  ]] || fail "$table does not start with the header: $header"
  [ "$(grep -c '^directory  *status ' "$table")" -eq 1 ] || fail "$table repeats its header"
  tail -n +2 "$table" | LC_ALL=C sort -c || fail "$table is not sorted"
  local rows names
  rows=$(tail -n +2 "$table" | awk '{ print $1 }' | sed 's|.*/decks/||; s|^decks/||; s|/$||' | LC_ALL=C sort)
  names=$(deck_names "$project")
  [ "$rows" = "$names" ] || fail "$table lists $(words "$rows"), not $(words "$names")"
  awk 'NR > 1 && $2 != "0" { print "not 0: " $0; bad = 1 } END { exit bad }' "$table" ||
    fail "$table has a row whose status is not 0"
}

# Waits (at most SECONDS) until COMMAND... succeeds.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

# The gmtool that started the slow deck's run, once it is half-way: its
# ACCRES holds the first motions.
started_slow_run() {
  local project=$1 runlog=$2 dir
  dir=$(cd "$project/decks/$SLOW_DECK" && pwd -P)
  [ -s "$project/decks/$SLOW_DECK/ACCRES" ] && awk -v dir="$dir" '$1 == "start" && $2 == dir { print $3 }' "$runlog"
}
