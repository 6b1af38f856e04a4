#!/bin/bash
# The GNU parallel recipes of docs/cluster.md with this computer as the one
# host (`:`): the commands as the document prints them, the project folder
# in place of /shared/project. The shards: one suite stopped half-way, the
# document's exit status and job log, the same command again, the gathered
# table; then one deck at a time. Every ACCRES as one gmtool suite writes it.
#
# Usage: parallel_recipe_test.sh GMTOOL GROUNDSIM SOURCE_DIR
set -euo pipefail
GMTOOL_EXE=$1 GROUNDSIM_EXE=$2 SOURCE_DIR=$3
# shellcheck source=recipe_lib.sh
. "$SOURCE_DIR/tests/cluster/recipe_lib.sh"

need_commands parallel:parallel

work=$(mktemp -d "${TMPDIR:-/tmp}/parallel-recipe.XXXXXX")
recipe=
finish() {
  local status=$?
  [ -n "$recipe" ] && kill "$recipe" 2> /dev/null && wait "$recipe" 2> /dev/null
  [ $status -eq 0 ] && rm -rf "$work" || echo "kept for inspection: $work" >&2
  exit $status
}
trap finish EXIT
# parallel's own files (its notes, its temporary files) stay in the test's folder.
export PARALLEL_HOME=$work/parallel-home

runlog=$work/runs.log
make_bin "$work/bin" "$runlog"
export PATH=$work/bin:$PATH
make_reference "$work/reference"
eval "$(doc_block gather)"

# The document's block NAME, run in PROJECT with the folder put in; its
# status. Progress and notes go to PROJECT/stderr.txt.
run_block() {
  local name=$1 project=$2
  (cd "$project" && eval "$(doc_block "$name" | sed "s|/shared/project|$project|g")") 2>> "$project/stderr.txt"
}

# --- Shards: one stopped half-way, then the same command again. ---
shards=$work/shards
make_decks "$shards"
echo : > "$shards/hosts.txt"
run_block "parallel shards" "$shards" &
recipe=$!
gmtool_pid=$(wait_for 120 started_slow_run "$shards" "$runlog") || fail "the slow deck did not start"
kill -TERM "$gmtool_pid"
status=0
wait "$recipe" || status=$?
recipe=
[ $status -eq 1 ] || fail "parallel ended with $status after one stopped suite, not 1 (one failed job)"
awk -F '\t' 'NR > 1 && $7 != 0 { print $7 }' "$shards/suite.joblog" | grep -qx 130 ||
  fail "the job log does not give the stopped suite's status 130: $(cat "$shards/suite.joblog")"
grep -q "gmtool suite: incomplete: decks/$SLOW_DECK/" "$shards/stderr.txt" ||
  fail "the stopped suite did not name decks/$SLOW_DECK/ incomplete"
note "parallel: one suite stopped, exit status 1, the job log says 130"
run_block "parallel shards" "$shards" || fail "parallel ended with $? when run again"
(cd "$shards" && eval "$(doc_block "parallel gather")") > "$shards/gathered.txt"
check_table "$shards/gathered.txt" "$shards"
check_results "$shards" "$work/reference"
check_runs "$shards" "$runlog" "$SLOW_DECK"
note "parallel shards: the stopped deck finished once on the second run, nothing else ran again"

# --- One deck at a time. ---
: > "$runlog"
decks=$work/decks
make_decks "$decks"
echo : > "$decks/hosts.txt"
run_block "parallel decks" "$decks" || fail "parallel ended with $?"
(cd "$decks" && eval "$(doc_block "parallel gather")") > "$decks/gathered.txt"
check_table "$decks/gathered.txt" "$decks"
check_results "$decks" "$work/reference"
check_runs "$decks" "$runlog"
note "parallel decks: every deck once, every ACCRES as one suite run writes it"
echo "parallel recipe: passed"
