#!/usr/bin/env python3
"""call_costs.py: what DOSBox charges in emulated time for the pieces a run is
made of: plain instructions, string instructions by the byte, and DOS calls (a
read or write of a given size, a seek, an open and close, an attribute query, a
device query).

COSTS.COM (costs.S, built on the fly) repeats each item until the BIOS tick
count can tell and prints the ticks; the cost per unit is given in emulated
cycles (cycles=fixed N: N cycles a millisecond) and in microseconds. A read or
write is timed with the seek before it, whose own cost is taken off; a short
string instruction with the instructions around it (string-item-frame), whose cost
is taken off.

  bench/call_costs.py [--cycles 3000]
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_disk  # noqa: E402
from bench_disk import CONTROL as Y  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--cycles', type=int, default=3000)
    args = parser.parse_args()
    workdir = tempfile.mkdtemp(prefix='qorval-costs-')
    try:
        costs = bench_disk.assemble_com(os.path.join(bench_disk.HERE, 'costs.S'), workdir)
        disk, _ = bench_disk.make_disk(workdir)
        control = bench_disk.run_session(workdir, disk, costs, ['%sCOSTS > %sCOSTS.TXT' % (Y, Y)],
                                         args.cycles, [costs])
        with open(os.path.join(control, 'COSTS.TXT')) as f:
            rows = [line.split() for line in f if line.strip()]
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    per_ms = args.cycles
    us = {}
    for name, repeats, units, ticks in rows:
        us[name] = int(ticks) / bench_disk.TICKS_PER_SECOND * 1e6 / int(repeats)
    call = us.pop('call')
    seek = us['seek-42h'] - call
    frame = us['string-item-frame'] - call  # the short string items' own instructions
    print('DOSBox cycles=fixed %d (%d cycles a ms); per unit, the call and loop around it '
          'taken off%s' % (args.cycles, per_ms, ', and the seek before a read or write'))
    for name, repeats, units, ticks in rows:
        if name == 'call':
            continue
        cost = us[name] - call
        if name.startswith(('read-', 'write-')):
            cost -= seek
        if name in ('repne-scasb-32-byte', 'rep-movsd-128-byte'):
            cost -= frame
        cost /= int(units)
        unit = 'byte' if name.endswith('byte') or name.startswith(('read-', 'write-')) else \
            'instruction' if name in ('instruction', 'add32-loop', 'imul32-loop') else 'call'
        print('%-20s %9.3f cycles a %-11s %9.2f us%s' % (
            name, cost * per_ms / 1000, unit, cost,
            '   (%.3f ms a call)' % (cost * int(units) / 1000) if unit == 'byte' and
            name.startswith(('read-', 'write-')) else ''))


if __name__ == '__main__':
    main()
