#!/bin/sh
# Runs a command in a network of its own, with only loopback, whose resolver
# asks 127.0.0.1 and waits 30 s for an answer. The command itself plays the
# name server that never answers.
exec unshare --map-root-user --mount --net sh -c '
  set -e
  ip link set lo up
  conf=$(mktemp)
  printf "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n" >"$conf"
  mount --bind "$conf" /etc/resolv.conf
  exec "$@"' sh "$@"
