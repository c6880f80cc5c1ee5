#pragma once
// The fields of a window or dialog that take a figure, found without knowing the window, and the
// check that gives each of them the texts a careless operator types ("abc", "4o", "1e308", "NaN",
// "1,5", a thousand with a group separator ("1,000", "1 000", "1，000"), twenty digits, and "-5"
// where its meaning forbids a negative), key by key, then presses
// Enter and the save or confirm button beside it. The field must refuse the text with a message (a
// message box, a refusal shown beside it, a save button it disables) and nothing may be stored,
// nor the dialog taken; or it reads the figure exactly as the box shows it.
//
// A field takes a figure when it is a number box, when its validator takes digits and no letters,
// or when its caption, placeholder or tip names a figure (价, 金额, 数量, 工时, 费, 提成, 率, 积分,
// 折, 元, 上限, 下限 ...). Its caption says whether a negative has a meaning (调整, 增减, 盈亏, 差额
// ...); a field whose caption names no figure keeps the lowest value its reading rule takes.
//
// "Stored": the database's next transaction number, read on a connection of the check's own, moved
// and the contents of some table changed; a section of a settings file of the program's home
// ("SysSetup.ini [F_Bf]") changed; or the dialog was accepted.

#include "DialogCrawl.h"

#include "platform/AppHome.h"
#include "platform/MsgBox.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateField.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSet>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QValidator>
#include <gtest/gtest.h>

namespace yytest {

// ---- What the set holds, cheaply: the next transaction number, then table digests when it moved

class DataPrint {
public:
    // settingsFolder: where the program keeps its settings files (the home folder by default).
    explicit DataPrint(QSqlDatabase db, QString settingsFolder = AppHome::Path())
        : m_db(std::move(db)), m_folder(std::move(settingsFolder))
    {
    }

    void Before()
    {
        m_before = Xmax();
        if (m_before != m_at) Take();
        m_settings = Settings();
    }
    // The tables whose rows changed since Before(), by name, and the sections of the settings
    // files that changed ("SysSetup.ini [F_Bf]").
    QStringList ChangedSince()
    {
        QStringList out;
        const QMap<QString, QByteArray> settings = Settings();
        QStringList sections = settings.keys() + m_settings.keys();
        sections.removeDuplicates();
        for (const QString& section : sections)
            if (settings.value(section) != m_settings.value(section)) out << section;
        m_settings = settings;
        const QString now = Xmax();
        if (now == m_before) return out;
        const QMap<QString, QString> old = m_digest;
        Take();
        for (auto it = m_digest.cbegin(); it != m_digest.cend(); ++it)
            if (old.value(it.key()) != it.value()) out << it.key();
        return out;
    }
    // A name ChangedSince() gives for a section of a settings file.
    static bool IsSettings(const QString& changed) { return changed.contains(QStringLiteral(".ini [")); }

private:
    // The sections of the settings files, each with its lines.
    QMap<QString, QByteArray> Settings() const
    {
        QMap<QString, QByteArray> out;
        if (m_folder.isEmpty()) return out;
        const QFileInfoList files = QDir(m_folder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
        for (const QFileInfo& fi : files) {
            QFile f(fi.filePath());
            if (!f.open(QIODevice::ReadOnly)) continue;
            QString section;
            for (const QByteArray& line : f.readAll().split('\n')) {
                const QByteArray t = line.trimmed();
                if (t.startsWith('[') && t.endsWith(']')) section = QString::fromUtf8(t.mid(1, t.size() - 2));
                else if (!t.isEmpty()) out[fi.fileName() + QStringLiteral(" [") + section + QLatin1Char(']')] += t + '\n';
            }
        }
        return out;
    }

    QString Xmax()
    {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("select pg_snapshot_xmax(pg_current_snapshot())::text")) || !q.next()) {
            ADD_FAILURE() << q.lastError().text().toStdString();
            return {};
        }
        return q.value(0).toString();
    }
    void Take()
    {
        if (m_sql.isEmpty()) {
            QSqlQuery t(m_db);
            t.exec(QStringLiteral("select table_name from information_schema.tables where table_schema = 'public'"
                                  " and table_type = 'BASE TABLE' order by 1"));
            QStringList parts;
            while (t.next())
                parts << QStringLiteral("select '%1', count(*)::text || '/' || coalesce(sum(hashtext(t::text)::bigint), 0)::text"
                                        " from \"%1\" t")
                             .arg(t.value(0).toString());
            m_sql = parts.join(QStringLiteral(" union all "));
        }
        m_digest.clear();
        QSqlQuery q(m_db);
        if (!q.exec(m_sql)) ADD_FAILURE() << q.lastError().text().toStdString();
        while (q.next())
            m_digest.insert(q.value(0).toString(), q.value(1).toString());
        m_at = Xmax();
    }

    QSqlDatabase m_db;
    QString m_folder;
    QString m_sql;
    QString m_before, m_at;
    QMap<QString, QString> m_digest;
    QMap<QString, QByteArray> m_settings;
};

// ---- The fields

struct FigureField {
    QPointer<QWidget> box;    // the edit or the number box
    QString caption;          // its caption, as the operator reads it
    QString name;             // for the findings: "edit AdvEdit3 \"标准工时\""
    bool noNegative = false;  // a negative has no meaning for it
    QString Key() const { return name; }
};

namespace figures {

inline bool Names(const QString& text, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* w : words)
        if (text.contains(QString::fromUtf16(w))) return true;
    return false;
}

// A caption that names a figure (and not a number that is a code, a date or a name).
inline bool NamesAFigure(const QString& caption)
{
    if (Names(caption, {u"号", u"码", u"电话", u"手机", u"日期", u"时间", u"名称", u"姓名", u"地址", u"备注", u"说明",
                        u"简拼", u"规格", u"账户", u"方式", u"数据", u"查询", u"条件", u"单位", u"摘要"}))
        return false;
    return Names(caption, {u"价", u"金额", u"额", u"数量", u"量", u"工时", u"费", u"提成", u"率", u"积分", u"折", u"元",
                           u"上限", u"下限", u"区间", u"天数", u"次数", u"比例", u"成本", u"押金", u"款", u"分值", u"数"});
}

// A caption (or the hint beside it) whose figure may be below 0 by its meaning.
inline bool AllowsANegative(const QString& caption)
{
    return Names(caption, {u"调整", u"增减", u"盈亏", u"损益", u"差额", u"差价", u"变动", u"正负", u"±", u"补差", u"欠款", u"建账", u"负数"});
}

inline bool Inside(const QWidget* w, const QWidget* container)
{
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p == container) return true;
        if (p->isWindow()) return false; // a dialog of its own
    }
    return false;
}

inline bool Shown(const QWidget* w, const QWidget* container)
{
    return Inside(w, container) && w->isVisibleTo(container) && (container->isVisible() ? w->isVisible() : true);
}

// The caption of a field: its buddy label, its form row's label, else the label just left of it.
inline QString CaptionOf(QWidget* box, QWidget* container)
{
    for (QLabel* l : container->findChildren<QLabel*>())
        if (l->buddy() == box && Inside(l, container)) return l->text();
    for (QFormLayout* f : container->findChildren<QFormLayout*>())
        if (auto* l = qobject_cast<QLabel*>(f->labelForField(box))) return l->text();
    // The label just left of it, and the unit just right of it ("元", "元积一分", "%").
    const QRect r(box->mapTo(container, QPoint(0, 0)), box->size());
    QLabel *left = nullptr, *right = nullptr;
    int leftGap = 260, rightGap = 40;
    for (QLabel* l : container->findChildren<QLabel*>()) {
        if (!Shown(l, container) || l->text().trimmed().isEmpty()) continue;
        const QRect lr(l->mapTo(container, QPoint(0, 0)), l->size());
        const bool sameRow = lr.top() < r.bottom() && lr.bottom() > r.top() &&
                             std::abs(lr.center().y() - r.center().y()) <= r.height();
        if (!sameRow) continue;
        const int before = r.left() - lr.right(), after = lr.left() - r.right();
        if (before >= -4 && before < leftGap) {
            left = l;
            leftGap = before;
        } else if (after >= -4 && after < rightGap && !l->text().trimmed().endsWith(QChar(0xFF1A)) &&
                   !l->text().trimmed().endsWith(QLatin1Char(':'))) { // not the caption of the next field
            right = l;
            rightGap = after;
        }
    }
    return (left ? left->text() : QString()) + (right ? QLatin1Char(' ') + right->text() : QString());
}

inline bool DigitsOnly(const QValidator* v)
{
    if (!v) return false;
    QString digits = QStringLiteral("12"), letters = QStringLiteral("ab");
    int pos = 0;
    return v->validate(digits, pos) != QValidator::Invalid && v->validate(letters, pos) == QValidator::Invalid;
}

inline QString Plain(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    s.remove(QLatin1Char('&'));
    return s.simplified();
}

} // namespace figures

// Every field of `container` (its own, not a dialog's of its own) that takes a figure.
inline QList<FigureField> FigureFields(QWidget* container)
{
    using namespace figures;
    QList<FigureField> out;
    for (QWidget* w : container->findChildren<QWidget*>()) {
        if (!Shown(w, container) || !w->isEnabled()) continue;
        auto* spin = qobject_cast<QAbstractSpinBox*>(w);
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (spin && (w->inherits("QDateTimeEdit") || spin->isReadOnly())) continue;
        if (edit && (edit->isReadOnly() || edit->echoMode() != QLineEdit::Normal || PartOfAnotherControl(edit, container)))
            continue;
        if (!spin && !edit) continue;
        const QString caption = Plain(CaptionOf(w, container));
        const QString said = caption + QLatin1Char(' ') + (edit ? edit->placeholderText() : QString()) + QLatin1Char(' ') +
                             w->toolTip() + QLatin1Char(' ') + w->accessibleName();
        // A number box, an edit whose rule takes digits and no letters or that opens with a figure
        // ("0.00"), or a caption that names a figure.
        static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+\\.[0-9]+$"));
        bool figure = spin != nullptr || (edit && (DigitsOnly(edit->validator()) || decimal.match(edit->text()).hasMatch())) ||
                      NamesAFigure(said);
        if (!figure) continue;
        // The lowest value its own reading rule takes.
        bool ruleNoNegative = false;
        if (auto* s = qobject_cast<QSpinBox*>(w)) ruleNoNegative = s->minimum() >= 0;
        if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) ruleNoNegative = s->minimum() >= 0;
        if (edit) {
            if (auto* v = qobject_cast<const QIntValidator*>(edit->validator())) ruleNoNegative = v->bottom() >= 0;
            if (auto* v = qobject_cast<const QDoubleValidator*>(edit->validator())) ruleNoNegative = v->bottom() >= 0;
        }
        FigureField f;
        f.box = w;
        f.caption = caption;
        f.name = (spin ? QStringLiteral("number box ") : QStringLiteral("edit ")) + ControlName(w, caption);
        f.noNegative = NamesAFigure(said) ? !AllowsANegative(said) : ruleNoNegative;
        out << f;
    }
    return out;
}

// ---- The check

struct FigureFinding {
    QString place; // window → control → dialog
    QString field;
    QString typed;
    QString what;
    QString Text() const
    {
        return place + QStringLiteral(": ") + field + QStringLiteral(" typed \"") + typed + QStringLiteral("\": ") + what;
    }
};

class FigureCheck {
public:
    static QStringList HostileTexts(bool noNegative)
    {
        QStringList t{QStringLiteral("abc"),   QStringLiteral("4o"),    QStringLiteral("1e308"),
                      QStringLiteral("NaN"),   QStringLiteral("1,5"),   QStringLiteral("1,000"),
                      QStringLiteral("1 000"), QStringLiteral("1，000"), QStringLiteral("12345678901234567890")};
        if (noNegative) t << QStringLiteral("-5");
        return t;
    }

    explicit FigureCheck(DataPrint& print) : m_print(print) {}

    // Checks every figure field of `container` not checked yet at `place`. False when all is done;
    // true when the container was closed on the way (a dialog taken) and has to be opened again.
    // `key` names what was checked already (the place by default): a window's fields checked
    // again after each of its controls are only those not checked before.
    bool Check(QWidget* container, const QString& place, const QString& key = QString())
    {
        QPointer<QWidget> c = container;
        if (container != m_container) {
            m_container = container;
            m_filled.clear();
        }
        Progress& p = m_progress[key.isEmpty() ? place : key];
        // The cells first: a save the fields reach may take the rows the cells need.
        if (!CheckCells(c, place, p)) return true;
        const QList<FigureField> fields = FigureFields(container);
        for (const FigureField& f : fields) {
            if (p.done.contains(f.Key())) continue;
            const QStringList texts = HostileTexts(f.noNegative);
            Attempts& a = p.attempts[f.Key()];
            a.noNegative = f.noNegative;
            while (a.outcomes.size() <= texts.size()) {
                const bool control = a.outcomes.size() == texts.size();
                const QString typed = control ? ValidFigure(f) : texts[a.outcomes.size()];
                Outcome o = Attempt(c, f, typed);
                a.outcomes << o;
                ++m_attempts;
                if (!c || !c->isVisible()) return true; // to be opened again for the rest
                if (!f.box) break;
            }
            p.done.insert(f.Key());
            Judge(place, f, texts, a);
        }
        return !CheckDates(c, place, p);
    }

    // Whether date fields are typed into (see CheckDates).
    bool checkDates = true;

    // The reach of the check: the figure cells and date fields met, and those a figure or date was
    // taken in (or refused for itself).
    int cells() const { return m_cells; }
    int cellsReached() const { return m_cellsReached; }
    int dates() const { return m_dates; }
    int datesReached() const { return m_datesReached; }
    // Cells that could not be tried (an editable figure or date column of a grid without rows).
    const QStringList& cellsUnreached() const { return m_cellsUnreached; }

    // Judges the fields whose texts could not all be tried (their dialog did not come up again).
    void Finish()
    {
        for (auto p = m_progress.begin(); p != m_progress.end(); ++p)
            for (auto a = p->attempts.cbegin(); a != p->attempts.cend(); ++a)
                if (!p->done.contains(a.key())) {
                    p->done.insert(a.key());
                    FigureField f;
                    f.name = a.key();
                    f.noNegative = a->noNegative;
                    Judge(p.key(), f, HostileTexts(f.noNegative), *a);
                }
    }

    const QList<FigureFinding>& findings() const { return m_findings; }
    // Refusals the check could not tell from a refusal of something else (the valid figure was
    // refused the same way, or nothing could be saved there at all).
    const QStringList& unreached() const { return m_unreached; }
    int fields() const { return m_fields; }
    int attempts() const { return m_attempts; }
    // The sections of the settings files that a save reached ("SysSetup.ini [F_Bf]").
    const QStringList& settingsSaved() const { return m_settingsSaved; }

private:
    struct Outcome {
        QString typed;
        QString shown;     // the box's text right after the typing
        QString atSave;    // ... after its Enter, when the save beside it was pressed
        QString baseline;  // the figure it held before the typing
        QStringList boxes; // refusals and questions shown
        bool refusedAside = false; // a refusal shown beside the field, or a save it disabled
        QStringList stored; // tables changed, or "the dialog was taken"
        bool pressed = false; // a save or confirm button was there to press
        QString button;
    };
    struct Attempts {
        bool noNegative = false;
        QList<Outcome> outcomes;
    };
    struct Progress {
        QSet<QString> done;
        QMap<QString, Attempts> attempts;
    };

    static QString Plain(QString t) { return figures::Plain(t).remove(QLatin1Char(' ')); }

    // A message-box handler that records each box in `boxes` and answers it Yes, else OK (the save
    // goes on wherever it asks), else with its default.
    static MsgBox::Handler Recording(QList<MsgBox::Request>& boxes)
    {
        return [&boxes](const MsgBox::Request& r) {
            boxes << r;
            if (r.buttons & QMessageBox::Yes) return QMessageBox::Yes;
            if (r.buttons & QMessageBox::Ok) return QMessageBox::Ok;
            return r.defaultButton;
        };
    }

    static bool IsSave(const QAbstractButton* b)
    {
        if (b->isCheckable() || qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) return false;
        const QString t = Plain(b->text());
        return figures::Names(t, {u"保存", u"确定", u"确认", u"提交", u"完成", u"存盘"}) && !figures::Names(t, {u"取消", u"退出"});
    }

    // The save or confirm button nearest to the field (the one sharing the deepest parent with it).
    static QAbstractButton* SaveButton(QWidget* box, QWidget* container)
    {
        QAbstractButton* best = nullptr;
        int bestDepth = -1;
        for (QAbstractButton* b : container->findChildren<QAbstractButton*>()) {
            if (!figures::Inside(b, container) || !b->isVisibleTo(container) || !IsSave(b)) continue;
            int depth = 0;
            for (QWidget* p = b->parentWidget(); p; p = p->parentWidget()) {
                if (p->isAncestorOf(box)) {
                    for (QWidget* q = p; q && q != container; q = q->parentWidget())
                        ++depth;
                    break;
                }
            }
            if (depth > bestDepth) {
                best = b;
                bestDepth = depth;
            }
        }
        return best;
    }

    // A figure the field takes by its meaning: 0.5 for a rate or a discount (at most 1), else 5.
    static QString ValidFigure(const FigureField& f)
    {
        if (figures::Names(f.caption, {u"率", u"折"}) && !qobject_cast<QSpinBox*>(f.box.data())) {
            QString half = QStringLiteral("0.5");
            int pos = 0;
            auto* e = qobject_cast<QLineEdit*>(f.box.data());
            if (!e || !e->validator() || e->validator()->validate(half, pos) != QValidator::Invalid) return half;
        }
        return QStringLiteral("5");
    }

    static QLineEdit* EditOf(QWidget* box)
    {
        if (auto* e = qobject_cast<QLineEdit*>(box)) return e;
        return box->findChild<QLineEdit*>();
    }

    static QString TextOf(QWidget* box)
    {
        if (auto* s = qobject_cast<QAbstractSpinBox*>(box)) return s->text();
        if (auto* e = qobject_cast<QLineEdit*>(box)) return e->text();
        return {};
    }

    static void SetText(QWidget* box, const QString& text)
    {
        if (auto* s = qobject_cast<QSpinBox*>(box)) s->setValue(text.toInt());
        else if (auto* d = qobject_cast<QDoubleSpinBox*>(box)) d->setValue(text.toDouble());
        else if (auto* e = qobject_cast<QLineEdit*>(box)) e->setText(text);
    }

    // What an empty edit is filled with for a save: a text of its kind (a mail address where a
    // mail box is asked for), else a serial that reads as a name or a code.
    static QString Filling(QLineEdit* e, QWidget* container, int serial)
    {
        const QString serialText = QStringLiteral("9%1").arg(serial, 4, 10, QLatin1Char('0'));
        const QString said = figures::Plain(figures::CaptionOf(e, container)) + QLatin1Char(' ') + e->placeholderText();
        if (figures::Names(said, {u"邮箱", u"邮件地址", u"Email", u"E-mail"})) return QStringLiteral("a%1@example.com").arg(serialText);
        return serialText;
    }

    static QStringList RefusalsAside(QWidget* container)
    {
        QStringList out;
        for (QLabel* l : container->findChildren<QLabel*>())
            if (figures::Shown(l, container) &&
                figures::Names(l->text(), {u"请输入", u"无效", u"错误", u"不能", u"不得", u"必须", u"超出", u"不正确"}))
                out << l->text();
        return out;
    }

    Outcome Attempt(QPointer<QWidget> c, const FigureField& f, const QString& typed)
    {
        Outcome o;
        o.typed = typed;
        QWidget* box = f.box;
        if (!c || !box) return o;
        // The other fields as an operator leaves them for a save: empty edits filled, the other
        // figures readable.
        QMap<QLineEdit*, QString> before;
        for (QLineEdit* e : c->findChildren<QLineEdit*>()) {
            if (!figures::Shown(e, c) || !e->isEnabled() || e->isReadOnly() || e == EditOf(box) ||
                PartOfAnotherControl(e, c) || e->echoMode() != QLineEdit::Normal || dynamic_cast<DateField*>(e))
                continue;
            before.insert(e, e->text());
        }
        QSet<QWidget*> figureBoxes;
        for (const FigureField& other : FigureFields(c))
            figureBoxes.insert(other.box);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QLineEdit* e = it.key();
            if (figureBoxes.contains(e)) {
                if (!TypedNumber::Read(e->text())) e->setText(QStringLiteral("1"));
            } else if (e->text().trimmed().isEmpty() || m_filled.contains(e)) {
                m_filled.insert(e);
                e->setText(Filling(e, c, ++m_serial));
            }
        }
        // A choice left empty gets its first entry.
        for (QComboBox* cb : c->findChildren<QComboBox*>())
            if (figures::Shown(cb, c) && cb->isEnabled() && cb->count() > 0 && (cb->currentIndex() < 0 || cb->currentText().isEmpty()))
                cb->setCurrentIndex(cb->currentText().isEmpty() && cb->count() > 1 && cb->itemText(0).isEmpty() ? 1 : 0);
        const QString original = TextOf(box);
        SetText(box, QStringLiteral("7"));
        const QString baseline = TextOf(box);
        const QStringList asideBefore = RefusalsAside(c);
        auto* dialog = qobject_cast<QDialog*>(c.data());
        if (dialog) dialog->setResult(0);

        QList<MsgBox::Request> boxes;
        MsgBox::Handler previous = MsgBox::SetHandler(Recording(boxes));
        m_print.Before();
        QApplication::setActiveWindow(c->window());
        box->setFocus();
        if (auto* s = qobject_cast<QAbstractSpinBox*>(box)) s->selectAll();
        else if (auto* e = qobject_cast<QLineEdit*>(box)) e->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(box, typed);
        o.shown = box ? TextOf(box) : QString();
        if (box) QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        // The save beside the field, while the field is still there (a panel its Enter closed has
        // taken or dropped the entry: another save would store other things).
        if (c && c->isVisible() && f.box && f.box->isVisible()) {
            o.atSave = TextOf(f.box);
            if (QAbstractButton* save = SaveButton(f.box, c)) {
                o.pressed = true;
                o.button = save->objectName() + QLatin1Char(' ') + save->text();
                if (save->isEnabled())
                    save->click();
                else
                    o.refusedAside = true; // the save waits for a figure it can read
                QApplication::processEvents();
            }
        } else {
            o.atSave = o.shown;
        }
        o.stored = m_print.ChangedSince();
        for (const QString& changed : o.stored)
            if (DataPrint::IsSettings(changed) && !m_settingsSaved.contains(changed)) m_settingsSaved << changed;
        if (dialog && dialog->result() == QDialog::Accepted) o.stored << QStringLiteral("(the dialog was taken)");
        MsgBox::SetHandler(std::move(previous));
        for (const MsgBox::Request& r : boxes) {
            const bool question = (r.buttons & (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) != 0;
            o.boxes << (question ? QStringLiteral("?") : QString()) + r.text;
        }
        if (c && c->isVisible() && RefusalsAside(c) != asideBefore) o.refusedAside = true;
        if (c && f.box && c->isVisible()) SetText(f.box, original);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (c && it.key() && c->isAncestorOf(it.key()) && !m_filled.contains(it.key())) it.key()->setText(it.value());
        o.baseline = baseline;
        if (qEnvironmentVariableIsSet("YY_FIGCHECK_TRACE"))
            qInfo().noquote() << f.name << "typed" << typed << "shown" << o.shown << "at save" << o.atSave << "pressed"
                              << o.button << "boxes" << o.boxes << "stored" << o.stored;
        return o;
    }

    // A figure read as the box shows it.
    static bool Readable(const QString& text, bool noNegative)
    {
        TypedNumber::Rule rule;
        if (noNegative) rule.lowest = Currency();
        return TypedNumber::Read(text, rule).has_value();
    }

    // Refusals without the figures in them: the same refusal of the valid figure and of a hostile
    // text ("发件邮箱地址不正确：90005" and "...：90040": something else stopped both saves).
    static QStringList Shape(QStringList refusals)
    {
        static const QRegularExpression digits(QStringLiteral("[0-9]+"));
        for (QString& r : refusals)
            r.replace(digits, QStringLiteral("#"));
        return refusals;
    }

    static bool HasChinese(const QString& t)
    {
        for (const QChar c : t)
            if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
        return false;
    }

    static QStringList Refusals(const Outcome& o)
    {
        QStringList out;
        for (const QString& b : o.boxes)
            if (!b.startsWith(QLatin1Char('?'))) out << b;
        return out;
    }

    void Judge(const QString& place, const FigureField& f, const QStringList& texts, const Attempts& a)
    {
        ++m_fields;
        const Outcome* control = a.outcomes.size() > texts.size() ? &a.outcomes[texts.size()] : nullptr;
        // Saving was reached at all: the valid figure was stored, taken, or refused for itself.
        const bool reached = control && (!control->stored.isEmpty());
        for (int i = 0; i < texts.size() && i < a.outcomes.size(); ++i) {
            const Outcome& o = a.outcomes[i];
            // What got in was a figure; or the keys were refused and the box shows its figure again.
            // A box whose keys were all refused is read as shown when it shows its figure again, or
            // shows a figure before the save (an emptied bonus that shows 0 is saved as 0).
            const bool readAsShown = Readable(o.shown, f.noNegative) ||
                                     (o.shown.trimmed().isEmpty() && !o.baseline.isEmpty() && o.atSave == o.baseline) ||
                                     (o.shown.trimmed().isEmpty() && !o.atSave.trimmed().isEmpty() && Readable(o.atSave, f.noNegative));
            if (readAsShown) continue;
            const QStringList refusals = Refusals(o);
            const auto finding = [&](const QString& what) {
                m_findings << FigureFinding{place, f.name, texts[i], what};
            };
            if (!o.stored.isEmpty()) {
                finding(QStringLiteral("the box held \"%1\"%2, yet it was stored: %3%4")
                            .arg(o.shown, o.atSave != o.shown ? QStringLiteral(" (\"%1\" at the save)").arg(o.atSave) : QString(),
                                 o.stored.join(QStringLiteral(", ")),
                                 refusals.isEmpty() ? QStringLiteral(" without a word") : QStringLiteral(" after \"%1\"").arg(refusals.join(QStringLiteral(" / ")))));
                continue;
            }
            for (const QString& r : refusals)
                if (!HasChinese(r) || r.contains(QStringLiteral("ERROR")) || r.contains(QStringLiteral("error")))
                    finding(QStringLiteral("refused with the server's text \"%1\"").arg(r));
            if (!refusals.isEmpty() || o.refusedAside) {
                if (control && !Refusals(*control).isEmpty() && Shape(Refusals(*control)) == Shape(refusals))
                    m_unreached << place + QStringLiteral(": ") + f.name + QStringLiteral(": the figure ") + control->typed +
                                       QStringLiteral(" is refused as the hostile texts are: ") + refusals.join(QStringLiteral(" / "));
                continue;
            }
            if (!o.pressed) continue; // Enter only, and nothing came of it: nothing to judge
            if (reached)
                finding(QStringLiteral("refused without a word (the box held \"%1\"; nothing was stored, nothing said)").arg(o.shown));
            else
                m_unreached << place + QStringLiteral(": ") + f.name + QStringLiteral(": nothing is saved there, not even ") +
                                   (control ? control->typed : QString());
        }
    }

    // ---- Grid cells: every editable figure or date column of every grid shown

    enum class Range { Any, NotBelowZero, AboveZero };

    // The range a column's figure has by its meaning: a quantity bought, sold, given (not a count:
    // 0 counted is a count) above 0; a price, amount, fee or bound not below 0.
    static Range RangeOf(const QString& caption)
    {
        if (figures::AllowsANegative(caption)) return Range::Any;
        if (figures::Names(caption, {u"数量", u"赠送", u"购买"}) &&
            !figures::Names(caption, {u"盘点", u"实盘", u"实存", u"库存", u"剩余", u"账面"}))
            return Range::AboveZero;
        if (figures::NamesAFigure(caption)) return Range::NotBelowZero;
        return Range::Any;
    }

    static bool InRange(const QString& text, Range r)
    {
        TypedNumber::Rule rule;
        if (r != Range::Any) rule.lowest = Currency();
        const std::optional<Currency> v = TypedNumber::Read(text, rule);
        return v && !(r == Range::AboveZero && *v == Currency());
    }

    struct CellTry {
        QString shown, after, baseline;
        QStringList boxes, stored;
    };

    // Types `typed` key by key into the first row's cell of `column`, presses Enter and, in a
    // dialog, the save beside the grid.
    CellTry TypeIntoCell(QPointer<QWidget> c, QPointer<DataGrid> g, int column, const QString& typed, bool save)
    {
        CellTry t;
        if (!c || !g || g->RowCount() == 0) return t;
        t.baseline = g->CellText(0, column);
        QList<MsgBox::Request> boxes;
        MsgBox::Handler previous = MsgBox::SetHandler(Recording(boxes));
        m_print.Before();
        QApplication::setActiveWindow(g->window());
        const QModelIndex at = g->Model()->index(0, column);
        g->View()->setFocus();
        g->View()->setCurrentIndex(at);
        g->View()->edit(at);
        QApplication::processEvents();
        if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()); editor && g->isAncestorOf(editor)) {
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_Delete);
            typeText(editor, typed);
            t.shown = editor->text();
            QTest::keyClick(editor, Qt::Key_Return);
        }
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents(); // a refusal is shown once the editor is closed
        t.stored = m_print.ChangedSince();
        if (g && g->RowCount() > 0) t.after = g->CellText(0, column);
        if (save && boxes.isEmpty() && c && c->isVisible() && g && g->isVisible())
            if (QAbstractButton* b = SaveButton(g, c); b && b->isEnabled()) {
                b->click();
                QApplication::processEvents();
                t.stored << m_print.ChangedSince();
            }
        MsgBox::SetHandler(std::move(previous));
        for (const MsgBox::Request& r : boxes)
            t.boxes << r.text;
        if (qEnvironmentVariableIsSet("YY_FIGCHECK_TRACE"))
            qInfo().noquote() << "cell" << column << "typed" << typed << "shown" << t.shown << "after" << t.after << "boxes"
                              << t.boxes << "stored" << t.stored;
        return t;
    }

    // False when the container was closed on the way.
    bool CheckCells(QPointer<QWidget> c, const QString& place, Progress& p)
    {
        if (!c || !c->isVisible()) return true; // nothing shown to check
        // A plain table's cells are not typed into by this check: one that takes typed text is a
        // cell it cannot reach (the program's plain tables are lists, or hold a choice per cell).
        for (QTableWidget* table : c->findChildren<QTableWidget*>()) {
            if (!figures::Shown(table, c) || table->editTriggers() == QAbstractItemView::NoEditTriggers) continue;
            for (int r = 0; r < table->rowCount(); ++r)
                for (int col = 0; col < table->columnCount(); ++col)
                    if (const QTableWidgetItem* item = table->item(r, col); item && (item->flags() & Qt::ItemIsEditable))
                        m_cellsUnreached << place + QStringLiteral(": table %1 cell (%2, %3): a typed cell of a plain table")
                                                        .arg(table->objectName()).arg(r).arg(col);
        }
        for (DataGrid* grid : c->findChildren<DataGrid*>()) {
            if (!figures::Shown(grid, c) || !grid->isEnabled() || grid->IsReadOnly()) continue;
            QPointer<DataGrid> g = grid;
            for (int col = 0; col < grid->ColumnCount(); ++col) {
                const GridColumn& gc = grid->Column(col);
                const bool figure = gc.kind == ColumnKind::Number || gc.kind == ColumnKind::Money || gc.kind == ColumnKind::Integer;
                if (!gc.editable || !grid->IsColumnVisible(col) || (!figure && gc.kind != ColumnKind::Date)) continue;
                const QString caption = gc.TitleCaption();
                const QString name = QStringLiteral("cell %1 \"%2\"").arg(grid->objectName(), caption);
                if (p.done.contains(name)) continue;
                p.done.insert(name);
                if (gc.kind == ColumnKind::Date) ++m_dates;
                else ++m_cells;
                if (grid->RowCount() == 0) {
                    m_cellsUnreached << place + QStringLiteral(": ") + name + QStringLiteral(": the grid has no row");
                    continue;
                }
                const Range range = gc.kind == ColumnKind::Date ? Range::Any : RangeOf(caption);
                QStringList texts = gc.kind == ColumnKind::Date ? DateTexts() : HostileTexts(range != Range::Any);
                if (range == Range::AboveZero) texts << QStringLiteral("0");
                const bool save = qobject_cast<QDialog*>(c.data()) != nullptr;
                for (const QString& typed : texts) {
                    if (!c || !g || !g->isVisible()) break;
                    CellTry t = TypeIntoCell(c, g, col, typed, false);
                    const bool readable = gc.kind == ColumnKind::Date ? !DateField::Parse(t.shown).isNull() || t.shown.isEmpty()
                                                                      : InRange(t.shown, range);
                    if (readable) continue;
                    bool chinese = false;
                    for (const QString& b : t.boxes)
                        if (HasChinese(b) && !b.contains(QStringLiteral("ERROR"))) chinese = true;
                    const bool taken = t.after != t.baseline || !t.stored.isEmpty();
                    if (!chinese && taken && save && c && c->isVisible() && g && g->isVisible())
                        if (QAbstractButton* b = SaveButton(g, c); b && b->isEnabled()) {
                            m_print.Before();
                            b->click();
                            QApplication::processEvents();
                            t.stored << m_print.ChangedSince();
                        }
                    if (!chinese && taken)
                        m_findings << FigureFinding{place, name, typed,
                                                    QStringLiteral("the cell held \"%1\", yet it was taken: the cell shows \"%2\"%3 without a word")
                                                        .arg(t.shown, t.after,
                                                             t.stored.isEmpty() ? QString() : QStringLiteral(", stored: ") + t.stored.join(QStringLiteral(", ")))};
                    else if (chinese && !t.stored.isEmpty() && t.after != t.baseline)
                        m_findings << FigureFinding{place, name, typed,
                                                    QStringLiteral("refused (\"%1\"), yet stored: %2").arg(t.boxes.join(QStringLiteral(" / ")), t.stored.join(QStringLiteral(", ")))};
                }
                // A figure the column takes, to know the cell was reached.
                if (c && g && g->isVisible() && g->RowCount() > 0) {
                    // A figure other than the one the cell holds (an earlier visit may have left it).
                    const bool rate = figures::Names(caption, {u"率", u"折"});
                    QString valid = gc.kind == ColumnKind::Date ? QStringLiteral("2026-03-04")
                                    : rate                      ? QStringLiteral("0.5")
                                                                : QStringLiteral("5");
                    if (gc.kind == ColumnKind::Date ? DateField::Parse(g->CellText(0, col)) == QDate(2026, 3, 4)
                                                    : TypedNumber::Read(g->CellText(0, col)) == TypedNumber::Read(valid))
                        valid = gc.kind == ColumnKind::Date ? QStringLiteral("2026-03-05") : rate ? QStringLiteral("0.6") : QStringLiteral("6");
                    const CellTry t = TypeIntoCell(c, g, col, valid, false);
                    if (t.after != t.baseline || !t.stored.isEmpty() || !t.boxes.isEmpty()) ++m_cellsReached;
                    else m_cellsUnreached << place + QStringLiteral(": ") + name + QStringLiteral(": a figure typed there went nowhere");
                }
                if (!c || !c->isVisible()) return false;
            }
        }
        return true;
    }

    // ---- Date fields: typed whether blank or set; what cannot be read is refused

    static QStringList DateTexts() { return {QStringLiteral("2026-02-30"), QStringLiteral("abc"), QString()}; }

    // False when the container was closed on the way.
    bool CheckDates(QPointer<QWidget> c, const QString& place, Progress& p)
    {
        if (!checkDates || !c || !c->isVisible()) return true; // nothing shown to check
        QList<QWidget*> boxes;
        for (QWidget* w : c->findChildren<QWidget*>())
            if ((dynamic_cast<DateField*>(w) || qobject_cast<QDateTimeEdit*>(w)) && figures::Shown(w, c) && w->isEnabled() &&
                !PartOfAnotherControl(w, c))
                if (auto* e = qobject_cast<QLineEdit*>(w); !e || !e->isReadOnly())
                    if (auto* d = qobject_cast<QDateTimeEdit*>(w); !d || !d->isReadOnly()) boxes << w;
        for (QWidget* w : boxes) {
            const QString name = QStringLiteral("date ") + ControlName(w, figures::Plain(figures::CaptionOf(w, c)));
            if (p.done.contains(name)) continue;
            p.done.insert(name);
            ++m_dates;
            QPointer<QWidget> box = w;
            bool reached = false;
            // The calendar opens at the field's date or today.
            if (auto* d = qobject_cast<QDateTimeEdit*>(w); d && d->calendarPopup() && d->text().trimmed().isEmpty() &&
                                                           d->date() != QDate::currentDate())
                m_findings << FigureFinding{place, name, QString(),
                                            QStringLiteral("the field is blank and its calendar opens at %1").arg(d->date().toString(Qt::ISODate))};
            const QStringList texts = DateTexts() << QStringLiteral("2026-03-04");
            for (const QString& typed : texts) {
                if (!c || !box || !box->isVisible()) break;
                auto* e = qobject_cast<QLineEdit*>(box.data());
                QLineEdit* edit = e ? e : box->findChild<QLineEdit*>();
                if (!edit) break;
                const QString original = edit->text();
                QList<MsgBox::Request> shown;
                MsgBox::Handler previous = MsgBox::SetHandler(Recording(shown));
                m_print.Before();
                QApplication::setActiveWindow(c->window());
                box->setFocus();
                if (auto* d = qobject_cast<QDateTimeEdit*>(box.data())) d->selectAll();
                else edit->selectAll();
                QTest::keyClick(box, Qt::Key_Delete);
                typeText(box, typed);
                const QString typedShown = edit->text();
                box->clearFocus(); // leaves the field
                QApplication::processEvents();
                const QString left = box ? edit->text() : QString();
                QStringList stored;
                bool pressed = false;
                const bool unreadable = !left.trimmed().isEmpty() && !DateField::Parse(left).isValid();
                if (unreadable && c && c->isVisible() && box && box->isVisible())
                    if (QAbstractButton* b = SaveButton(box, c); b && b->isEnabled()) {
                        pressed = true;
                        b->click();
                        QApplication::processEvents();
                    }
                stored = m_print.ChangedSince();
                MsgBox::SetHandler(std::move(previous));
                QStringList said;
                for (const MsgBox::Request& r : shown)
                    said << r.text;
                if (typed == QStringLiteral("2026-03-04")) {
                    // A date typed is kept as typed when the field is left (or refused for itself).
                    // A field of months keeps the month; a field of dates and times keeps the day.
                    bool kept = DateField::Parse(left) == QDate(2026, 3, 4);
                    if (auto* d = qobject_cast<QDateTimeEdit*>(box.data()))
                        kept = d->date() == QDate(2026, 3, 4) ||
                               (!d->displayFormat().contains(QLatin1Char('d')) && d->date().year() == 2026 && d->date().month() == 3);
                    if (!said.isEmpty())
                        reached = true;
                    else if (!kept)
                        m_findings << FigureFinding{place, name, typed,
                                                    QStringLiteral("the date typed did not stay: the field shows \"%1\" once left").arg(left)};
                    else
                        reached = true;
                } else if (!typed.isEmpty() && !DateField::Parse(typedShown).isValid() && !typedShown.trimmed().isEmpty() &&
                           left == typedShown && pressed) {
                    // Unreadable text left in sight: the save refuses it in Chinese and stores nothing.
                    bool chinese = false;
                    for (const QString& b : said)
                        if (HasChinese(b)) chinese = true;
                    if (!chinese || !stored.isEmpty())
                        m_findings << FigureFinding{place, name, typed,
                                                    QStringLiteral("the field held \"%1\"; %2").arg(left,
                                                        stored.isEmpty() ? QStringLiteral("nothing said")
                                                                         : QStringLiteral("yet it was stored: ") + stored.join(QStringLiteral(", ")))};
                }
                if (qEnvironmentVariableIsSet("YY_FIGCHECK_TRACE"))
                    qInfo().noquote() << name << "typed" << typed << "shown" << typedShown << "left" << left << "boxes" << said
                                      << "stored" << stored;
                if (c && c->isVisible() && box && e) e->setText(original);
            }
            if (reached) ++m_datesReached;
            else m_cellsUnreached << place + QStringLiteral(": ") + name + QStringLiteral(": no date could be typed there");
            // A blank field's calendar opens at today.
            if (auto* f = dynamic_cast<DateField*>(box.data()); f && f->isVisible()) {
                const QString keep = f->text();
                f->clear();
                f->OpenCalendar();
                if (auto* popup = QApplication::activePopupWidget()) {
                    auto* cal = popup->findChild<QCalendarWidget*>();
                    if (!cal || cal->selectedDate() != QDate::currentDate())
                        m_findings << FigureFinding{place, name, QString(), QStringLiteral("the calendar of a blank field opens elsewhere than today")};
                    popup->close();
                }
                f->setText(keep);
            }
            if (!c || !c->isVisible()) return false;
        }
        return true;
    }

    int m_cells = 0, m_cellsReached = 0, m_dates = 0, m_datesReached = 0;
    QStringList m_cellsUnreached;

    DataPrint& m_print;
    QMap<QString, Progress> m_progress;
    QList<FigureFinding> m_findings;
    QStringList m_unreached;
    QPointer<QWidget> m_container;
    QSet<QLineEdit*> m_filled; // empty edits of m_container the check fills for each save
    int m_serial = 0;
    int m_fields = 0;
    int m_attempts = 0;
    QStringList m_settingsSaved;
};

} // namespace yytest
