#!/usr/bin/env python3
"""disk_full_sweep.py: the whole disk-full sweep of QORVAL.EXE in DOSBox: the typical
install on a FAT disk with every free size from 0 to past what it needs.

  bench/disk_full_sweep.py build/QORVAL.EXE [STEP]

STEP is the distance between two free sizes in bytes (default 512, one cluster of the
small disk; at most 2048). The runs and their checks are tests/faults/disk_full.py's;
the test command runs a slice of them (ctest -R disk_full).
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SWEEP = os.path.join(HERE, '..', 'tests', 'faults', 'disk_full.py')

if __name__ == '__main__':
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip())
    step = sys.argv[2] if len(sys.argv) == 3 else '512'
    sys.exit(subprocess.call([sys.executable, SWEEP, '--dos', sys.argv[1], '--step', step]))
