#!/usr/bin/env python3
"""disk_full.py: the typical install of QORVAL.EXE in headless DOSBox on FAT disks
that hold only so many bytes free, each run judged as in the fault sweep; with
--uninstall, QORVAL /U on the disk the install leaves.

  disk_full.py --dos build/QORVAL.EXE --slice        a few free sizes around the
                                                     point where the install fits
  disk_full.py --dos build/QORVAL.EXE --step 512     every free size from 0 to past
                                                     what the install needs
  disk_full.py --dos build/QORVAL.EXE --free 0 8192  the sizes named

The disk is tests/faults/disk on the small hard-disk image (one 512-byte sector per
cluster), the program in C:\\FONTS, the key Y; FILLER.BIN in the root takes the
space but for the free size asked. Many disks run in one DOSBox session: each is
mounted as C: in turn. A run that ends with exit code 0 must leave the disk of a
normal run (one with room to spare) byte for byte; after every run fsck.fat must find
the file system sound. Exit code 1 on a loss.
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', 'harness'))
import dosbox  # noqa: E402
import judge  # noqa: E402

DISK = os.path.join(HERE, 'disk')
DIRECTORY = 'FONTS'
PROGRAM = 'QORVAL.EXE'
PATH = 'C:\\DOS;C:\\WINDOWS'
KEYS = b'Y'
CLUSTER = 512
BATCH = 16  # disks per DOSBox session
LEAVE_OUT = [DIRECTORY + '\\' + PROGRAM, dosbox.FILLER]


def run_session(images, control, tail='', timeout=120):
    """Runs the program (with the command tail `tail`) once on each image, in one
    DOSBox session. Returns a Result per image (console bytes, exit code)."""
    os.makedirs(control)
    c = dosbox.CONTROL_DRIVE + ':\\'
    with open(os.path.join(control, 'KEYS.TXT'), 'wb') as f:
        f.write(KEYS)
    # EXITCODE.BAT N writes the exit code of the program before it to EXITN.TXT.
    with open(os.path.join(control, 'EXITCODE.BAT'), 'wb') as f:
        f.write(dosbox._batch(['@echo off'] + dosbox._exit_code_lines(c + 'EXIT%1.TXT')))
    lines = ['@echo off', 'ver set 6 22', 'SET PATH=' + PATH]
    for i, image in enumerate(images):
        cylinders = os.path.getsize(image) // (dosbox.SECTOR * dosbox.SECTORS_PER_TRACK
                                               * dosbox.HEADS)
        lines += ['Z:\\IMGMOUNT c "%s" -size %d,%d,%d,%d -t hdd -fs fat' % (
            os.path.abspath(image), dosbox.SECTOR, dosbox.SECTORS_PER_TRACK, dosbox.HEADS,
            cylinders),
            'c:', 'cd \\' + DIRECTORY,
            '%s%s < %sKEYS.TXT > %sOUT%d.TXT' % (PROGRAM, tail, c, c, i),
            'CALL %sEXITCODE.BAT %d' % (c, i),
            dosbox.CONTROL_DRIVE + ':', 'Z:\\IMGMOUNT -u c']
    lines += ['exit']
    with open(os.path.join(control, 'RUN.BAT'), 'wb') as f:
        f.write(dosbox._batch(lines))
    dosbox.run_headless(['mount %s "%s"' % (dosbox.CONTROL_DRIVE, os.path.abspath(control)),
                         c + 'RUN.BAT'], control, timeout)
    results = []
    for i in range(len(images)):
        try:
            with open(os.path.join(control, 'OUT%d.TXT' % i), 'rb') as f:
                console = f.read()
            with open(os.path.join(control, 'EXIT%d.TXT' % i), 'rb') as f:
                exit_code = int(f.read().strip())
        except (OSError, ValueError) as error:
            raise dosbox.HarnessError('DOSBox left no console or exit code of run %d: %s'
                                      % (i, error))
        results.append(dosbox.Result(console, exit_code))
    return results


def base_image(exe, image, uninstall):
    """The typical disk with the program in place, on the small hard-disk image; for
    the uninstall, as the install leaves it."""
    dosbox.build_image(image, DISK, cylinders=dosbox.SMALL_CYLINDERS)
    dosbox.copy_onto_image(image, exe, DIRECTORY + '\\' + PROGRAM)
    if not uninstall:
        return
    result, = run_session([image], image + '.install')
    if result.exit_code != 0:
        raise dosbox.HarnessError('the install before the uninstall ended with exit code %d'
                                  % result.exit_code)


def run_free_sizes(exe, sizes, workdir, uninstall, sessions=2):
    """Runs the install (or the uninstall) once on a disk with each free size (None:
    no filler). Returns [(size, Result, tree, damage)] in the order of `sizes`, and
    the disk before the runs."""
    os.makedirs(workdir)
    base = os.path.join(workdir, 'base.img')
    base_image(exe, base, uninstall)
    before = dosbox.read_tree(base, LEAVE_OUT[:1])
    images = []
    for i, size in enumerate(sizes):
        image = os.path.join(workdir, 'free%d.img' % i)
        shutil.copyfile(base, image)
        if size is not None:
            dosbox.leave_free(image, size)
        images.append(image)
    batches = [list(range(at, min(at + BATCH, len(images)))) for at in range(0, len(images), BATCH)]

    def session(numbers):
        control = os.path.join(workdir, 'session%d' % numbers[0])
        return run_session([images[i] for i in numbers], control, ' /U' if uninstall else '')

    results = {}
    with concurrent.futures.ThreadPoolExecutor(max(1, sessions)) as pool:
        for numbers, found in zip(batches, pool.map(session, batches)):
            results.update(zip(numbers, found))
    return [(size, results[i], dosbox.read_tree(images[i], LEAVE_OUT if size is not None
                                                else LEAVE_OUT[:1]), file_system_damage(images[i]))
            for i, size in enumerate(sizes)], before


def file_system_damage(image):
    """What fsck.fat finds wrong with the image's FAT partition (read only), or ''."""
    with open(image, 'rb') as f:
        f.seek(dosbox.PARTITION_OFFSET)
        volume = f.read()
    with tempfile.NamedTemporaryFile(suffix='.fat') as copy:
        copy.write(volume)
        copy.flush()
        done = subprocess.run(['fsck.fat', '-n', copy.name], capture_output=True)
    if done.returncode == 0:
        return ''
    lines = [l.strip() for l in done.stdout.decode('cp437', 'replace').splitlines()[1:] if l.strip()]
    return '; '.join(lines[:4]) + (' ...' if len(lines) > 4 else '')


def bytes_needed(before, normal):
    """About what the run needs: every file it adds in whole clusters, the font
    directory's cluster, and room for the new content of each INI file (written
    while the old one is still there)."""
    def clusters(data):
        return -(-len(data) // CLUSTER) * CLUSTER
    added = sum(clusters(e.data) for p, e in normal.items() if e.data is not None and p not in before)
    return CLUSTER + added + sum(clusters(normal[p].data) for p in judge.INI_FILES if p in normal)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--dos', required=True, help='QORVAL.EXE')
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument('--slice', action='store_true', help='a few sizes around the need')
    group.add_argument('--step', type=int, help='every size from 0 in steps of this many bytes')
    group.add_argument('--free', type=int, nargs='+', help='these free sizes')
    parser.add_argument('--uninstall', action='store_true',
                        help='QORVAL /U on the disk the install leaves')
    parser.add_argument('-j', type=int, default=2, help='DOSBox sessions at once')
    args = parser.parse_args()
    started = time.time()
    exe = os.path.abspath(args.dos)
    workdir = tempfile.mkdtemp(prefix='qorval-disk-full-')
    try:
        found, before = run_free_sizes(exe, [None], os.path.join(workdir, 'normal'), args.uninstall)
        (_, result, normal, damage), = found
        if result.exit_code != 0 or damage or \
                judge.judge(before, normal, normal, result.console, 0, False):
            sys.exit('error: the run with room to spare did not do its job (exit code %d):\n%s'
                     % (result.exit_code, result.console.decode('cp862', 'replace')))
        need = bytes_needed(before, normal)
        if args.slice:
            # 1024: a font copy meets the full disk (DOSBox would put the rest of
            # its block in sectors no file owns).
            sizes = [0, 1024, need // 2] + [need + n * CLUSTER for n in (-4, -3, -2, -1, 0, 4)]
        elif args.step:
            if not 0 < args.step <= 2048:
                sys.exit('error: --step wants 1 to 2048 bytes')
            sizes = list(range(0, need + 4 * CLUSTER + 1, args.step))
        else:
            sizes = args.free
        runs, _ = run_free_sizes(exe, sizes, os.path.join(workdir, 'runs'), args.uninstall, args.j)
    except dosbox.HarnessError as error:
        sys.exit('error: %s' % error)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    losses = 0
    for size, result, tree, damage in runs:
        problems = judge.judge(before, normal, tree, result.console, result.exit_code, False)
        found = [text for kind, text in problems if kind == 'loss']
        if damage:
            found.append('the file system is damaged: fsck.fat: ' + damage)
        was_done = judge.done(normal, tree, result.exit_code)
        if result.exit_code == 0 and not was_done:
            found.append('exit code 0, and the disk is not as a normal run leaves it')
        last = result.console.rstrip(b'\r\n').rpartition(b'\n')[2].decode('cp862', 'replace')
        print('%s free %6d: exit code %3d, %s  | %s' % (
            'LOSS' if found else 'ok  ', size, result.exit_code,
            'done' if was_done else 'not done', last.strip()))
        for text in found + [text for kind, text in problems if kind == 'litter']:
            print('    ' + text)
        losses += bool(found)
    top = runs[-1]
    if args.step and not judge.done(normal, top[2], top[1].exit_code):
        print('error: at %d bytes free the install still does not fit: the sweep ends too soon'
              % top[0])
        losses += 1
    print('the run needs about %d bytes; %d runs in %.1f s; runs with a loss: %d'
          % (need, len(runs), time.time() - started, losses))
    return 1 if losses else 0


if __name__ == '__main__':
    sys.exit(main())
