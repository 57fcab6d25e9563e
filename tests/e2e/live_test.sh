# A write by another process shows without a key: the LIVE mark follows running runs.
source "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start
wait_for "2 Overview"
wait_for "Total runs:  5"
# A write that starts no run: once a tick has shown it, LIVE is still off.
sql "INSERT INTO runs (id, experiment_id, name, started_at, status) VALUES ('run-nlp-0002', 'e-nlp', 'late', '2024-02-06T10:00:00Z', 'completed')"
wait_for "Total runs:  6"
screen | grep -qF "● LIVE" && fail "LIVE shown with nothing running"
sql "UPDATE runs SET status = 'running' WHERE id = 'run-nlp-0001'"
wait_for "● LIVE"
sql "UPDATE runs SET status = 'completed' WHERE id = 'run-nlp-0001'"
wait_gone "● LIVE"
quit_ok
echo ok
