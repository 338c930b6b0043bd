#!/usr/bin/env bash
# Prints the Debian mirror that this machine's apt sources use for bookworm:
# the address of the first "deb" entry for bookworm, bookworm-updates,
# bookworm-backports or stable, in the order apt reads the files
# (sources.list, then sources.list.d/ alphabetically), in the one-line format
# (*.list) and the deb822 format (*.sources, skipping "Enabled: no").
# Security archives, source-only entries, other distributions' suites and
# cdrom: entries are passed over. Prints nothing and exits 1 when none fits.
#   scripts/debian_mirror.sh [apt configuration folder, default /etc/apt]
set -euo pipefail
etc=${1:-/etc/apt}

# apt reads sources.list first, then the folder in one alphabetical order
# whatever the extension.
files=()
if [ -f "$etc/sources.list" ]; then files+=("$etc/sources.list"); fi
shopt -s nullglob
mapfile -t more < <(printf '%s\n' "$etc"/sources.list.d/*.list "$etc"/sources.list.d/*.sources | LC_ALL=C sort)
for f in "${more[@]}"; do
  if [ -f "$f" ]; then files+=("$f"); fi
done
[ ${#files[@]} -gt 0 ] || exit 1

# mawk, Debian's default awk, has no end-of-file rule: a deb822 stanza is
# judged at a blank line, at the first line of the next file and at the end.
awk '
function wanted_suite(s) {
  return s == "bookworm" || s == "bookworm-updates" || s == "bookworm-backports" || s == "stable"
}
function usable_uri(u) { return u != "" && u !~ /^cdrom:/ }
function has_word(list, w,    n, i, parts) {
  n = split(list, parts, /[ \t]+/)
  for (i = 1; i <= n; i++) if (parts[i] == w) return 1
  return 0
}
function judge_stanza(    n, i, suites, uris, first) {
  if (in_stanza && has_word(f["types"], "deb") && tolower(f["enabled"]) != "no") {
    n = split(f["uris"], uris, /[ \t]+/)
    first = ""
    for (i = 1; i <= n; i++) {
      # A cdrom: address names its disc in brackets, which may hold spaces.
      if (uris[i] ~ /^cdrom:/) { while (i < n && index(uris[i], "]") == 0) i++; continue }
      if (usable_uri(uris[i])) { first = uris[i]; break }
    }
    n = split(f["suites"], suites, /[ \t]+/)
    for (i = 1; i <= n && first != ""; i++) {
      if (wanted_suite(suites[i])) { print first; found = 1; exit }
    }
  }
  delete f
  in_stanza = 0
  field = ""
}
FNR == 1 { judge_stanza() }
FILENAME ~ /\.sources$/ {
  if ($0 ~ /^#/) next
  if ($0 ~ /^[ \t]*$/) { judge_stanza(); next }
  if ($0 ~ /^[ \t]/ && field != "") { f[field] = f[field] " " $0; next }
  i = index($0, ":")
  if (i == 0) next
  field = tolower(substr($0, 1, i - 1))
  f[field] = substr($0, i + 1)
  sub(/^[ \t]+/, "", f[field])
  sub(/[ \t]+$/, "", f[field])
  in_stanza = 1
  next
}
{
  if ($1 != "deb") next
  i = 2
  # Options in brackets, which may hold spaces: "[arch=amd64 signed-by=...]".
  if (substr($i, 1, 1) == "[") {
    while (i <= NF && index($i, "]") == 0) i++
    i++
  }
  if (i + 1 <= NF && usable_uri($i) && wanted_suite($(i + 1))) { print $i; found = 1; exit }
}
END {
  if (!found) judge_stanza()
  exit (found ? 0 : 1)
}
' "${files[@]}"
