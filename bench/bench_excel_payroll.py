"""The 100,000-row payroll workbook of the Excel import benchmark, written by openpyxl, and
the floor it is measured against: openpyxl reading it back in read-only mode into lists.

usage: bench_excel_payroll.py write BOOK.xlsx [ROWS]
       bench_excel_payroll.py read BOOK.xlsx      (prints the seconds the read took)
"""
import random
import sys
import time

import openpyxl

FAMILY = "王李张刘陈杨黄赵周吴徐孙马朱胡郭何林罗高"
GIVEN = ["伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰",
         "娟", "涛", "明", "超"]


def write(path, rows):
    rng = random.Random(20261231)
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "代发"
    ws.append(["户名", "账号", "金额", "参考号", "交易摘要", "其他行账户开户行", "其他行账户开户地"])
    for i in range(rows):
        name = rng.choice(FAMILY) + rng.choice(GIVEN)
        if rng.randrange(3) == 0:
            name += rng.choice(GIVEN)
        account = "622588%d" % (1000000000000 + rng.randrange(1 << 32))
        amount = round(1000 + rng.randrange(30000) + rng.randrange(100) / 100, 2)
        row = [name, account, amount, "R%08d" % i, "年终奖金" if rng.randrange(10) == 0 else "工资"]
        if rng.randrange(8) == 0:
            row += ["中国建设银行深圳分行", "广东深圳"]
        ws.append(row)
    wb.save(path)


def read(path):
    start = time.perf_counter()
    wb = openpyxl.load_workbook(path, read_only=True)
    rows = [list(r) for r in wb.worksheets[0].iter_rows(values_only=True)]
    wb.close()
    elapsed = time.perf_counter() - start
    assert len(rows) > 1
    print("%.6f" % elapsed)


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 100000)
    else:
        read(sys.argv[2])
