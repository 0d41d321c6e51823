# SPDX-License-Identifier: GPL-3.0-or-later
# What the benchmark scripts say of their runs. Sourced:
#   median   the median of the numbers on standard input, one a line (the mean of the middle two
#            where they are even in number)

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
