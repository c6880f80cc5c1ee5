#!/usr/bin/env python3
"""Writes the shipped report and label templates (resources/report, resources/BarCode).

The templates are plain text; this script only keeps the fourteen documents alike (heading, header
fields, line table, totals in figures and capitals, signatures). Run it from the repository root after
changing the layout here; the files it writes are what the program copies into the home folder.
"""
import os

W, H, M = 241, 140, 8          # continuous-form paper, millimetres
CW = W - 2 * M                 # content width


def q(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


class T:
    def __init__(self, title, width=W, height=H, margin=M):
        self.lines = ['yyreport 1', 'report title=' + q(title),
                      f'page width={width} height={height} left={margin} top={margin} right={margin} bottom={margin}',
                      'font family="WenQuanYi Micro Hei" size=9']
        self.vars = []
        self.n = 0

    def var(self, *names):
        for n in names:
            if n not in self.vars:
                self.vars.append(n)

    def band(self, kind, height, link=None, group=None):
        s = f'band kind={kind}'
        if link:
            s += f' link={link}'
        if group:
            s += f' group={q(group)}'
        self.lines.append(s + f' height={height:g}')

    def text(self, x, y, w, h, text, align=None, size=None, bold=False, frame=False):
        self.n += 1
        s = f'text name=Memo{self.n} x={x:g} y={y:g} w={w:g} h={h:g}'
        if align:
            s += f' align={align}'
        if size:
            s += f' size={size:g}'
        if bold:
            s += ' bold=1'
        if frame:
            s += ' frame=1'
        self.lines.append(s + ' text=' + q(text))

    def line(self, x, y, w, h=0, width=0.3):
        self.n += 1
        self.lines.append(f'line name=Line{self.n} x={x:g} y={y:g} w={w:g} h={h:g} width={width:g}')

    def picture(self, x, y, w, h):
        self.lines.append(f'picture name=Picture1 x={x:g} y={y:g} w={w:g} h={h:g}')

    def barcode(self, x, y, w, h, text, kind='code128'):
        self.n += 1
        self.lines.append(f'barcode name=Barcode{self.n} x={x:g} y={y:g} w={w:g} h={h:g} type={kind} text={q(text)}')

    def write(self, path):
        var_lines = [f'var name={q(v)} value=""' for v in self.vars]
        with open(path, 'w', encoding='utf-8') as f:
            f.write('\n'.join(self.lines[:4] + var_lines + self.lines[4:]) + '\n')


COMPANY = ['单位名称', '单位地址', '邮政编码', '单位联系电话', '传真号码', '网址']


def heading(t, name, company=True):
    """Company name, the document's name, a rule."""
    if company:
        t.picture(0, 0, 20, 12)
        t.text(0, 0, CW, 7, '[单位名称]', align='center', size=13, bold=True)
        t.text(0, 7, CW, 7, name, align='center', size=15, bold=True)
    else:
        t.text(0, 2, CW, 9, name, align='center', size=15, bold=True)
    t.line(CW / 2 - 25, 14, 50)


def fields(t, rows, top):
    """Header fields, three to a row: (label, reference)."""
    cw = CW / 3
    for r, row in enumerate(rows):
        for c, (label, ref) in enumerate(row):
            if not label:
                continue
            t.text(c * cw, top + r * 5.5, cw, 5.5, f'{label}：{ref}')
    return top + len(rows) * 5.5


def table(t, cols, link='1', group=None):
    """Column headings (on every page, or once above their link's lines when grouped) and the line band."""
    if group:
        t.band('groupheader', 6, link=link, group=group)
    else:
        t.band('pageheader', 6)
    x = 0
    for head, _, w, _ in cols:
        t.text(x, 0, w, 6, head, align='center', bold=True, frame=True)
        x += w
    t.band('master' if link == '1' else 'detail', 6, link=link)
    x = 0
    for _, ref, w, align in cols:
        t.text(x, 0, w, 6, ref, align=align, frame=True)
        x += w
    assert abs(x - CW) < 0.01, (t.lines[1], x)


def total_row(t, cols, y, sums):
    """A framed totals row: "合计" over the leading columns, the sums under their columns."""
    x = 0
    first = True
    for head, ref, w, align in cols:
        if head in sums:
            t.text(x, y, w, 6, sums[head], align='right', frame=True, bold=True)
        elif first:
            lead = 0
            for h2, _, w2, _ in cols:
                if h2 in sums:
                    break
                lead += w2
            t.text(0, y, lead, 6, '合计', align='center', frame=True, bold=True)
            first = False
        elif x >= lead:
            t.text(x, y, w, 6, '', frame=True)
        x += w


def signatures(t, y, names):
    cw = CW / len(names)
    for i, n in enumerate(names):
        t.text(i * cw, y, cw, 6, n)


def footer(t, company=True):
    t.band('pagefooter', 6)
    if company:
        t.text(0, 0, CW * 0.7, 6, '地址：[单位地址]  电话：[单位联系电话]  传真：[传真号码]', size=8)
    t.text(CW * 0.7, 0, CW * 0.3, 6, '第[#page]页 共[#pages]页', align='right', size=8)


GOODS = [('序号', '[#row]', 10, 'center'), ('商品编号', '[1.P_ID]', 24, None), ('商品名称', '[1.P_Name]', 46, None),
         ('规格', '[1.P_Type]', 24, None), ('单位', '[1.P_Unit]', 12, 'center'), ('批号', '[1.ph]', 20, None),
         ('有效期', '[1.Useful_Life|date]', 20, 'center')]


def trade(file, name, partner, wh, amounts, balance, sale, extra_rows=()):
    t = T(name)
    cols = GOODS + [('数量', '[1.sl|qty]', 17, 'right'), ('单价', '[1.dj|0.00]', 17, 'right')]
    if sale:
        cols += [('折扣', '[1.dzl|qty]', 12, 'right'), ('金额', '[1.zje|0.00]', 23, 'right')]
    else:
        cols += [('金额', '[1.zje|0.00]', 35, 'right')]
    rows = [[(partner, f'[{partner}]'), ('日期', '[日期|date]'), ('单号', '[单号]')],
            [('联系人', '[联系人]'), ('联系电话', '[联系电话]'), (wh, f'[{wh}]')]] + list(extra_rows)
    t.band('title', 17 + len(rows) * 5.5 + 1)
    heading(t, name)
    fields(t, rows, 17)
    table(t, cols)
    due, paid = amounts
    t.band('summary', 36)
    total_row(t, cols, 0, {'数量': '[sum(1.sl)|qty]', '金额': '[sum(1.zje)|0.00]'})
    t.text(0, 7, CW * 0.55, 5.5, f'{due}：[{due}]    大写：[{due}|rmb]')
    t.text(CW * 0.55, 7, CW * 0.45, 5.5, f'{paid}：[{paid}]    大写：[{paid}|rmb]')
    t.text(0, 12.5, CW / 3, 5.5, '优惠金额：[优惠金额]')
    t.text(CW / 3, 12.5, CW / 3, 5.5, '欠款金额：[欠款金额]')
    t.text(2 * CW / 3, 12.5, CW / 3, 5.5, f'[{balance}]')
    t.text(0, 18, CW / 3, 5.5, '结算方式：[结算方式]')
    t.text(CW / 3, 18, 2 * CW / 3, 5.5, '[预付款扣除]' if sale or partner == '供货商' else '')
    t.text(0, 23.5, CW, 5.5, '备注：[备注]')
    signatures(t, 30, ['经办人：[经办人]', '操作员：[操作员]', '仓库：', ('客户签收：' if sale else '供货商签字：')])
    footer(t)
    t.var(*COMPANY)
    t.var(partner, '联系人', '联系电话', '联系地址', '日期', '单号', wh, '发票号', '经办人', due, paid, '优惠金额',
          '欠款金额', balance, '预付款扣除', '结算方式', '备注', '操作员')
    if sale and due == '应收金额':
        t.var('应收金额大写', '实收金额大写')
    t.write(file)


def goods_sheet(file, name, rows, signs, names):
    """Transfer, loss, overflow and order sheets: header fields, the goods lines, a total with its capitals."""
    t = T(name)
    t.band('title', 17 + 5.5 * len(rows) + 1)
    heading(t, name)
    fields(t, rows, 17)
    cols = GOODS + [('数量', '[1.sl|qty]', 17, 'right'), ('单价', '[1.dj|0.00]', 17, 'right'),
                    ('金额', '[1.zje|0.00]', 35, 'right')]
    table(t, cols)
    t.band('summary', 24)
    total_row(t, cols, 0, {'数量': '[sum(1.sl)|qty]', '金额': '[sum(1.zje)|0.00]'})
    t.text(0, 7, CW, 5.5, '金额大写：[sum(1.zje)|rmb]')
    t.text(0, 12.5, CW, 5.5, '备注：[备注]')
    signatures(t, 18, signs)
    footer(t)
    t.var(*COMPANY)
    t.var(*names)
    t.write(file)


def stock_sheet(file, name, warehouse):
    goods_sheet(file, name, [[('日期', '[日期|date]'), ('单号', '[单号]'), (warehouse, f'[{warehouse}]')]],
                ['经办人：[经办人]', '审核：', '操作员：[操作员]'], ['日期', '单号', warehouse, '经办人', '备注', '操作员'])


def transfer(file):
    goods_sheet(file, '调拔单', [[('日期', '[日期|date]'), ('单号', '[单号]'), ('经办人', '[经办人]')],
                                [('发货仓库', '[发货仓库]'), ('收货仓库', '[收货仓库]'), ('操作员', '[操作员]')]],
                ['经办人：[经办人]', '发货人：', '收货人：', '操作员：[操作员]'],
                ['日期', '单号', '收货仓库', '发货仓库', '经办人', '备注', '操作员'])


def repair(file, name, quotation):
    t = T(name)
    rows = [[('客户', '[客户]'), ('联系人', '[联系人]'), ('联系电话', '[联系电话]')],
            [('车牌号码', '[车牌号码]'), ('品牌车型', '[品牌车型]'),
             ('故障问题', '[故障问题]') if quotation else ('交车日期', '[交车日期|date]')],
            [('日期', '[日期|date]'), ('单号', '[单号]'), ('经办人', '[经办人]')]]
    t.band('title', 17 + 5.5 * len(rows) + 1)
    heading(t, name)
    fields(t, rows, 17)
    parts = [('序号', '[#row]', 10, 'center'), ('配件编号', '[1.P_ID]', 30, None), ('配件名称', '[1.P_Name]', 70, None),
             ('单位', '[1.P_Unit]', 15, 'center'), ('数量', '[1.sl|qty]', 25, 'right'),
             ('单价', '[1.dj|0.00]', 30, 'right'), ('金额', '[1.zje|0.00]', 45, 'right')]
    table(t, parts, group='配件')
    items = [('序号', '[#row]', 10, 'center'), ('维修项目', '[2.R_Name]', 100, None),
             ('工时', '[2.sl|qty]', 25, 'right'), ('单价', '[2.dj|0.00]', 30, 'right'),
             ('金额', '[2.ze|0.00]', 35, 'right'), ('维修人', '[2.Personnel_Name]', 25, 'center')]
    table(t, items, link='2', group='维修项目')
    t.band('summary', 30 if not quotation else 24)
    t.text(0, 1, CW / 3, 5.5, '其它费用：[其它费用]')
    t.text(CW / 3, 1, 2 * CW / 3, 5.5, '费用合计：[费用小写]    大写：[费用大写]')
    y = 6.5
    if not quotation:
        t.text(0, y, CW / 3, 5.5, '优惠金额：[优惠金额]')
        t.text(CW / 3, y, 2 * CW / 3, 5.5, '实收金额：[实收小写]    大写：[实收大写]')
        y += 5.5
        t.text(0, y, CW / 3, 5.5, '欠款金额：[欠款金额]')
        t.text(CW / 3, y, CW / 3, 5.5, '结算方式：[结算方式]')
        y += 5.5
    t.text(0, y, CW, 5.5, '备注：[备注]')
    signatures(t, y + 6.5, ['经办人：[经办人]', '客户签字：', '日期：'])
    footer(t)
    t.var(*COMPANY)
    names = ['客户', '联系人', '联系电话', '日期', '单号', '车牌号码', '品牌车型', '经办人', '其它费用', '费用大写', '费用小写', '备注']
    names += ['故障问题'] if quotation else ['交车日期', '实收大写', '实收小写', '优惠金额', '欠款金额', '结算方式']
    t.var(*names)
    t.write(file)


def money_slip(file, name, payer_label, payee_label):
    t = T(name, height=93)
    t.band('title', 62)
    t.text(0, 0, CW, 9, name, align='center', size=15, bold=True)
    t.line(CW / 2 - 20, 9.5, 40)
    t.text(0, 12, CW / 2, 6, '单号：[1.id]')
    t.text(CW / 2, 12, CW / 2, 6, '日期：[1.Date_Time|date]', align='right')
    rows = [(f'{payer_label}', f'[{payer_label}]'), ('金额大写', '[金额大写]'), ('金额小写', '[金额小写]'),
            ('结算方式', '[结算方式]'), ('附加内容', '[附加内容]')]
    for i, (label, ref) in enumerate(rows):
        t.text(0, 19 + i * 7, 30, 7, label, align='center', frame=True, bold=True)
        t.text(30, 19 + i * 7, CW - 30, 7, ref, frame=True)
    signatures(t, 56, [f'{payee_label}：[{payee_label}]', '经办人：[经办人]', '操作员：[操作员]'])
    t.var('收款单位', '付款单位', '附加内容', '金额大写', '金额小写', '经办人', '结算方式', '操作员')
    t.write(file)


def order(file, name, partner):
    goods_sheet(file, name, [[(partner, f'[{partner}]'), ('日期', '[日期|date]'), ('单号', '[单号]')],
                             [('联系人', '[联系人]'), ('联系电话', '[联系电话]'), ('经办人', '[经办人]')]],
                ['经办人：[经办人]', '操作员：[操作员]', '审核：', f'{partner}签字：'],
                [partner, '联系人', '联系电话', '日期', '单号', '经办人', '备注', '操作员'])


def label(file):
    t = T('商品标签', width=40, height=30, margin=1)
    t.band('master', 28, link='1')
    t.text(0, 0, 38, 5, '[药品名称]', size=8, bold=True)
    t.text(0, 5, 38, 4, '规格：[规格]  [单位]', size=6)
    t.text(0, 9, 38, 4, '产地：[产地]', size=6)
    t.text(0, 13, 38, 5, '零售价：￥[单价]', size=8, bold=True)
    t.barcode(2, 18, 34, 10, '[条码]')
    t.write(file)


def main():
    root = os.path.join('resources', 'report')
    os.makedirs(root, exist_ok=True)
    p = lambda f: os.path.join(root, f)
    trade(p('xsd.rmf'), '销售单', '客户', '出货仓库', ('应收金额', '实收金额'), '客户欠款', True,
          [[('联系地址', '[联系地址]'), ('发票号', '[发票号]'), ('结算方式', '[结算方式]')]])
    trade(p('xsthd.rmf'), '销售退货单', '客户', '收货仓库', ('应付金额', '实付金额'), '客户欠款', True,
          [[('发票号', '[发票号]'), ('结算方式', '[结算方式]'), ('', '')]])
    trade(p('rkd.rmf'), '采购入库单', '供货商', '收货仓库', ('应付金额', '实付金额'), '供货商欠款', False,
          [[('联系地址', '[联系地址]'), ('发票号', '[发票号]'), ('结算方式', '[结算方式]')]])
    trade(p('thd.rmf'), '采购退货单', '供货商', '出货仓库', ('应收金额', '实收金额'), '供货商欠款', False,
          [[('联系地址', '[联系地址]'), ('发票号', '[发票号]'), ('结算方式', '[结算方式]')]])
    transfer(p('dbd.rmf'))
    stock_sheet(p('bsd.rmf'), '报损单', '报损仓库')
    stock_sheet(p('byd.rmf'), '报溢单', '报溢仓库')
    repair(p('wxd.rmf'), '维修单', False)
    repair(p('gjd.rmf'), '估价单', True)
    money_slip(p('skd.rmf'), '收款单', '付款单位', '收款单位')
    money_slip(p('fkd.rmf'), '付款单', '收款单位', '付款单位')
    order(p('cgdd.rmf'), '采购订单', '供货商')
    order(p('xsdd.rmf'), '销售订单', '客户')
    order(p('xshhd.rmf'), '销售换货单', '客户')
    os.makedirs(os.path.join('resources', 'BarCode'), exist_ok=True)
    label(os.path.join('resources', 'BarCode', '标签40x30.rmf'))


if __name__ == '__main__':
    main()
