#!/bin/bash
# The Slurm recipe of docs/cluster.md on a one-node cluster on this computer:
# the array script submitted as the document prints it, its tables gathered
# as it says, every ACCRES as one gmtool suite writes it; then a task of a
# second array cancelled half-way, the resubmission the document gives, and
# the same checks.
#
# Usage: slurm_recipe_test.sh GMTOOL GROUNDSIM SOURCE_DIR
set -euo pipefail
GMTOOL_EXE=$1 GROUNDSIM_EXE=$2 SOURCE_DIR=$3
# shellcheck source=recipe_lib.sh
. "$SOURCE_DIR/tests/cluster/recipe_lib.sh"

need_commands munged:munge slurmctld:slurm-wlm slurmd:slurm-wlm sbatch:slurm-wlm
# slurmd starts each job as its user, so the daemons run as root.
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2> /dev/null || {
    echo "SKIP: Slurm's daemons run as root, and this user is not root and has no sudo -n"
    exit $SKIPPED
  }
  exec sudo -n "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/slurm-recipe.XXXXXX")
daemons=()
stop_all() {
  local status=$?
  if [ ${#daemons[@]} -gt 0 ]; then
    # Jobs first, so no job step outlives its slurmd; then the daemons, by PID.
    scancel --partition=recipe 2> /dev/null || true
    wait_for 30 no_jobs || true
    kill "${daemons[@]}" 2> /dev/null || true
    wait "${daemons[@]}" 2> /dev/null || true
  fi
  [ $status -eq 0 ] && rm -rf "$work" || echo "kept for inspection: $work" >&2
  exit $status
}
trap stop_all EXIT

no_jobs() { [ -z "$(squeue -h -o %i 2> /dev/null)" ]; }
job_ended() { [ -z "$(squeue -h -j "$1" -o %i 2> /dev/null)" ]; }

# A port nothing listens on at 127.0.0.1.
free_port() {
  local port
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 40000))
    (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null || {
      echo "$port"
      return
    }
  done
  fail "no free port found"
}

# --- The cluster: munged with its own key and socket, slurmctld, slurmd. ---
script=$(doc_block "slurm script")
cpus=$(sed -n 's/^#SBATCH --cpus-per-task=\([0-9]*\).*/\1/p' <<< "$script")
[ -n "$cpus" ] || fail "the array script asks for no --cpus-per-task"

mkdir -p "$work/munge" "$work/state" "$work/spool" && chmod 700 "$work/munge"
head -c 1024 /dev/urandom > "$work/munge/key" && chmod 400 "$work/munge/key"
munged --foreground --force --key-file="$work/munge/key" --socket="$work/munge/socket" \
  --pid-file="$work/munge/pid" --log-file="$work/munge/log" --seed-file="$work/munge/seed" > /dev/null 2>&1 &
daemons+=($!)
wait_for 10 test -S "$work/munge/socket" || fail "munged did not start: $(cat "$work/munge/log")"

host=$(hostname -s)
export SLURM_CONF=$work/slurm.conf
# No accounting, no cgroups: the processes of a job are found through /proc.
# The node declares the cores the script asks for (config_overrides), so the
# script runs as printed; its tasks then run one at a time.
cat > "$SLURM_CONF" << EOF
ClusterName=recipe
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0
SlurmdParameters=config_overrides
ReturnToService=2
KillWait=5
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=recipe Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
# In the foreground, to be stopped by PID; each writes its log file too.
slurmctld -D -i > /dev/null 2>&1 &
daemons+=($!)
slurmd -D > /dev/null 2>&1 &
daemons+=($!)
node_idle() { [ "$(sinfo -h -n "$host" -o %t 2> /dev/null)" = idle ]; }
wait_for 60 node_idle || fail "the node did not come up: $(tail -n 5 "$work"/slurm*.log)"
note "one-node Slurm up ($(sinfo -V)), node $host with $cpus CPUs"

# --- gmtool and groundsim on PATH, as on every compute host. ---
runlog=$work/runs.log
make_bin "$work/bin" "$runlog"
export PATH=$work/bin:$PATH
make_reference "$work/reference"

# Submits the array in PROJECT as the document does (sets $job), and waits
# for it, at most SECONDS.
submit() {
  local project=$1
  cd "$project"
  eval "$(doc_block "slurm submit")"
  [ -n "${job:-}" ] || fail "the submission gave no job id"
}

# --- One array, start to end. ---
first=$work/first
make_decks "$first"
printf '%s\n' "$script" > "$first/suite.sh"
submit "$first"
note "array $job submitted"
wait_for 300 job_ended "$job" || fail "array $job still running after 300 s"
eval "$(doc_block gather)"
eval "$(doc_block "slurm gather")"
check_table "$first/tables-$job.txt" "$first"
check_results "$first" "$work/reference"
check_runs "$first" "$runlog"
note "array $job: every deck once, every ACCRES as one suite run writes it"

# --- A second array, one task cancelled while it runs, then the resubmission. ---
second=$work/second
make_decks "$second"
printf '%s\n' "$script" > "$second/suite.sh"
: > "$runlog"
submit "$second"
shard=$(deck_names "$second" | grep -nx "$SLOW_DECK" | cut -d: -f1)
shard=$((shard - 1))
wait_for 120 started_slow_run "$second" "$runlog" > /dev/null || fail "the slow deck's task did not start"
scancel "${job}_$shard"
note "array $job: task $shard cancelled while running"
# At once: the resubmission waits for the whole first array by itself.
eval "$(doc_block "slurm resubmit")"
[ -n "${again:-}" ] || fail "the resubmission gave no job id"
wait_for 120 job_ended "$job" || fail "array $job still running after the cancel"
failed=$(eval "$(doc_block "slurm failed")" || true)
grep -q "ArrayTaskId=$shard .*JobState=CANCELLED" <<< "$failed" ||
  fail "the document's look at failed tasks does not show task $shard cancelled: $failed"
grep -qx "suite-${job}_$shard.err" <<< "$failed" ||
  fail "the document's look at failed tasks does not name suite-${job}_$shard.err: $failed"
wait_for 300 job_ended "$again" || fail "array $again still running after 300 s"
eval "$(doc_block "slurm gather again")"
check_table "$second/tables-$again.txt" "$second"
check_results "$second" "$work/reference"
check_runs "$second" "$runlog" "$SLOW_DECK"
reran=$(cat suite-"$again"_*.out | awk '$2 == "0" { print $1 }')
[ "$reran" = "decks/$SLOW_DECK/" ] || fail "the resubmission ran $(words "$reran"), not only decks/$SLOW_DECK/"
note "array $job and resubmission $again: the stopped deck finished once, nothing else ran again"
echo "slurm recipe: passed"
