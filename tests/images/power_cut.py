#!/usr/bin/env python3
"""power_cut.py: power cuts during an install into a disk image, each followed by what
the README prescribes: an INI file found missing gets its old text back under its name
(the text lies beside it), then the installer is run again (and when it refuses the
volume as not clean, the volume is repaired with the command it names, fsck.fat -a,
and the installer run once more).

The install is the typical one (tests/faults/disk with the key Y) on a FAT16 hard-disk
image. A cut is made at one write of one mtools command: the command is killed as it
is about to make that write, and the program with it, as a power cut would stop both
(the program writes each command's changes out to the disk before the next command,
so what a cut leaves is the writes made up to it). Every cut is judged:

- after the cut: WIN.INI and NETSCAPE.INI each hold their old text or their new one
  (or, missing, both texts lie beside them), every backup is whole, and when WIN.INI
  is new the fonts it names are whole;
- the re-run refuses the volume exactly when fsck.fat -n finds it unclean;
- after the re-run (and the repair): exit code 0, both INI files new, the fonts of a
  normal install, every backup whole, fsck.fat -n clean, no host copies left behind.

  power_cut.py --host build/qorval --slice      a few cuts (the test command's)
  power_cut.py --host build/qorval [-j N]       every write of every command
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'harness'))
import dosbox  # noqa: E402
import image  # noqa: E402
from tally import Tally  # noqa: E402

DISK = os.path.join(HERE, '..', 'faults', 'disk')
OPTIONS = ['--cd', 'C:\\FONTS', '--path', 'C:\\DOS;C:\\WINDOWS', '--console', 'raw']
INI_FILES = ('WINDOWS\\WIN.INI', 'NETSCAPE\\NETSCAPE.INI')
FONTS = 'WINDOWS\\WEBFONTS\\'
BACKUP = re.compile(r'^FONTS\\(WIN|NETSCAPE)\.S\d\d$')
LEFT_TEXT = re.compile(r'\\QORVAL\.\$(\$\$|\d\d)$')
COMMANDS = ('mcopy', 'mmd', 'mdel', 'mren', 'mattrib', 'mrd', 'mdir')

# Each mtools command the program runs passes this stand-in: it counts the commands,
# and either logs how many writes to the image each one made, or kills the chosen one
# at its chosen write (strace stops it on entering that write) and then the program.
STAND_IN = r'''#!/bin/bash
n=$(( $(cat "$CUT_DIR/count") + 1 )); echo $n > "$CUT_DIR/count"
real=/usr/bin/$(basename "$0")
trace=(strace -f -qq -P "$CUT_IMAGE" -e trace=write,pwrite64,writev,pwritev)
if [ -z "$CUT_COMMAND" ]; then
    "${trace[@]}" -o "$CUT_DIR/trace" "$real" "$@"; status=$?
    echo "$n $(grep -c . "$CUT_DIR/trace") $(basename "$0") ${@: -1}" >> "$CUT_DIR/commands"
    exit $status
elif [ "$n" = "$CUT_COMMAND" ]; then
    "${trace[@]}" -o /dev/null -e inject=write,pwrite64,writev,pwritev:signal=KILL:when=$CUT_WRITE \
        "$real" "$@"
    kill -KILL $PPID
    exit 137
fi
exec "$real" "$@"
'''

# The test command's cuts: (command, its last argument, which such command, writes),
# all writes of each: a font stored, WEBFONTS made, WIN.INI renamed aside, the aside
# copy deleted.
SLICE = [('mcopy', '::/WINDOWS/WEBFONTS/NTEXTMON.TTF', 2),
         ('mmd', '::/WINDOWS/WEBFONTS', 1),
         ('mren', '::/WINDOWS/QORVAL.$00', 1),
         ('mdel', '::/WINDOWS/QORVAL.$00', 1)]


def stand_ins(work):
    """A folder of stand-ins for the mtools commands, to put first on the PATH."""
    folder = os.path.join(work, 'bin')
    os.makedirs(folder)
    script = os.path.join(folder, 'stand-in')
    with open(script, 'w') as f:
        f.write(STAND_IN)
    os.chmod(script, 0o755)
    for name in COMMANDS:
        os.symlink('stand-in', os.path.join(folder, name))
    return folder


def run(qorval, disk, work, cut=None, stand_in=None):
    """One install on `disk`; with `cut` (command number, write number) through the
    stand-ins. Returns the finished process."""
    env = dict(os.environ, TMPDIR=os.path.join(work, 'tmp'))
    os.makedirs(env['TMPDIR'], exist_ok=True)
    if stand_in:
        with open(os.path.join(work, 'count'), 'w') as f:
            f.write('0')
        env.update(PATH=stand_in + ':' + env['PATH'], CUT_DIR=work, CUT_IMAGE=disk,
                   CUT_COMMAND=str(cut[0]) if cut else '', CUT_WRITE=str(cut[1]) if cut else '')
    return subprocess.run([qorval, '--drive', 'C=' + disk] + OPTIONS, input=b'Y', env=env,
                          capture_output=True, timeout=120)


def is_clean(disk):
    try:
        image.check_volume(disk)
        return True
    except image.HarnessError:
        return False


def repair(disk):
    """What the refusal names, on the partition: fsck.fat -a."""
    offset = dosbox.PARTITION_OFFSET
    volume = disk + '.volume'
    with open(disk, 'rb') as f:
        f.seek(offset)
        with open(volume, 'wb') as out:
            out.write(f.read())
    subprocess.run(['fsck.fat', '-a', volume], capture_output=True)
    with open(volume, 'rb') as f, open(disk, 'r+b') as out:
        out.seek(offset)
        out.write(f.read())
    os.remove(volume)


def data(tree, path):
    entry = tree.get(path)
    return entry.data if entry is not None else None


def judge_texts(tree, old, new, when):
    """The INI files old or new (or both texts beside a missing one), the backups
    whole; with `new` fonts too when WIN.INI is new."""
    problems = []
    for ini in INI_FILES:
        got = data(tree, ini)
        beside = [data(tree, p) for p in tree if p.startswith(ini.rpartition('\\')[0] + '\\')]
        if got is None and not (data(old, ini) in beside and data(new, ini) in beside):
            problems.append('%s: %s is missing, its texts not beside it' % (when, ini))
        elif got is not None and got not in (data(old, ini), data(new, ini)):
            problems.append('%s: %s is neither old nor new (%d bytes)' % (when, ini, len(got)))
    for path in tree:
        if BACKUP.match(path):
            ini = [i for i in INI_FILES if i.endswith(path[6:path.index('.')] + '.INI')][0]
            if data(tree, path) != data(old, ini):
                problems.append('%s: the backup %s is not the old %s' % (when, path, ini))
    if data(tree, INI_FILES[0]) == data(new, INI_FILES[0]):
        for path in new:
            if path.startswith(FONTS) and data(tree, path) != data(new, path):
                problems.append('%s: WIN.INI is new, %s is not whole' % (when, path))
    return problems


def rename_back(disk, tree, old):
    """An INI file missing after the cut gets its old text back under its name (what
    the README says to do: rename the text back). True when one did."""
    renamed = False
    for ini in INI_FILES:
        if ini in tree:
            continue
        folder = ini.rpartition('\\')[0] + '\\'
        for path in tree:
            if path.startswith(folder) and data(tree, path) == data(old, ini):
                where = ['-i', '%s@@%d' % (disk, dosbox.PARTITION_OFFSET)]
                dosbox._mtools('mren', *where, '::/' + path.replace('\\', '/'),
                               '::/' + ini.replace('\\', '/'))
                renamed = True
                break
    return renamed


def judge_cut(qorval, fresh, old, new, cut, session):
    """The problems of one cut, its re-run and its repair; whether the cut left the
    volume unclean, whether the re-run refused it, the texts left beside the INI
    files and whether one had to be renamed back."""
    work = tempfile.mkdtemp(dir=session)
    disk = os.path.join(work, 'c.img')
    shutil.copyfile(fresh, disk)
    run(qorval, disk, work, cut, stand_ins(work))
    tree = dosbox.read_tree(disk)
    problems = judge_texts(tree, old, new, 'after the cut')
    renamed = rename_back(disk, tree, old)
    clean = is_clean(disk)
    again = run(qorval, disk, work)
    refused = again.returncode == 65 and b'is not clean' in again.stderr
    if refused == clean:
        problems.append('fsck.fat -n finds the volume %s, the re-run %s it (exit %d, %r)'
                        % ('clean' if clean else 'unclean', 'refuses' if refused else 'takes',
                           again.returncode, again.stderr[:200]))
    if refused:
        repair(disk)
        again = run(qorval, disk, work)
    if again.returncode != 0:
        problems.append('the re-run ends with exit %d: %r' % (again.returncode, again.stdout[-80:]))
    after = dosbox.read_tree(disk)
    problems += judge_texts(after, old, new, 'after the re-run')
    for path in list(INI_FILES) + [p for p in new if p.startswith(FONTS)]:
        if data(after, path) != data(new, path):
            problems.append('after the re-run: %s is not as a normal install leaves it' % path)
    if not is_clean(disk):
        problems.append('after the re-run: fsck.fat -n finds the volume unclean')
    if os.listdir(os.path.join(work, 'tmp')):
        problems.append('host copies left: %s' % os.listdir(os.path.join(work, 'tmp')))
    litter = [p for p in after if LEFT_TEXT.search(p)]
    shutil.rmtree(work, ignore_errors=True)
    return problems, not clean, refused, litter, renamed


def commands_of(qorval, fresh, session):
    """The mtools commands of a normal install: (number, writes, name, last argument)."""
    work = tempfile.mkdtemp(dir=session)
    disk = os.path.join(work, 'c.img')
    shutil.copyfile(fresh, disk)
    done = run(qorval, disk, work, None, stand_ins(work))
    if done.returncode != 0:
        sys.exit('error: the install through the stand-ins fails: %r' % (done,))
    with open(os.path.join(work, 'commands')) as f:
        lines = [line.split(' ', 3) for line in f.read().splitlines()]
    return [(int(n), int(writes), name, last) for n, writes, name, last in lines]


def slice_of(commands):
    cuts = []
    for name, last, nth in SLICE:
        found = [c for c in commands if c[2] == name and c[3] == last][nth - 1]
        cuts += [(found[0], w) for w in range(1, found[1] + 1)]
    return cuts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--host', required=True, help='the host edition (build/qorval)')
    parser.add_argument('--slice', action='store_true', help="the test command's few cuts")
    parser.add_argument('-j', type=int, default=2, help='cuts at a time')
    args = parser.parse_args()
    if not shutil.which('strace'):
        sys.exit('error: power_cut.py needs strace (apt-get install strace)')
    qorval = os.path.abspath(args.host)
    session = tempfile.mkdtemp(prefix='qorval-power-cut-')
    tally = Tally('power cuts')
    try:
        fresh = os.path.join(session, 'fresh.img')
        dosbox.build_image(fresh, DISK)
        normal = os.path.join(session, 'normal.img')
        shutil.copyfile(fresh, normal)
        if run(qorval, normal, session).returncode != 0:
            sys.exit('error: the install without a cut fails')
        old, new = dosbox.read_tree(fresh), dosbox.read_tree(normal)
        commands = commands_of(qorval, fresh, session)
        cuts = slice_of(commands) if args.slice else [(n, w) for n, writes, _, _ in commands
                                                       for w in range(1, writes + 1)]
        names = {n: '%s %s' % (name, last) for n, _, name, last in commands}
        unclean = refused = litter = renamed = 0
        with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
            jobs = [pool.submit(judge_cut, qorval, fresh, old, new, cut, session) for cut in cuts]
            for cut, job in zip(cuts, jobs):
                problems, left_unclean, was_refused, left, was_renamed = job.result()
                unclean += left_unclean
                refused += was_refused
                litter += bool(left)
                renamed += was_renamed
                tally.report('cut at write %d of command %d (%s)%s'
                             % (cut[1], cut[0], names[cut[0]],
                                ': unclean, refused, repaired' if was_refused else ''), problems)
        print('%d cuts (%d writes in %d mtools commands): %d left the volume unclean, %d '
              're-runs refused it; %d left an INI file missing, its old text renamed back; %d '
              'left a text beside an INI file; %d lost something'
              % (len(cuts), sum(c[1] for c in commands), len(commands), unclean, refused, renamed,
                 litter, tally.failed))
    finally:
        shutil.rmtree(session, ignore_errors=True)
    return tally.close()


if __name__ == '__main__':
    sys.exit(main())
