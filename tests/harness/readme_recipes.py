#!/usr/bin/env python3
"""readme_recipes.py: the DOSBox recipes of README.md, run as they stand in headless
DOSBox on the sample disk (a folder ~/dos, and an image ~/dos.img), with the answer
Y. Each must install the six fonts; the folder recipe without its SET PATH line must
stop with "Cannot find  WIN.INI, aborting", as the README says it does.

  readme_recipes.py --exe build/QORVAL.EXE
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, HERE)
import dosbox  # noqa: E402

README = os.path.join(TOP, 'README.md')
RECIPES = {'folder': '## QORVAL.EXE in DOSBox, on a folder',
           'image': '## QORVAL.EXE in DOSBox, on a disk image'}
NO_WIN_INI = b'Cannot find  WIN.INI, aborting'
INSTALLED = b'Rewriting C:\\WINDOWS\\WIN.INI .. Installing fonts .. Done'


def recipe(heading):
    """The lines of the first indented block under a heading of README.md."""
    with open(README, encoding='utf-8') as f:
        lines = f.read().split('\n')
    at = lines.index(heading)
    block = []
    for line in lines[at + 1:]:
        if line.startswith('## '):
            break
        if line.startswith('    '):
            block.append(line[4:])
        elif block:
            break
    if not block or block[-1].upper() != 'QORVAL':
        raise SystemExit('README.md: the block under %r does not end with QORVAL' % heading)
    return block


def run_recipe(lines, home):
    """Runs the recipe's lines in DOSBox with HOME at `home`; the program's keys
    and output go through the folder ~/ctl (as D:, or E: if D: is taken)."""
    control = os.path.join(home, 'ctl')
    os.makedirs(control, exist_ok=True)
    with open(os.path.join(control, 'KEYS.TXT'), 'wb') as f:
        f.write(b'Y')
    letter = 'E' if any(l.lower().startswith(('mount d', 'imgmount d')) for l in lines) else 'D'
    typed = lines[:-1] + ['%s < %s:\\KEYS.TXT > %s:\\OUT.TXT' % (lines[-1], letter, letter), 'exit']
    conf = os.path.join(home, 'recipe.conf')
    with open(conf, 'w') as f:
        f.write('[cpu]\ncycles=max\n[mixer]\nnosound=true\n[autoexec]\n'
                'mount %s ~/ctl\n' % letter.lower() + '\n'.join(typed) + '\n')
    env = dict(os.environ, HOME=home, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
    subprocess.run(['dosbox', '-conf', conf, '-noconsole', '-exit'], cwd=home, env=env,
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    with open(os.path.join(control, 'OUT.TXT'), 'rb') as f:
        return f.read()


def sample_home(work, name, exe, as_image):
    home = os.path.join(work, name)
    os.makedirs(home)
    sample = os.path.join(work, name + '-sample')
    subprocess.run([os.path.join(TOP, 'scripts', 'sample_disk.sh'), sample], check=True)
    shutil.copyfile(exe, os.path.join(sample, 'FONTS', 'QORVAL.EXE'))
    if as_image:
        dosbox.build_image(os.path.join(home, 'dos.img'), sample)
    else:
        shutil.copytree(sample, os.path.join(home, 'dos'))
    return home


def installed(home, as_image):
    """The entries of C:\\WINDOWS\\WEBFONTS after the run."""
    if as_image:
        tree = dosbox.read_tree(os.path.join(home, 'dos.img'))
        return sorted(p for p in tree if p.startswith('WINDOWS\\WEBFONTS\\'))
    return sorted(os.listdir(os.path.join(home, 'dos', 'WINDOWS', 'WEBFONTS')))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--exe', required=True, help='QORVAL.EXE as built')
    args = parser.parse_args()
    exe = os.path.abspath(args.exe)
    work = tempfile.mkdtemp(prefix='qorval-recipes-')
    problems = []
    try:
        for name, heading in RECIPES.items():
            lines = recipe(heading)
            home = sample_home(work, name, exe, name == 'image')
            console = run_recipe(lines, home)
            if INSTALLED not in console:
                problems.append('the %s recipe did not install:\n%s' % (name, console.decode('cp862')))
            elif len(installed(home, name == "image")) != 13:  # six fonts, their .FOT files, the record
                problems.append('the %s recipe left %s in WEBFONTS' % (name, installed(home, name == 'image')))
            else:
                print('ok   the %s recipe: %s' % (name, ' / '.join(lines)))
        bare = [l for l in recipe(RECIPES['folder']) if not l.upper().startswith('SET PATH')]
        console = run_recipe(bare, sample_home(work, 'no-path', exe, False))
        if NO_WIN_INI not in console:
            problems.append('without SET PATH the folder recipe did not stop for WIN.INI:\n%s'
                            % console.decode('cp862'))
        else:
            print('ok   without SET PATH: "%s"' % NO_WIN_INI.decode())
    except (OSError, subprocess.SubprocessError, dosbox.HarnessError) as error:
        problems.append('harness: %s' % error)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for problem in problems:
        print('FAIL ' + problem)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
