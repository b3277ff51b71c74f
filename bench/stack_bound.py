#!/usr/bin/env python3
"""stack_bound.py: the deepest chain of calls QORVAL.EXE can make, by the stack
frame the compiler gives each function: a bound of the stack's use that no run
has to reach (bench/dos_calls.py measures what runs use).

The script links the build's objects again as the build links QORVAL.EXE, with
GCC's -fcallgraph-info=su, which writes each function's frame (its locals, saved
registers and return address) and the calls it makes. The calls through pointers
(the rewrite's line routines, the clean-up of a runtime error) are added by name.
From ProgramMain and each handler's entry it prints the deepest chain, and the
deepest chain through each call of ProgramMain. A recursion (the sort's, whose
depth its smaller part bounds) is counted once.

  bench/stack_bound.py [--build build]
"""
import argparse
import collections
import glob
import os
import re
import shlex
import subprocess
import sys
import tempfile

# The calls through pointers: caller, then the functions it may reach so.
INDIRECT = (('RewriteIniFile', ('RewriteWinIni', 'RewriteNetscapeIni', 'DropInstallersEntries', 'RestoreIntl')),
            ('RunTimeError', ('RemoveUnfinishedFile',)))
ROOTS = ('ProgramMain', 'DosStartUp', 'CriticalErrorAnswer', 'EndOnBreak', 'DosFlushConsole')


def link_command(build):
    """The build's link of QORVAL.EXE, as its makefile has it."""
    with open(os.path.join(build, 'CMakeFiles', 'QORVAL_exe.dir', 'build.make')) as f:
        for line in f:
            if 'QORVAL.EXE' in line and '-Wl,-T,' in line:
                return shlex.split(line.strip())
    sys.exit('no link of QORVAL.EXE in %s' % build)


def call_graph(build, work):
    args = link_command(build)
    out = args.index('-o')
    args[out + 1] = os.path.join(work, 'QORVAL.elf')
    args = [a for a in args if not a.startswith('-Wl,-Map=')]
    args += ['-fcallgraph-info=su', '-save-temps', '-Wl,--oformat=elf32-i386', '-Wl,--no-check-sections']
    subprocess.run(args, cwd=build, check=True, stderr=subprocess.DEVNULL)
    # -save-temps leaves the link-time units beside the output.
    text = ''.join(open(p).read() for p in glob.glob(os.path.join(work, '*.ci')) +
                   glob.glob(os.path.join(build, 'QORVAL.elf.ltrans*.ci')))
    for p in glob.glob(os.path.join(build, 'QORVAL.elf.*')):
        os.remove(p)
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--build', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'build'))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    with tempfile.TemporaryDirectory(prefix='qorval-stack-') as work:
        text = call_graph(build, work)
    frame, name = {}, {}
    for m in re.finditer(r'node: \{ title: "([^"]+)" label: "([^"\\]+)(?:\\n[^"\\]*)?(?:\\n(\d+) bytes[^"]*)?"', text):
        frame[m.group(1)] = int(m.group(3) or 0)
        name[m.group(1)] = m.group(2)
    calls = collections.defaultdict(set)
    for m in re.finditer(r'edge: \{ sourcename: "([^"]+)" targetname: "([^"]+)"', text):
        calls[m.group(1)].add(m.group(2))
    for caller, callees in INDIRECT:
        for a in (k for k in frame if name[k] == caller):
            calls[a].update(k for k in frame if name[k] in callees)
    memo, open_calls = {}, set()

    def deepest(node):
        if node in memo:
            return memo[node]
        if node in open_calls:  # a recursion: its own frame is counted once
            return 0, []
        open_calls.add(node)
        best = max((deepest(t) for t in calls.get(node, ())), default=(0, []))
        open_calls.discard(node)
        memo[node] = (frame.get(node, 0) + best[0], ['%s (%d)' % (name.get(node, node), frame.get(node, 0))] + best[1])
        return memo[node]

    for root in (k for k in frame if name[k] in ROOTS):
        depth, chain = deepest(root)
        print('%s: %d bytes at the deepest' % (name[root], depth))
        print('  ' + ' > '.join(chain))
        if name[root] == 'ProgramMain':
            for callee in sorted(calls[root], key=lambda c: -deepest(c)[0])[:8]:
                d, c = deepest(callee)
                print('  %5d through %s' % (frame[root] + d, ' > '.join(c)))


if __name__ == '__main__':
    main()
