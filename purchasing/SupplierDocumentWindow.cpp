/*
 * Reads suppliers from ProvideBasic and puts them into the header of a supplier's document window.
 * Choosing one runs from the picker to an id, then through LoadSupplier into PartyId and the edit
 * fields; later name and balance lookups start from PartyId. The picker and the goods history use
 * the shared queries DM->ADOQuery1 and DM->ADOQuery3, so each call replaces whatever those held.
 */
#include "purchasing/SupplierDocumentWindow.h"

#include "appkit/partners/TF_SelectGhs.h"
#include "appkit/pickers/GoodsPicker.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/TDM.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

std::optional<SupplierCard> ReadSupplier(const QString& id)
{
    TMyADOQuery q;
    if (id.isEmpty()) {
        // A null mr counts as not default, and the ordering makes the pick repeatable when several
        // suppliers are marked.
        q.SQL.Add(QStringLiteral("select * from ProvideBasic where coalesce(mr, 0) <> 0 order by Provide_ID limit 1"));
    } else {
        q.SQL.Add(QStringLiteral("select * from ProvideBasic where Provide_ID = :id"));
        q.Param(QStringLiteral("id"), id);
    }
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    return SupplierCard{q.FieldByName("Provide_ID").AsString(),      q.FieldByName("Provide_Name").AsString(),
                        q.FieldByName("Provide_Linkman").AsString(), q.FieldByName("Provide_Tel").AsString(),
                        q.FieldByName("Provide_Address").AsString(), q.FieldByName("Provide_Money").AsCurrency()};
}

std::optional<QString> StoredSupplierName(const QString& id)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Provide_Name from ProvideBasic where Provide_ID = :id"));
    q.Param(QStringLiteral("id"), id);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    return q.FieldByName("Provide_Name").AsString();
}

QString PickSupplier(QWidget* parent)
{
    DM->ADOQuery1->Close();
    QString chosen;
    {
        TF_SelectGhs picker(parent);
        picker.SpeedButton6Click();
        // The choice is the current row of the shared query, so its id must be read before the
        // close below.
        if (picker.exec() == QDialog::Accepted) chosen = DM->ADOQuery1->FieldByName("Provide_ID").AsString();
    }
    DM->ADOQuery1->Close();
    return chosen;
}

void TSupplierDocumentWindow::LoadSupplier(const QString& id)
{
    const auto card = ReadSupplier(id);
    if (!card) {
        // The call is qualified because this class's LoadParty leads back here: with no default
        // supplier, an unqualified call would recurse without end.
        TDocumentWindow::LoadParty(QString());
        return;
    }
    PartyId = card->id;
    AdvEdit1->setText(card->name);
    AdvEdit3->setText(card->linkman);
    AdvEdit2->setText(card->tel);
    AdvEdit14->setText(card->address);
    ShowPartyBalance(card->balance);
}

void TSupplierDocumentWindow::ChooseParty()
{
    const QString chosen = PickSupplier(this);
    if (chosen.isEmpty()) return;
    LoadSupplier(chosen);
    AdvComboBox1->setFocus();
}

void TSupplierDocumentWindow::ReloadSupplierName()
{
    // When the supplier is no longer stored, the name already shown stays.
    if (const auto name = StoredSupplierName(PartyId)) AdvEdit1->setText(*name);
}

bool TSupplierDocumentWindow::CheckSheet()
{
    ReloadSupplierName();
    return true;
}

std::optional<Currency> TSupplierDocumentWindow::StoredPartyBalance() const
{
    const std::optional<SupplierCard> s = ReadSupplier(PartyId);
    return s ? std::optional<Currency>(s->balance) : std::nullopt;
}

Currency TSupplierDocumentWindow::ShownBalance() const
{
    // Text that does not parse counts as 0. The sign comes from the caption: 120.00 gives 120
    // under the debt caption and -120 under any other.
    const Currency b = Currency::Parse(AdvEdit4->text()).value_or(Currency());
    return BalanceLabel->text() == Opts().debtCaption ? b : -b;
}

QString TSupplierDocumentWindow::BalanceText(Currency b)
{
    // Zero falls on the prepayment side; -35.5 is shown there as 35.50.
    return b > Currency() ? QString(QStringLiteral("我方欠款：") + b.ToString(2))
                          : QString(QStringLiteral("我方预付：") + (-b).ToString(2));
}

void TSupplierDocumentWindow::AddSupplierToPicker(TGoodsPicker& picker)
{
    if (!AdvEdit1->text().isEmpty())
        picker.setWindowTitle(picker.windowTitle() + QStringLiteral("(供货商：") + AdvEdit1->text() + QLatin1Char(')'));
}

void TSupplierDocumentWindow::OpenSupplierHistory(TGoodsPicker& picker, int movementKind)
{
    TMyADOQuery& history = *DM->ADOQuery3;
    history.Close();
    history.SQL.Clear();
    // The history is looked up by the name in the header, not by PartyId.
    history.SQL.Add(QStringLiteral("select * from p_S_GHSSP(:dw_name, :zt)"));
    history.Param(QStringLiteral("dw_name"), AdvEdit1->text()).Param(QStringLiteral("zt"), movementKind);
    history.Open();
    picker.PartnerHistoryOpened();
}
