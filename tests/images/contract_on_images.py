#!/usr/bin/env python3
"""contract_on_images.py: the platform contract program (tests/contract), host build,
run with its fixture drives C: and D: as FAT hard-disk images, every part included
(the hidden entries too: an image has them). Its output must equal expected.txt,
DOS's own behaviour, with no DOSBox deviations; fsck.fat -n must find every image
clean after each run.

  contract_on_images.py --host build/tests/contract/contract
"""

import argparse
import concurrent.futures
import difflib
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'harness'))
sys.path.insert(0, os.path.join(HERE, '..', 'contract'))
import disk  # noqa: E402
import image  # noqa: E402
import run_contract  # noqa: E402
from tally import Tally  # noqa: E402


def one(binary, run, session):
    title, keys, path, cd, _ = run
    workdir = tempfile.mkdtemp(dir=session)
    try:
        drives = {l: disk.Disk(f, run_contract.ATTRIBUTES[l])
                  for l, f in run_contract.folders().items()}
        setup = disk.Setup(drives, cd, path, '6.22', run_contract.PROGRAM, keys)
        return run_contract.console_lines(image.run(binary, setup, workdir))
    except disk.HarnessError as error:
        return [], ['harness: %s' % error]
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--host', required=True, help='the host build of the contract program')
    args = parser.parse_args()
    binary = os.path.abspath(args.host)
    expected = run_contract.read_expected()
    session = tempfile.mkdtemp(prefix='qorval-contract-images-')
    try:
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            runs = [r for r in run_contract.RUNS if r[4] != 'machine']
            outcomes = list(pool.map(lambda r: one(binary, r, session), runs))
    finally:
        shutil.rmtree(session, ignore_errors=True)
    tally = Tally('contract on images')
    for run, (lines, problems) in zip(runs, outcomes):
        title = run[0]
        if lines != expected.get(title):
            diff = difflib.unified_diff(expected.get(title, []), lines, 'expected', 'image',
                                        lineterm='')
            problems.append('output differs:\n' + '\n'.join('    ' + l for l in diff))
        tally.report('%s [image]' % title, problems)
    return tally.close()

if __name__ == '__main__':
    sys.exit(main())
