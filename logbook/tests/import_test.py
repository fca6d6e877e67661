#!/usr/bin/env python3
"""logbook import of large text logs, made here from the hand-checked
samples: the readers follow the processors the process may use (taskset),
the runs are stored in file order and alike however many read them, and
the mapped log is given back as it is read, so that memory does not grow
with the file.

    import_test.py LOGBOOK DATA_DIR
"""
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

LOGBOOK = DATA = None


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def watched_import(db, log, cpus):
    """Imports log under taskset -c cpus, watching the process: the most
    reader threads (named logbook-read) and the most mapped file pages
    (RssFile, kB) it had at once."""
    done = subprocess.Popen(["taskset", "-c", cpus, LOGBOOK, "--db", db, "import", "--machine", "lab", log],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    readers = mapped = 0
    while done.poll() is None:
        try:
            status = read(f"/proc/{done.pid}/status")
            mapped = max(mapped, int(re.search(r"RssFile:\s+(\d+)", status).group(1)))
            names = []
            for task in os.listdir(f"/proc/{done.pid}/task"):
                try:
                    names.append(read(f"/proc/{done.pid}/task/{task}/comm").strip())
                except OSError:
                    pass  # the thread ended meanwhile
            readers = max(readers, names.count("logbook-read"))
        except (OSError, AttributeError):
            pass  # the process ended meanwhile
        time.sleep(0.002)
    out, err = done.communicate()
    assert done.returncode == 0, f"import under taskset -c {cpus}: status {done.returncode}\n{out}\n{err}"
    return readers, mapped


def stored(db):
    """Every run as the store keeps it, by its number."""
    with sqlite3.connect(db) as c:
        return c.execute("SELECT id, identity, source_line, version, bits, results FROM runs ORDER BY id").fetchall()


class LargeImports(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.dir = cls.tmp.name
        # Full blocks, header-less rows and every form of the samples, over
        # and over: the same block again is a run of its own.
        sample = "".join(read(os.path.join(DATA, f)) for f in (
            "suite_24bit_VideoLog.txt", "pencaster_forms.txt", "flitterdeck_forms.txt", "trellisor_forms.txt",
            "rasterhold_forms.txt"))
        cls.log = os.path.join(cls.dir, "VideoLog.txt")
        with open(cls.log, "w", encoding="utf-8") as f:
            f.write(sample * (24_000_000 // len(sample)))
        cls.big = os.path.join(cls.dir, "BigLog.txt")
        with open(cls.big, "w", encoding="utf-8") as f:
            f.write(sample * (96_000_000 // len(sample)))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_readers_follow_the_processors_and_store_alike_in_file_order(self):
        usable = sorted(os.sched_getaffinity(0))
        cases = [([usable[0]], 0)]  # one processor: read on the importing thread, no readers
        if len(usable) >= 2:
            cases.append((usable[:2], 2))
        if len(usable) >= 4:
            cases.append((usable[:4], 4))
        runs = []
        for cpus, readers in cases:
            with self.subTest(cpus=cpus):
                db = os.path.join(self.dir, f"cpus{len(cpus)}.sqlite")
                seen, _ = watched_import(db, self.log, ",".join(map(str, cpus)))
                self.assertEqual(seen, readers)
                runs.append(stored(db))
        self.assertGreater(len(runs[0]), 10000)
        lines = [r[2] for r in runs[0]]
        self.assertEqual(lines, sorted(set(lines)))  # numbered in file order, each block once
        for other in runs[1:]:
            self.assertEqual(other, runs[0])

    def test_the_mapped_log_is_given_back_as_it_is_read(self):
        db = os.path.join(self.dir, "big.sqlite")
        _, mapped = watched_import(db, self.big, ",".join(map(str, sorted(os.sched_getaffinity(0))[:2])))
        size_kb = os.path.getsize(self.big) // 1024
        # The program's own files and the pieces in hand, not the log.
        self.assertLess(mapped, size_kb // 2, (mapped, size_kb))


if __name__ == "__main__":
    if not shutil.which("taskset"):
        sys.exit("taskset (util-linux) is needed")
    LOGBOOK, DATA = (os.path.abspath(a) for a in sys.argv[1:3])
    unittest.main(argv=[sys.argv[0], "-v"])
