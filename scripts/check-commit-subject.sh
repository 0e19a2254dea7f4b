#!/usr/bin/env bash
# Checks commit subjects against CONTRIBUTING.md's rule: at most 72 characters, "area: what
# changed", the area one of the list there ("Commit areas:"). Each argument is one subject; a
# subject git wrote for a merge passes. Exits 1 naming every subject that breaks the rule.
set -euo pipefail
cd "$(dirname "$0")/.."

# The list's paragraph, from "Commit areas:" to the blank line, one area a line.
areas=$(awk '/^Commit areas:/ { listed = 1; sub(/^Commit areas:/, "") } listed && /^$/ { exit }
             listed' CONTRIBUTING.md | tr -d '`,.' | tr ' ' '\n' | grep -v '^$') || true
[ -n "$areas" ] || { echo "subject: CONTRIBUTING.md lists no commit areas" >&2; exit 1; }

status=0
for subject in "$@"; do
    [[ "$subject" != Merge\ * ]] || continue
    area=${subject%%: *}
    if [ ${#subject} -gt 72 ]; then
        echo "subject: longer than 72 characters (${#subject}): $subject" >&2
        status=1
    elif [ "$area" = "$subject" ] || [ -z "${subject#*: }" ]; then
        echo "subject: not 'area: what changed': $subject" >&2
        status=1
    elif ! grep -qxF -- "$area" <<<"$areas"; then
        echo "subject: '$area' is not one of CONTRIBUTING.md's commit areas: $subject" >&2
        status=1
    fi
done
exit $status
