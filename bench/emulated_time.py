#!/usr/bin/env python3
"""emulated_time.py: how long QORVAL.EXE's first run takes on a slow PC, measured
in DOSBox at a fixed speed (cycles=fixed N; 3000 is roughly a 386SX) by the BIOS
tick count and the count of the timer within the tick just before and just after
the program, which TICKS.COM (ticks.S) runs through EXEC, side by side in
the same DOSBox session with a copy of the same files (the six fonts and both INI
files) through DOS in 60 KB calls, as DOS's COPY makes it (DOSCOPY.COM, dos_copy.S,
each file timed through EXEC as well: DOSBox's own COPY is native code and takes no
emulated time, so it is no floor).

Cases: the sample disk; WIN.INI lived in to 6, 60 (also with LF alone and with CR
alone ending its lines, as files edited elsewhere do), 200 and 600 KB and NETSCAPE.INI
to 3, 300 and 1000 KB (filler sections before the sections the installer seeks),
each of 60 KB or more also as its cost per KB above the sample's run; the sample
with 200 extra .TTF files that are not in the catalogue (their cost is the
difference to the sample, per file). A first run is repeated (the disk put back
between runs by COPY and DEL, which DOSBox runs in native code), the mean of the
runs. With --baseline, another QORVAL.EXE (e.g. the previous release)
runs the same cases in sessions of its own (repeatable, NAME= naming its column).

DOSBox answers DOS calls in its own code, so the figures are the program's own
instructions and what DOSBox charges for each call; 1 tick is 1/18.2 s.

  bench/emulated_time.py [--exe build/QORVAL.EXE] [--baseline [NAME=]OLD.EXE]... [--cycles 3000]
                         [--cases sample,win60,...]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_disk  # noqa: E402
from bench_disk import CONTROL as Y  # noqa: E402

EXTRA = 200
# name: (description, WIN.INI filler KB, NETSCAPE.INI filler KB, extra .TTF, repeats,
#        WIN.INI's line end)
CASES = {
    'sample': ('sample disk, six fonts', 0, 0, 0, 10, b'\r\n'),
    'win6': ('WIN.INI of 6 KB', 6, 0, 0, 5, b'\r\n'),
    'win60': ('WIN.INI of 60 KB', 60, 0, 0, 2, b'\r\n'),
    'win60lf': ('WIN.INI of 60 KB, LF alone', 60, 0, 0, 2, b'\n'),
    'win60cr': ('WIN.INI of 60 KB, CR alone', 60, 0, 0, 2, b'\r'),
    'win200': ('WIN.INI of 200 KB', 200, 0, 0, 1, b'\r\n'),
    'win600': ('WIN.INI of 600 KB', 600, 0, 0, 1, b'\r\n'),
    'ns3': ('NETSCAPE.INI of 3 KB', 0, 3, 0, 5, b'\r\n'),
    'ns300': ('NETSCAPE.INI of 300 KB', 0, 300, 0, 1, b'\r\n'),
    'ns1000': ('NETSCAPE.INI of 1000 KB', 0, 1000, 0, 1, b'\r\n'),
    'extra': ('sample + %d extra .TTF' % EXTRA, 0, 0, EXTRA, 10, b'\r\n'),
}


# What the floor copies: the six fonts and both INI files.
COPIED = [('C:\\FONTS\\%s.TTF' % base, base + '.TTF') for base in bench_disk.FONTS] + [
    ('C:\\WINDOWS\\WIN.INI', 'WIN.INI'), ('C:\\NETSCAPE\\NETSCAPE.INI', 'NETSCAPE.INI')]


def exec_seconds(path):
    """The seconds between the two times of a TIME.TXT that TICKS.COM wrote."""
    with open(path) as f:
        words = [int(w) for w in f.read().split()]
    start, end = (t + ((65536 - c) % 65536) / 65536 for t, c in (words[0:2], words[2:4]))
    return (end - start) / bench_disk.TICKS_PER_SECOND


def run_case(exe, key, cycles, ticks_com, copy_com):
    _, win_kb, ns_kb, extra, repeats, line_end = CASES[key]
    workdir = tempfile.mkdtemp(prefix='qorval-bench-')
    try:
        disk, _ = bench_disk.make_disk(workdir, win_kb, ns_kb, extra, line_end)
        lines = [bench_disk.FINE_TIMER] + list(bench_disk.SAVE)
        for k in range(repeats):  # each run timed by TICKS.COM through EXEC
            lines += bench_disk.timed_run(k) + bench_disk.RESTORE
        lines += ['MD C:\\COPIED']
        for k, (source, name) in enumerate(COPIED):  # each copy timed through EXEC
            lines += [Y + 'TICKS %sDOSCOPY.COM %s C:\\COPIED\\%s' % (Y, source, name),
                      'COPY %sTIME.TXT %sC%d.TXT > NUL' % (Y, Y, k)]
        control = bench_disk.run_session(workdir, disk, exe, lines, cycles, [ticks_com, copy_com])
        with open(os.path.join(control, 'OUT0.TXT'), 'rb') as f:
            out = f.read()
        if out.count(b'Rewriting') != 2:
            raise SystemExit('%s: the first run did not rewrite both files:\n%s'
                             % (key, out.decode('cp862', 'replace')))
        run = sum(bench_disk.run_seconds(control, k) for k in range(repeats))
        image = os.path.join(workdir, 'C.img')
        for source, name in COPIED:  # the floor holds only for whole copies
            copied = subprocess.run(['mtype', '-i', '%s@@%d' % (image, bench_disk.dosbox.PARTITION_OFFSET),
                                     '::COPIED/' + name], capture_output=True, check=True,
                                    env=dict(os.environ, MTOOLS_SKIP_CHECK='1')).stdout
            with open(os.path.join(disk, *source[3:].split('\\')), 'rb') as f:
                if f.read() != copied:
                    raise SystemExit('%s: DOSCOPY.COM did not copy %s' % (key, source))
        copy = sum(exec_seconds(os.path.join(control, 'C%d.TXT' % k)) for k in range(len(COPIED)))
        return (run / repeats, copy)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--exe', default=os.path.join(bench_disk.TOP, 'build', 'QORVAL.EXE'))
    parser.add_argument('--baseline', action='append', default=[],
                        help='another QORVAL.EXE timed on the same cases, as NAME=EXE or EXE '
                             '(repeatable)')
    parser.add_argument('--cycles', type=int, default=3000)
    parser.add_argument('--cases', default=','.join(CASES))
    args = parser.parse_args()
    keys = args.cases.split(',')
    tools = tempfile.mkdtemp(prefix='qorval-tools-')
    try:
        ticks_com = bench_disk.assemble_com(os.path.join(bench_disk.HERE, 'ticks.S'), tools)
        copy_com = os.path.join(tools, 'DOSCOPY.COM')
        os.rename(bench_disk.assemble_com(os.path.join(bench_disk.HERE, 'dos_copy.S'), tools), copy_com)
        exes = [('QORVAL', args.exe)]
        for k, other in enumerate(args.baseline):
            name, _, path = other.rpartition('=')
            exes.append((name or ('baseline' if k == 0 else 'baseline%d' % (k + 1)), path))
        print('DOSBox cycles=fixed %d; first run answered Y, seconds per run' % args.cycles)
        print('%-28s' % 'case' + ''.join('%12s' % name for name, _ in exes) + '%12s' % 'COPY')
        results = {}
        for key in keys:
            times = [run_case(exe, key, args.cycles, ticks_com, copy_com) for _, exe in exes]
            results[key] = times
            print('%-28s' % CASES[key][0] + ''.join('%12.3f' % t[0] for t in times)
                  + '%12.3f' % times[0][1], flush=True)
        if 'sample' in results:
            for key in keys:
                kb = CASES[key][1] + CASES[key][2]
                if kb >= 60:
                    print('%-28s' % ('  ms per KB above sample (%s)' % key) + ''.join(
                        '%12.2f' % ((t[0] - s[0]) * 1000 / kb)
                        for s, t in zip(results['sample'], results[key])))
        if 'sample' in results and 'extra' in results:
            print('%-28s' % 'each extra .TTF (ms)' + ''.join(
                '%12.2f' % ((e[0] - s[0]) * 1000 / EXTRA)
                for s, e in zip(results['sample'], results['extra'])))
    finally:
        shutil.rmtree(tools, ignore_errors=True)


if __name__ == '__main__':
    main()
