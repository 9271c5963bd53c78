#!/bin/sh
# Every command that `varelto-cli --help` lists has its entry in the manual page, so the page
# cannot fall behind the program unnoticed. Usage: test_manpage.sh <varelto-cli> <page>
set -eu
cli=$1
page=$2
commands=$("$cli" --help | sed -n '/^Commands:/,/^$/p' | awk '/^  [a-z]/ { print $1 }')
[ -n "$commands" ] || { echo "FAIL: no commands in varelto-cli --help"; exit 1; }
for command in $commands; do
    grep -q "^\.B $command\( \|$\)" "$page" || { echo "FAIL: '$command' is not in $page"; exit 1; }
done
echo "PASS: $(echo $commands)"
