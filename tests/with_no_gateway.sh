#!/bin/sh
# Runs a command in a network of its own with loopback alone: no gateway, so
# no router to ask for a port forwarding.
exec unshare --map-root-user --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
