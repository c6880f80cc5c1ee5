#pragma once
// The base of the two repair sheets, the quotation (TF_wx_Quotations) and the repair order
// (TF_wx_wxd): a document window (TDocumentWindow) with the car row of the header (car number
// AdvComboBox5 with the customer's cars, car type AdvEdit5), the repair lines (RepairLinesPanel)
// in place of the base's line grid, the customer block (RepairCustomerBlock), the amounts both show
// (parts, labour, other charges, total), "保存后继续添加" kept per form in the settings file, the
// button that designs the sheet's print, and what both sheets do alike: the customer lookup (also
// by a double click on the car number), the Enter chain of the header, F4/F5/F8/F9/F10, and the
// question on closing while lines are staged.
//
// A sheet builds its parts in this order, so that they take the focus in the order they show:
//     const int row = MakeCarRow();            // then its own boxes of that row, from column 4
//     MakeLines(lineOptions);                  // the lines and the four amount boxes
//     ...                                      // its own amount boxes and their layout
//     MakeSaveBox(); MakeDesignButton(...);    // its own buttons between them
//     Build(options);
//     FinishSheet({...hidden}, {...hidden labels});
//     Lines->Reload();

#include "appkit/DocumentWindow.h"
#include "repair/RepairLinesPanel.h"
#include "repair/RepairOrder.h"

#include <QList>
#include <initializer_list>
#include <memory>
#include <utility>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace repair {

class RepairCustomerBlock;

class RepairSheetWindow : public TDocumentWindow {
    Q_OBJECT
public:
    ~RepairSheetWindow() override;

    QString CustomerId;

    // Customer lookup by a text (the name box's, or the car number's).
    void LookupCustomer(const QString& text);
    // Leaving the car number box.
    void CarNumberLeft();
    void SetOther(Currency v);
    // Opens the report designer on the sheet's print (the right to design reports checked).
    void DesignSheetClick();
    // Closed after a save or a conversion (no question then).
    bool ClosedOk() const { return m_closedOk; }

    bool FormKeyDown(QObject* sender, QKeyEvent* event) override;

    RepairLinesPanel* Lines = nullptr;
    QComboBox* AdvComboBox5 = nullptr; // 车牌号码：
    QLineEdit* AdvEdit5 = nullptr;     // 品牌车型：
    QLineEdit* PartsEdit = nullptr;
    QLineEdit* LabourEdit = nullptr;
    QLineEdit* OtherEdit = nullptr;    // typed
    QLineEdit* TotalEdit = nullptr;
    QCheckBox* CheckBox1 = nullptr;    // 保存后继续添加
    QToolButton* DesignButton = nullptr;

protected:
    RepairSheetWindow(const QString& formName, const QString& caption, QWidget* parent);

    // The car row of the header; returns its row (the sheet's own boxes follow from column 4).
    int MakeCarRow();
    // The lines in the sheet's form, where the base's line grid is, then the four amount boxes.
    void MakeLines(const RepairLinesPanel::Options& options);
    void MakeSaveBox();
    // report: the print's template name.
    void MakeDesignButton(const QString& caption, const QString& report);
    // After Build: the customer block, the parts of the base both sheets do without hidden (with
    // hidden and the labels named in hiddenLabels), the buttons placed, the lines connected.
    void FinishSheet(std::initializer_list<QWidget*> hidden, std::initializer_list<const char*> hiddenLabels);

    // The boxes with the amounts they show.
    virtual QList<std::pair<QLineEdit*, Currency>> AmountBoxes() const;
    // Shows the amounts (a box being typed in keeps its text while the amount is the same).
    void ShowAmounts();
    // The amount typed in one of the amount boxes, read at each key through the one reading of typed
    // numbers: an empty box (or a lone point on the way to ".5") is 0, no amount is below 0. A text
    // that is no such amount is refused at once: the box shows the amount it had again, the message
    // is shown and the box keeps the focus; nothing comes back then.
    std::optional<Currency> TypedAmount(QLineEdit* box);
    // The lines changed: parts and labour taken from them.
    virtual void LinesChanged();
    // Enter in a box of the sheet's own: the box that follows, or null.
    virtual QWidget* NextOnEnter(QObject* watched) const;
    // F4.
    virtual void OpenKey() {}
    // A new sheet: customer, car, fault or invoice, remark, amounts and lines cleared.
    void ClearSheet();

    void AddGoods() override;
    void LoadParty(const QString& id) override;
    void ChooseParty() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<RepairCustomerBlock> m_customer;
    RepairAmounts m_amounts;
    bool m_showing = false;
    bool m_closedOk = false;

private:
    QString m_form;
    QString m_report;
};

} // namespace repair
