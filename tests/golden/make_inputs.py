#!/usr/bin/python3
"""Writes the inputs of the golden files byte by byte (no library of this program, no DBF
library): the texts to import, the bank's return to answer and the Shenzhen source files."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
INPUT = os.path.join(HERE, 'input')

# Payees of the payroll, and of the return that answers the Shenzhen sources.
PAYEES = [('张三', '09', '6222000011112222', '1000.00', 'R1'),
          ('李四', '05', '955880001', '200.25', 'R2'),
          ('王五', '09', '6222000033334444', '34.25', 'R3')]


def save(name, data):
    path = os.path.join(INPUT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def gbk(text):
    return text.encode('gbk')


def dbf(fields, records):
    """A dBase III table: fields (name, type, width, decimals), records of str."""
    out = bytearray(struct.pack('<BBBBIHH', 3, 109, 3, 15, len(records),
                                32 + 32 * len(fields) + 1, 1 + sum(f[2] for f in fields)))
    out += bytes(20)
    for name, kind, width, decimals in fields:
        out += name.encode('ascii').ljust(11, b'\0') + kind.encode('ascii')
        out += bytes(4) + bytes([width, decimals]) + bytes(14)
    out += b'\r'
    for record in records:
        out += b' '
        for (name, kind, width, decimals), value in zip(fields, record):
            raw = gbk(value)
            raw = raw.rjust(width) if kind in 'NF' else raw.ljust(width)
            assert len(raw) == width, (name, value)
            out += raw
    out += b'\x1a'
    return bytes(out)


# Texts to import: name, account, amount, own reference, purpose, bank, city.
save('payroll.txt', gbk('张三,6222000011112222,1000,R1,工资,,\r\n'
                        '欧阳小明明,622200001111,1234.5,R2,奖金,某某银行,深圳\r\n'
                        '李四,800012345678901,0.01,,,,\r\n'))
save('withholding.txt', gbk('王五,6222020200112233445,88.8,W1,水费,,\r\n'
                            '赵六,955880001,12.5,W2,,,\r\n'))
save('batch.txt', gbk(
    'CHN,P01,110101199003070011,张三,M,zhang@example.com,1234.5,13800138000,2-01,20200101,'
    '20300101,N,,,CHN,19900307,ZHANG,SAN,CHN,广东省,深圳,南山区科技园1号,,\r\n'
    'CHN,P01,110101198512120027,李四,F,,,13900139000,2-02,,20991231,Y,USA,US123456,USA,'
    '19851212,LI,SI,USA,CA,LA,1 Main St,B,\r\n'))

# The bank's return to the payees (older XML form, which the program reads): 张三 and 王五
# went through, 李四 failed with an error whose code the Shenzhen answers turn into C.
save('answers.agh', gbk(
    '<?xml version="1.0" encoding="GB2312"?>\r\n'
    '<DFDKHuiPanData version="1.0">\r\n'
    '  <ZCNVNBR>0755009</ZCNVNBR>\r\n  <ZCCYNBR>10</ZCCYNBR>\r\n  <ZDATE>200903</ZDATE>\r\n'
    '  <ZPAYRMK>三月工资</ZPAYRMK>\r\n'
    '  <SuccessItems>\r\n'
    '    <SuccessItem><ZEACNBR>6222000011112222</ZEACNBR><ZEACNAM>张三</ZEACNAM>'
    '<ZTRXAMT>1000.00</ZTRXAMT><ZCPRACT>R1</ZCPRACT><ZTRXTXT>工资</ZTRXTXT></SuccessItem>\r\n'
    '    <SuccessItem><ZEACNBR>6222000033334444</ZEACNBR><ZEACNAM>王五</ZEACNAM>'
    '<ZTRXAMT>34.25</ZTRXAMT><ZCPRACT>R3</ZCPRACT></SuccessItem>\r\n'
    '  </SuccessItems>\r\n'
    '  <FailedItems>\r\n'
    '    <FailedItem><ZEACNBR>955880001</ZEACNBR><ZEACNAM>李四</ZEACNAM><ZTRXAMT>0</ZTRXAMT>'
    '<ZCPRAMT>200.25</ZCPRAMT><ZCPRACT>R2</ZCPRACT><ZERRTXT>账户余额不足(E000003)</ZERRTXT>'
    '</FailedItem>\r\n'
    '  </FailedItems>\r\n'
    '</DFDKHuiPanData>\r\n'))

# The bank's answer to the batch of batch.txt, in another order than the batch (older XML form).
save('opening_return.bth', gbk(
    '<?xml version="1.0" encoding="GB2312"?>\r\n'
    '<BatchHuiPanData version="1.0">\r\n'
    '  <ZCNVNBR>0755000123</ZCNVNBR>\r\n  <ZBTHNBR>B0002</ZBTHNBR>\r\n'
    '  <ZOPNBRN>深圳分行</ZOPNBRN>\r\n  <ZOPNDAT>2009-03-15</ZOPNDAT>\r\n'
    '  <KHSuccessItems>\r\n'
    '    <KHSuccessItem><ZCLTNAM>李四</ZCLTNAM><ZCTFIDC>110101198512120027</ZCTFIDC>'
    '<ZEACNBR>6225880100000027</ZEACNBR><ZPSBNBR>P0027</ZPSBNBR></KHSuccessItem>\r\n'
    '  </KHSuccessItems>\r\n'
    '  <KHFailedItems>\r\n'
    '    <KHFailedItem><ZCLTNAM>张三</ZCLTNAM><ZCTFIDC>110101199003070011</ZCTFIDC>'
    '<ZEACNBR></ZEACNBR><ZPSBNBR></ZPSBNBR><ZERRTXT>证件号码有误</ZERRTXT></KHFailedItem>\r\n'
    '  </KHFailedItems>\r\n'
    '</BatchHuiPanData>\r\n'))


def fixed_pair(name, mobile):
    summary = (b'00000' + b'54321' + b'0' + (b'1' if mobile else b'0') + b' ' * 11 + b'00000003'
               + b'1234.50'.rjust(14, b'0') + b'0' * 8 + b'0' * 14 + b'20090315' + b' ' * 16)
    assert len(summary) == 91
    width = 11 if mobile else 10
    detail = b''.join(gbk(n).ljust(width) + bank.encode() + account.encode().ljust(21)
                      + amount.encode().rjust(12) + b'X\r\n'
                      for n, bank, account, amount, _ in PAYEES)
    save(name + '/' + name.upper() + '.ttl', summary + b'\r\n')
    save(name + '/' + name.upper() + '.dat', detail)


fixed_pair('pay', False)
fixed_pair('mob', True)

save('var/Head.txt', gbk('0001|深圳公司|12345|X|ACR|Y|3|1234.50|0|0|2009-03-15||备注'))
save('var/Data.txt', gbk('张三|09|6222000011112222|1000.00|0|X\r\n'
                         '李四|05|955880001|200.25|0|X|"多 余"\r\n'
                         '王五|09|6222000033334444|34.25|0|X'))

save('kdbf/Head.dbf', dbf([('DWDM', 'C', 5, 0), ('BZ', 'C', 1, 0), ('SFBZ', 'C', 1, 0),
                           ('ZHS', 'N', 8, 0), ('ZJE', 'N', 14, 2), ('SYHRQ', 'C', 8, 0),
                           ('YHKHS', 'N', 8, 0), ('YHKJE', 'N', 14, 2), ('YHKRQ', 'C', 8, 0)],
                          [['54321', '0', '0', '3', '1234.50', '20090315', '0', '0', '']]))
save('kdbf/Data.dbf', dbf([('HTH', 'C', 20, 0), ('HB', 'C', 2, 0), ('ZH', 'C', 21, 0),
                           ('JE', 'N', 12, 2), ('KKBZ', 'C', 1, 0)],
                          [[n, bank, account, amount, 'X'] for n, bank, account, amount, _ in PAYEES]))

# The Shekou source holds the accounts without the bank's leading digits.
save('shekou/Quelm.dbf', dbf([('CO_NO', 'C', 8, 0), ('CO_ACNO', 'C', 25, 0),
                              ('CO_FMAUNT', 'F', 13, 2), ('FEE_DATE', 'C', 8, 0)],
                             [['张三', '000011112222', '1000.00', 'R1'],
                              ['李四', '955880001', '200.25', 'R2'],
                              ['王五', '000033334444', '34.25', 'R3']]))
