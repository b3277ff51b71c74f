#!/usr/bin/env python3
"""host_vs_cp.py: the host edition's speed against cp and sync, and its system calls.

1. Wall-clock time of `qorval` answering Y on the sample disk (sample/C with the six
   culmus fonts) whose WIN.INI is grown to SIZE MB by filler sections before
   [fonts], against `cp` of the same files (WIN.INI and NETSCAPE.INI each twice, for
   the backup and the rewrite, the six fonts once) followed by `sync` of the files
   cp wrote: the installer commits what it writes (fsync), so the fair baseline on a
   disk commits them too. The two run side by side in pairs, each on a fresh copy of
   the disk (the copying not timed), the order within a pair alternating; the figure
   is the median of the pairs' ratios, with the lowest and highest ratio as its
   spread. The disks are made in /dev/shm (memory) unless --work says otherwise,
   so the disk's own noise stays out.
2. The system calls of the sample's run (`strace -c -f`, the plain sample disk,
   PATH from its AUTOEXEC.BAT as ./sample.sh runs it), when strace is installed.

  bench/host_vs_cp.py [--qorval build/qorval] [--size 60] [--pairs 21] [--work DIR]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
CULMUS = '/usr/share/fonts/truetype/culmus'
FONTS = {'NTEXTMON': 'MiriamMonoCLM-Book.ttf', 'NTXTPRO': 'MiriamCLM-Book.ttf',
         'ELRONM': 'SimpleCLM-Medium.ttf', 'ELRONP': 'FrankRuehlCLM-Medium.ttf',
         'WEHAD': 'HadasimCLM-Regular.ttf', 'WEHM': 'KeterYG-Medium.ttf'}


def sample_disk(target, win_ini_mb=0):
    """The sample C: drive with the fonts; WIN.INI grown by filler before [fonts]."""
    shutil.copytree(os.path.join(TOP, 'sample', 'C'), target)
    os.makedirs(os.path.join(target, 'FONTS'), exist_ok=True)
    for base, source in FONTS.items():
        shutil.copyfile(os.path.join(CULMUS, source), os.path.join(target, 'FONTS', base + '.TTF'))
    if win_ini_mb:
        path = os.path.join(target, 'WINDOWS', 'WIN.INI')
        original = open(path, 'rb').read()
        at = original.index(b'[fonts]')
        body = b''.join(b'Setting%d=a value of some length for line %d of this section\r\n'
                        % (k, k) for k in range(20)) + b'\r\n'
        filler, grown, n = [], 0, 0
        while grown < win_ini_mb * 1000 * 1000:
            filler.append(b'[Filler%d]\r\n' % n + body)
            grown += len(filler[-1])
            n += 1
        with open(path, 'wb') as f:
            f.write(original[:at] + b''.join(filler) + original[at:])
    return target


def run_qorval(qorval, disk, extra=()):
    done = subprocess.run([qorval, '--drive', 'C=' + disk, '--cd', 'C:\\FONTS', '--console', 'raw']
                          + list(extra), input=b'Y', capture_output=True)
    if not re.search(rb'Done|done', done.stdout) or done.returncode:
        sys.exit('qorval did not finish (exit %d):\n%s' % (done.returncode, done.stdout.decode('cp862')))


def run_cp(disk):
    """cp of what the installer moves (each INI file twice, each font once), then sync
    of the files cp wrote."""
    w, n, f = (os.path.join(disk, d) for d in ('WINDOWS', 'NETSCAPE', 'FONTS'))
    os.makedirs(os.path.join(w, 'WEBFONTS'))
    written = [f + '/WIN.S00', w + '/QORVAL.$$$', f + '/NETSCAPE.S00', n + '/QORVAL.$$$']
    for command in (['cp', w + '/WIN.INI', written[0]], ['cp', w + '/WIN.INI', written[1]],
                    ['cp', n + '/NETSCAPE.INI', written[2]], ['cp', n + '/NETSCAPE.INI', written[3]],
                    ['cp'] + [f + '/' + b + '.TTF' for b in FONTS] + [w + '/WEBFONTS/']):
        subprocess.run(command, check=True)
    subprocess.run(['sync'] + written + [w + '/WEBFONTS/' + b + '.TTF' for b in FONTS], check=True)


def timed(work, size, action):
    """The time of `action` on a fresh disk (made and removed outside the timing)."""
    disk = sample_disk(os.path.join(work, 'disk'), size)
    subprocess.run(['sync'])
    started = time.perf_counter()
    action(disk)
    elapsed = time.perf_counter() - started
    shutil.rmtree(disk)
    return elapsed


def paired_times(work, size, pairs, host, baseline):
    """(host time, baseline time) of each pair, the order alternating."""
    out = []
    for i in range(pairs):
        if i % 2 == 0:
            a = timed(work, size, host)
            b = timed(work, size, baseline)
        else:
            b = timed(work, size, baseline)
            a = timed(work, size, host)
        out.append((a, b))
    return out


def system_calls(qorval, work):
    disk = sample_disk(os.path.join(work, 'strace'))
    report = os.path.join(work, 'strace.txt')
    subprocess.run(['strace', '-c', '-f', '-o', report, qorval, '--drive', 'C=' + disk,
                    '--cd', 'C:\\FONTS', '--console', 'raw'], input=b'Y', capture_output=True,
                   check=True)
    text = open(report).read()
    # "% time seconds usecs/call calls [errors] total": the calls are the fourth field.
    total = [line.split() for line in text.splitlines() if line.rstrip().endswith('total')][-1]
    return int(total[3]), text


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--qorval', default=os.path.join(TOP, 'build', 'qorval'))
    parser.add_argument('--size', type=int, default=60, help='WIN.INI size in MB (default 60)')
    parser.add_argument('--pairs', type=int, default=21)
    parser.add_argument('--work', default='/dev/shm' if os.path.isdir('/dev/shm') else None,
                        help='where the disks are made (default /dev/shm: memory, no disk noise)')
    args = parser.parse_args()
    qorval = os.path.abspath(args.qorval)
    with tempfile.TemporaryDirectory(prefix='qorval-bench-', dir=args.work) as work:
        pairs = paired_times(work, args.size, args.pairs, lambda d: run_qorval(qorval, d), run_cp)
        ratios = sorted(a / b for a, b in pairs)
        host = statistics.median(a for a, _ in pairs)
        cp = statistics.median(b for _, b in pairs)
        print('WIN.INI of %d MB in %s, %d pairs: qorval %.3f s, cp + sync %.3f s (medians); '
              'qorval / (cp + sync): median %.2f x, lowest %.2f x, highest %.2f x'
              % (args.size, args.work, len(pairs), host, cp, statistics.median(ratios),
                 ratios[0], ratios[-1]))
        if shutil.which('strace'):
            total, _ = system_calls(qorval, work)
            print('system calls of the sample run (strace -c -f): %d' % total)
        else:
            print('system calls: strace is not installed (apt-get install strace)')


if __name__ == '__main__':
    main()
