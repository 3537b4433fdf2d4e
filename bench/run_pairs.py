"""Every benchmark pair against its floor, side by side in the same run, as one table.

Whole-process pairs run A B A B ... (after one warm-up of each) and give the median wall time,
the median of the pair-by-pair ratios and the peak resident memory of each process. The
in-process pairs (Google Benchmark programs) run with their cases interleaved at random over
the repetitions and give the ratio of the medians.

usage: run_pairs.py BUILD_DIR [PAIRS]       (run.sh calls it)
"""
import json
import re
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
PAIRS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
BIN = os.path.join(BUILD, "bin")
HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
KEY_HEX = "Pay$2025".encode().hex()
ROWS = []


def run_once(cmd, env, stdout=subprocess.DEVNULL):
    """Wall seconds and peak resident MB of one finished process."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=stdout, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        raise SystemExit("failed (%d): %s\n%s" % (proc.returncode, " ".join(cmd), err))
    return wall, usage.ru_maxrss / 1024.0


def pair(work, what, ours, floor, floor_name, env, goal=None):
    run_once(ours, env)
    run_once(floor, env)
    a, b, ratios, mem_a, mem_b = [], [], [], [], []
    for _ in range(PAIRS):
        ta, ma = run_once(ours, env)
        tb, mb = run_once(floor, env)
        a.append(ta)
        b.append(tb)
        ratios.append(ta / tb)
        mem_a.append(ma)
        mem_b.append(mb)
    add((what, "%.3f s, %.0f MB" % (statistics.median(a), max(mem_a)),
         "%s %.3f s, %.0f MB" % (floor_name, statistics.median(b), max(mem_b)),
         "%.2f" % statistics.median(ratios), goal or ""))
    return statistics.median(ratios)


def gbench(program, extra=()):
    """Median real time (ms) and counters of each case of a Google Benchmark program."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(
            [os.path.join(BIN, program), "--benchmark_out=" + out.name,
             "--benchmark_out_format=json", "--benchmark_repetitions=%d" % PAIRS,
             "--benchmark_enable_random_interleaving=true",
             "--benchmark_report_aggregates_only=true", *extra],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        data = json.load(open(out.name))
    medians = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred"):
            raise SystemExit("%s: %s" % (b["name"], b.get("error_message")))
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        name = re.sub(r"/(iterations:\d+|manual_time|real_time)", "", b["run_name"])
        medians[name] = dict(b, ms=b["real_time"] * scale)
    return medians


def add(row):
    ROWS.append(row)
    print("  " + " | ".join(row), file=sys.stderr, flush=True)


def table():
    head = ("work", "ours (median, peak)", "floor (median, peak)", "ratio", "goal")
    widths = [max(len(str(r[i])) for r in ROWS + [head]) for i in range(5)]
    print("| " + " | ".join(h.ljust(w) for h, w in zip(head, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in ROWS:
        print("| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |")


def main():
    work = tempfile.mkdtemp(prefix="ordal-bench-")
    try:
        home = os.path.join(work, "home")
        os.makedirs(home)
        for name in ("ordal.ini", "Param.ini"):
            shutil.copy(os.path.join(BIN, name), home)
        env = dict(os.environ, ORDAL_HOME=home, QT_QPA_PLATFORM="offscreen")
        cli = os.path.join(BIN, "ordal-cli")
        subprocess.run([cli, "registry", "add", "--kind", "1", "--number", "0755123456",
                        "--description", "bench"], input=b"Pay$2025\n", check=True, env=env,
                       stdout=subprocess.DEVNULL)
        files = {}
        for count in (100000, 200000, 1000000):
            agf = os.path.join(work, "p%d.agf" % count)
            values = os.path.join(work, "p%d.bin" % count)
            subprocess.run([os.path.join(BIN, "bench_inputs"), "payroll", agf, values,
                            str(count)], check=True, env=env)
            files[count] = (agf, values)

        def floor(count):
            agf, values = files[count]
            return ["sh", "-c",
                    "openssl enc -d -des-ecb -nopad -provider legacy -provider default -K %s "
                    "-in %s -out /dev/null && md5sum %s >/dev/null" % (KEY_HEX, values, agf)]

        one_core = ["taskset", "-c", str(sorted(os.sched_getaffinity(0))[0])]
        for count, label in ((200000, "200k"), (1000000, "1M")):
            pair(work, "open %s records (info)" % label, [cli, "info", files[count][0]],
                 floor(count), "OpenSSL+md5sum", env, "<= 1.0")
            pair(work, "open %s records (info), one core" % label,
                 one_core + [cli, "info", files[count][0]], one_core + floor(count),
                 "OpenSSL+md5sum", env, "<= 1.25")
        pair(work, "dump 1M records", [cli, "dump", files[1000000][0]], floor(1000000),
             "OpenSSL+md5sum", env, "<= 3.0")

        book = os.path.join(work, "book.xlsx")
        subprocess.run([PYTHON, os.path.join(HERE, "bench_excel_payroll.py"), "write", book,
                        "100000"], check=True)
        pair(work, "xlsx import 100k rows (inline strings)",
             [cli, "import", book, "--kind", "payroll", "--agreement", "0755123456", "-o",
              os.path.join(work, "x.agf")],
             [PYTHON, os.path.join(HERE, "bench_excel_payroll.py"), "read", book],
             "openpyxl read-only", env, "<= 0.1, memory <= 1.5x")

        # Excel's form, and our own writer's: every text a shared string.
        def import_cmd(path):
            return [cli, "import", path, "--kind", "payroll", "--agreement", "0755123456",
                    "-o", os.path.join(work, "x.agf")]

        shared = os.path.join(work, "shared.xlsx")
        subprocess.run([cli, "export", files[100000][0], "-o", shared], check=True, env=env,
                       stdout=subprocess.DEVNULL)
        pair(work, "xlsx import 100k rows (shared strings)", import_cmd(shared),
             [PYTHON, os.path.join(HERE, "bench_excel_payroll.py"), "read", shared],
             "openpyxl read-only", env, "<= 0.1, memory <= 1.5x")

        big = os.path.join(work, "big.xlsx")
        subprocess.run([cli, "export", files[1000000][0], "-o", big], check=True, env=env,
                       stdout=subprocess.DEVNULL)
        seconds, peak = run_once(import_cmd(big), env)
        add(("xlsx import 1M rows (shared strings), one run", "%.3f s, %.0f MB" % (seconds, peak),
             "", "", "imports; memory grows with the records"))

        text = gbench("bench_text_file")
        for ours, theirs, what, goal in (
                ("BM_ExportTextFile", "BM_PlainWriteSameBytes", "text export 1M records",
                 "<= 3.0"),
                ("BM_ImportTextFile", "BM_PlainReadAndSplit", "text import 1M records",
                 "<= 1.5")):
            if ours in text and theirs in text:
                add((what, "%.0f ms" % text[ours]["ms"],
                             "%.0f ms" % text[theirs]["ms"],
                             "%.2f" % (text[ours]["ms"] / text[theirs]["ms"]), goal))

        order = gbench("bench_batch_return_order", ["--benchmark_filter=FullRun|OpenSsl"])
        if "BM_FullRun" in order and "BM_OpenSslSameCrypto" in order:
            add(("re-order 200k batch returns", "%.0f ms" % order["BM_FullRun"]["ms"],
                 "OpenSSL same crypto %.0f ms" % order["BM_OpenSslSameCrypto"]["ms"],
                 "%.2f" % (order["BM_FullRun"]["ms"] / order["BM_OpenSslSameCrypto"]["ms"]),
                 "<= 0.9"))

        xlsx = gbench("bench_xlsx_export")
        if "BM_ExportXlsx" in xlsx and "BM_LibxlsxwriterSameCells" in xlsx:
            add(("xlsx export 100k rows", "%.0f ms" % xlsx["BM_ExportXlsx"]["ms"],
                 "libxlsxwriter %.0f ms" % xlsx["BM_LibxlsxwriterSameCells"]["ms"],
                 "%.2f" % (xlsx["BM_ExportXlsx"]["ms"] / xlsx["BM_LibxlsxwriterSameCells"]["ms"]),
                 "<= 1.2"))

        cipher = gbench("bench_cipher")
        for ours, theirs, what, goal in (
                ("BM_EncipherOurs", "BM_EncipherOpenSslEvp", "encipher per string (time)",
                 "<= 0.77 (1.3x throughput)"),
                ("BM_Md5FileOurs", "BM_Md5FileOpenSsl", "MD5 of a file (time)", "<= 1.0")):
            if ours in cipher and theirs in cipher:
                add((what, "%.1f ms" % cipher[ours]["ms"],
                             "OpenSSL %.1f ms" % cipher[theirs]["ms"],
                             "%.2f" % (cipher[ours]["ms"] / cipher[theirs]["ms"]), goal))

        records = gbench("bench_record_table", ["--benchmark_filter=SortVsBaseline|FillMillion"])
        sort = records.get("BM_SortVsBaseline")
        if sort:
            add(("sort 1M by two keys", "%.0f ms" % sort["table_ms"],
                         "std::stable_sort %.0f ms" % sort["stable_sort_ms"],
                         "%.2f" % sort["ratio"], "<= 2.0"))
        fill = records.get("BM_FillMillion")
        if fill:
            add(("fill 1M records (fresh process)", "%.0f MB" % fill["rss_mb"], "", "",
                         ""))

        grid = gbench("bench_gui_grid", ["--benchmark_filter=GridOpen"])
        small = grid.get("BM_GridOpen/100")
        for n in ("1000000", "4000000"):
            large = grid.get("BM_GridOpen/" + n)
            if small and large:
                add(("grid opening at %s rows" % n, "%.1f ms" % large["ms"],
                             "at 100 rows %.1f ms" % small["ms"],
                             "%.2f" % (large["ms"] / small["ms"]), "<= 1.2"))
        table()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
