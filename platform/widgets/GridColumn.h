#pragma once
// One run-time column of a DataGrid: which field it shows and how.

#include <QColor>
#include <QString>
#include <QVariant>
#include <functional>

enum class ColumnKind {
    Text,    // the field's text, left-aligned
    Integer, // whole numbers, right-aligned
    Number,  // decimal numbers (quantities): at least `decimals` digits and every decimal the value
             // holds (up to four), or as stored when decimals < 0
    Money,   // fixed-point money: exact, shown with `decimals` digits (2 unless set)
    Date,    // dates and times as text ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss"), centred
    Check,   // a check box from a boolean (or 0/1) field, centred
};

enum class FooterKind {
    None,
    Text,  // a fixed text, e.g. "记录数："
    Count, // the number of rows
    Sum,   // the sum of the column (exact for money)
};

struct GridColumn {
    QString fieldName;
    // The title. "库存|数量" gives a two-level header: "库存" above, spanning neighbouring
    // columns with the same upper part, and "数量" below.
    QString caption;
    int width = 80;
    ColumnKind kind = ColumnKind::Text;
    int decimals = -1;            // Number / Money; Money with -1 shows 2
    Qt::Alignment alignment = {}; // none: by kind
    bool visible = true;
    bool editable = false; // edits (and check-box clicks) go to the grid's edit handler
    bool sortable = true;  // a click on the title sorts
    FooterKind footer = FooterKind::None;
    QString footerText;                                // the text of a Text footer; before a Count
    QColor color;                                      // cell background, when valid
    QColor fontColor;                                  // cell text colour, when valid
    std::function<QString(const QVariant&)> formatter; // own display text from the field's value
    // A button ("…") on the current cell of the column: a click on it, or Ctrl+Enter on the cell,
    // runs this for the current row.
    std::function<void()> button;

    QString GroupCaption() const
    {
        return caption.contains(QLatin1Char('|')) ? caption.section(QLatin1Char('|'), 0, 0) : QString();
    }
    QString TitleCaption() const
    {
        return caption.contains(QLatin1Char('|')) ? caption.section(QLatin1Char('|'), 1) : caption;
    }
    int ShownDecimals() const { return kind == ColumnKind::Money && decimals < 0 ? 2 : decimals; }
    Qt::Alignment EffectiveAlignment() const;
    // The footer cell's alignment: a fixed text ("记录数：") stands left, except under a column of
    // figures, where a figure given as text (a sum the window works out itself) lines up with them.
    Qt::Alignment FooterAlignment() const;
};
