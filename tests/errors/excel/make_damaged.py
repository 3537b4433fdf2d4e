# Writes the damaged workbooks of this folder, part by part, with Python's zipfile.
import zipfile

CT = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/></Types>')
RELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
WB = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
WBRELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
          '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
          '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
SST = ('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1">'
       '<si><t>A</t></si></sst>')


def sheet(body):
    return ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<sheetData>' + body + '</sheetData></worksheet>')


def make(name, sheetxml, wb=WB, skip=()):
    parts = {'[Content_Types].xml': CT, '_rels/.rels': RELS, 'xl/workbook.xml': wb,
             'xl/_rels/workbook.xml.rels': WBRELS, 'xl/sharedStrings.xml': SST,
             'xl/worksheets/sheet1.xml': sheetxml}
    with zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED) as z:
        for k, v in parts.items():
            if k not in skip and v is not None:
                z.writestr(k, v)


make('unclosed_xml.xlsx', sheet('<row r="1"><c r="A1" t="s"><v>0</v></c>')[:-30])
make('shared_string_out_of_range.xlsx', sheet('<row r="1"><c r="A1" t="s"><v>7</v></c></row>'))
make('bad_cell_reference.xlsx', sheet('<row r="1"><c r="A0" t="s"><v>0</v></c></row>'))
make('column_beyond_limit.xlsx', sheet('<row r="1"><c r="XFE1"><v>1</v></c></row>'))
make('row_beyond_limit.xlsx', sheet('<row r="1048577"><c><v>1</v></c></row>'))
make('bad_number.xlsx', sheet('<row r="1"><c r="A1"><v>1.2.3</v></c></row>'))
make('no_worksheet.xlsx', sheet(''), wb=WB.replace('<sheet name="Sheet1" sheetId="1" r:id="rId1"/>', ''))
make('missing_sheet_part.xlsx', None)
make('no_workbook.xlsx', sheet(''), skip=('xl/workbook.xml',))
with open('not_a_zip.xlsx', 'w', encoding='utf-8') as f:
    f.write('户名,账号,金额\n')
