#!/usr/bin/env python3
"""image_install.py: the host edition's install of the sample disk (sample/C with the
six culmus fonts, as ./sample.sh makes it) into a FAT disk image, beside the same
install into a drive folder in the same run. Each run gets a fresh copy of its disk;
the figure is the median wall time of the `qorval` process over the runs. The goal
for the image: at most 1 s. One more install on the 8 MB image runs under strace,
which counts the mtools commands it starts (execve) and those that change the
image (every command but mdir, the listings).

  bench/image_install.py [--host build/qorval] [--runs 5]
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

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'harness'))
import dosbox  # noqa: E402

sys.path.insert(0, os.path.join(ROOT, 'tests', 'images'))
import image_kinds  # noqa: E402

# The sample's six fonts, as ./sample.sh puts them in C:\FONTS.
CULMUS = '/usr/share/fonts/truetype/culmus'
FONTS = {'NTEXTMON': 'MiriamMonoCLM-Book.ttf', 'NTXTPRO': 'MiriamCLM-Book.ttf',
         'ELRONM': 'SimpleCLM-Medium.ttf', 'ELRONP': 'FrankRuehlCLM-Medium.ttf',
         'WEHAD': 'HadasimCLM-Regular.ttf', 'WEHM': 'KeterYG-Medium.ttf'}

# Hard-disk images of the sample, built as the scenarios' images (cylinders of 16
# heads and 63 sectors) or as the image kinds test's FAT32 one.
IMAGES = [('8 MB FAT16 image', dosbox.NORMAL_CYLINDERS), ('500 MB FAT16 image', 1000),
          ('36 MB FAT32 image', 'fat32')]


def build(image, sample, cylinders):
    if cylinders == 'fat32':
        made, _, offset = image_kinds.mbr_fat32(os.path.dirname(image))
        image_kinds.fill(made, offset, sample)
        os.rename(made, image)
    else:
        dosbox.build_image(image, sample, cylinders=cylinders)


def sample_disk(target):
    shutil.copytree(os.path.join(ROOT, 'sample', 'C'), target)
    os.makedirs(os.path.join(target, 'FONTS'), exist_ok=True)
    for base, source in FONTS.items():
        shutil.copyfile(os.path.join(CULMUS, source), os.path.join(target, 'FONTS', base + '.TTF'))


def timed(command):
    started = time.perf_counter()
    done = subprocess.run(command, input=b'Y', capture_output=True)
    elapsed = time.perf_counter() - started
    if done.returncode != 0:
        sys.exit('error: %s ended with %d: %s' % (' '.join(command), done.returncode,
                                                  done.stdout[-300:]))
    return elapsed


def mtools_commands(qorval, image, options, work):
    """(all, writing): the mtools commands one install on `image` starts."""
    trace = os.path.join(work, 'execve.txt')
    subprocess.run(['strace', '-f', '-qq', '-e', 'trace=execve', '-o', trace,
                    qorval, '--drive', 'C=' + image] + options,
                   input=b'Y', capture_output=True, check=True)
    with open(trace) as f:
        tools = re.findall(r'execve\("[^"]*/(m[a-z]+)".* = 0$', f.read(), re.M)
    return len(tools), len([t for t in tools if t != 'mdir'])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--host', default=os.path.join(ROOT, 'build', 'qorval'))
    parser.add_argument('--runs', type=int, default=5)
    args = parser.parse_args()
    qorval = os.path.abspath(args.host)
    options = ['--cd', 'C:\\FONTS', '--console', 'raw']  # the PATH from AUTOEXEC.BAT
    work = tempfile.mkdtemp(prefix='qorval-bench-image-')
    try:
        sample = os.path.join(work, 'sample')
        sample_disk(sample)
        times = {}
        for what, cylinders in IMAGES:
            build(os.path.join(work, 'sample-%s.img' % cylinders), sample, cylinders)
        for run in range(args.runs):
            folder = os.path.join(work, 'run', 'C')
            shutil.rmtree(os.path.dirname(folder), ignore_errors=True)
            shutil.copytree(sample, folder)
            times.setdefault('drive folder', []).append(
                timed([qorval, '--drive', 'C=' + folder] + options))
            for what, cylinders in IMAGES:
                image = os.path.join(work, 'run.img')
                shutil.copyfile(os.path.join(work, 'sample-%s.img' % cylinders), image)
                times.setdefault(what, []).append(timed([qorval, '--drive', 'C=' + image] + options))
        print('the sample install (6 fonts, WIN.INI and NETSCAPE.INI), median of %d runs:'
              % args.runs)
        for what, values in times.items():
            print('  %-20s %6.3f s   (fastest %.3f s, slowest %.3f s)'
                  % (what, statistics.median(values), min(values), max(values)))
        worst = max(statistics.median(v) for w, v in times.items() if w != 'drive folder')
        print('goal for an image: at most 1 s: %s' % ('met' if worst <= 1.0 else 'NOT met'))
        image = os.path.join(work, 'run.img')
        shutil.copyfile(os.path.join(work, 'sample-%s.img' % IMAGES[0][1]), image)
        commands, writing = mtools_commands(qorval, image, options, work)
        print('mtools commands of one install on the %s: %d, %d of them changing the image'
              % (IMAGES[0][0], commands, writing))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
