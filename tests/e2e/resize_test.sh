# A resize redraws the whole screen at the new size.
source "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start
wait_for "2 Overview"
keys H
wait_line $((ROWS - 1)) "SHOW ALL"
keys '?'
wait_for "? Help"
tmux -L "$SOCK" resize-window -t main -x 70 -y 20
# The status row moves to the new last row, and the help box is laid out again: 18 rows
# high (rows 1 to 18 of 20) instead of 28, its lower border saying there is more.
wait_line 19 "SHOW ALL"
wait_line 1 "╭ ? Help $(printf '─%.0s' {1..40})╮"
wait_line 18 "╰$(printf '─%.0s' {1..33}) ▼ more below ─╯"
keys Escape
wait_gone "? Help"
quit_ok
echo ok
