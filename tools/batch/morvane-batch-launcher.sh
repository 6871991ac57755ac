#!/bin/sh
# Starts morvane-batch from the program directory, beside the components and settings it uses.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/morvane/morvane-batch" "$@"
