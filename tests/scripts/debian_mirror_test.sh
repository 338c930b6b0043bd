#!/usr/bin/env bash
# The mirror finder of set-up against apt configurations written here: the
# one-line and the deb822 formats, the order apt reads them in, and the
# entries it must pass over.
#   tests/scripts/debian_mirror_test.sh <path of scripts/debian_mirror.sh>
set -uo pipefail
finder=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME EXPECTED: runs the finder on $work/NAME; EXPECTED "" means none.
check() {
  local name=$1 want=$2 got rc
  got=$("$finder" "$work/$name")
  rc=$?
  if [ -z "$want" ]; then
    if [ $rc -eq 0 ] || [ -n "$got" ]; then
      echo "FAIL $name: wanted no mirror (exit 1), got '$got' (exit $rc)"
      failures=$((failures + 1))
    fi
  elif [ $rc -ne 0 ] || [ "$got" != "$want" ]; then
    echo "FAIL $name: wanted '$want', got '$got' (exit $rc)"
    failures=$((failures + 1))
  fi
}

# setup NAME FILE CONTENT: writes one file of a configuration.
put() {
  mkdir -p "$(dirname "$work/$1/$2")"
  printf '%s' "$3" > "$work/$1/$2"
}

# One-line format: comments, source-only lines, other distributions and
# security archives come first; options in brackets, with or without spaces.
put one-line sources.list '# deb http://commented.example/debian bookworm main
deb-src http://source.example/debian bookworm main
deb https://packages.cloud.google.com/apt cloud-sdk-bookworm main
deb http://security.debian.org/debian-security bookworm-security main
deb [ arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] http://mirror.example/debian bookworm main contrib
deb http://later.example/debian bookworm main
'
check one-line http://mirror.example/debian
put one-option sources.list 'deb [arch=amd64] http://opt.example/debian bookworm-updates main
'
check one-option http://opt.example/debian

# deb822: comment lines inside a stanza, a disabled stanza, a source-only
# one, a security one, lower-case field names and a folded field.
put deb822 sources.list.d/debian.sources 'Types: deb
URIs: http://disabled.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb-src
URIs: http://source.example/debian
Suites: bookworm

Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main

types: deb deb-src
# http://snapshot.debian.org/archive/debian/20250520T000000Z
uris: mirror+file:///etc/apt/mirrors/debian.list
suites:
 bookworm-updates
 bookworm
Components: main
'
check deb822 mirror+file:///etc/apt/mirrors/debian.list
# The last stanza of a file needs no blank line after it, and a cdrom: URI
# gives way to the next address of the same stanza.
put deb822-last sources.list.d/a.sources 'Types: deb
URIs: cdrom:[Debian GNU/Linux 12.0.0 _Bookworm_ - Official amd64 DVD]/ http://last.example/debian
Suites: bookworm'
check deb822-last http://last.example/debian

# apt's order: sources.list first, then the folder alphabetically, whatever
# the extension; disabled files are not read.
put order sources.list 'deb http://first.example/debian bookworm main
'
put order sources.list.d/a.sources 'Types: deb
URIs: http://second.example/debian
Suites: bookworm
'
check order http://first.example/debian
put folder-order sources.list.d/b.list 'deb http://b.example/debian bookworm main
'
put folder-order sources.list.d/a.sources 'Types: deb
URIs: http://a.example/debian
Suites: bookworm-backports
'
put folder-order sources.list.d/0.sources.disabled-by-admin 'Types: deb
URIs: http://disabled.example/debian
Suites: bookworm
'
check folder-order http://a.example/debian
# A stanza left open at the end of one file does not run into the next.
put split sources.list.d/a.sources 'Types: deb
URIs: http://split.example/debian'
put split sources.list.d/b.sources 'Suites: bookworm
'
check split ""

# Nothing that fits: only security and other distributions, or no sources.
put none sources.list 'deb http://security.debian.org/debian-security bookworm-security main
deb https://deb.nodesource.com/node_20.x nodistro main
'
check none ""
mkdir -p "$work/empty"
check empty ""

if [ $failures -gt 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
