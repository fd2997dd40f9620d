#!/bin/sh
# Strips an installed program as Debian's packaging tools do: the symbols it does not need, and
# the compiler's .comment and .note sections. package.sh gives it to CMake as its strip program.
exec strip --remove-section=.comment --remove-section=.note --strip-unneeded "$@"
