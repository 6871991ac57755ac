#!/bin/sh
# Starts Morvane from its program directory, where its components, app.ini and Help.CHM live.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/morvane/morvane"
